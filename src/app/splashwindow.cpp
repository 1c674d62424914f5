#include "splashwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vortan::app {

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("VORTAN DEMO"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(QStringLiteral("Łączenie z bazą danych..."), this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(m_text);
    setFixedSize(420, 200);
    setStyleSheet(QStringLiteral("SplashForm { border: 1px solid palette(dark); }"));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::appendLine(const QString &line)
{
    m_text->setText(m_text->text() + QLatin1Char('\n') + line);
}

QString SplashWindow::text() const
{
    return m_text->text();
}

} // namespace vortan::app
