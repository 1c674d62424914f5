#include "waitwindow.h"

#include "busycursor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vortan {

WaitWindow::WaitWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TWorkForm"));
    setWindowTitle(QStringLiteral("Proszę czekać..."));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QLabel(QStringLiteral("Proszę czekać..."), this);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    panel->setAlignment(Qt::AlignCenter);
    m_first = new QLabel(this);
    m_second = new QLabel(this);
    m_animation = new QProgressBar(this);
    m_animation->setRange(0, 0); // runs for as long as the window is up
    m_animation->setTextVisible(false);
    m_animation->setAccessibleName(QStringLiteral("Postęp"));
    layout->addWidget(panel);
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    layout->addWidget(m_animation);
    setFixedWidth(360);
    setStyleSheet(QStringLiteral("TWorkForm { border: 1px solid palette(dark); }"));

    m_closeTimer.setInterval(100);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::setLines(const QString &first, const QString &second)
{
    m_first->setText(first);
    m_second->setText(second);
}

void WaitWindow::showCentred()
{
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void WaitWindow::showEvent(QShowEvent *event)
{
    if (!m_busy)
        m_busy = std::make_unique<BusyCursor>();
    QWidget::showEvent(event);
}

void WaitWindow::hideEvent(QHideEvent *event)
{
    m_closeTimer.stop();
    m_busy.reset();
    QWidget::hideEvent(event);
}

} // namespace vortan
