#include "toothdetailwindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

constexpr int DescriptionPage = 0;
constexpr int PhotographPage = 1;

} // namespace

ToothDetailWindow::ToothDetailWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFloatForm"));
    setMinimumSize(420, 320);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_pages = new QStackedWidget(this);
    m_text = new QPlainTextEdit(m_pages);
    m_text->setAccessibleName(QStringLiteral("Opis"));
    m_pages->addWidget(m_text);

    auto *photoPage = new QWidget(m_pages);
    m_picture = new QLabel(photoPage);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 200);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(QStringLiteral("Kliknij aby powiększyć, zmienić, poprawić lub wykasować to zdjęcie"));
    m_picture->setAccessibleName(QStringLiteral("Zdjęcie"));
    m_picture->setFocusPolicy(Qt::StrongFocus); // reachable and opened with the keyboard too
    m_picture->installEventFilter(this);
    m_status = new QLabel(photoPage);
    m_status->setAlignment(Qt::AlignCenter);
    auto *photoLayout = new QVBoxLayout(photoPage);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    photoLayout->addWidget(m_picture, 1);
    photoLayout->addWidget(m_status);
    m_pages->addWidget(photoPage);

    m_close = new QPushButton(QStringLiteral("Zamknij"), this);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &ToothDetailWindow::keepAndClose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

void ToothDetailWindow::prepareDescription(int tooth, const QString &description)
{
    m_tooth = tooth;
    setWindowTitle(QStringLiteral("Wprowadź opis zęba - VORTAN DEMO"));
    m_title->setText(QStringLiteral("Opis zęba %1").arg(tooth));
    m_pages->setCurrentIndex(DescriptionPage);
    m_text->setPlainText(description);
    m_text->moveCursor(QTextCursor::End);
    m_text->setFocus();
}

std::optional<QString> ToothDetailWindow::editDescription(int tooth, const QString &description)
{
    prepareDescription(tooth, description);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_text->toPlainText();
}

void ToothDetailWindow::preparePhotograph(int tooth, const QImage &picture, const QString &loadError)
{
    m_tooth = tooth;
    setWindowTitle(QStringLiteral("Zdjęcie zęba - VORTAN DEMO"));
    m_title->setText(QStringLiteral("Zdjęcie zęba %1").arg(tooth));
    m_pages->setCurrentIndex(PhotographPage);
    m_status->setText(QStringLiteral("Ładowanie zdjęcia..."));
    m_shown = picture;
    m_pictureChanged = false;
    showPicture(picture);
    m_pictureChanged = false;
    Q_UNUSED(loadError); // the card reported it
    m_picture->setFocus();
}

std::optional<QImage> ToothDetailWindow::editPhotograph(int tooth, const QImage &picture, const QString &loadError)
{
    preparePhotograph(tooth, picture, loadError);
    if (exec() != QDialog::Accepted || !m_pictureChanged)
        return std::nullopt;
    return m_shown;
}

void ToothDetailWindow::showPicture(const QImage &picture)
{
    m_shown = picture;
    m_pictureChanged = true;
    if (picture.isNull()) {
        m_picture->clear();
        m_status->setText(QStringLiteral("Brak zdjęcia"));
        return;
    }
    m_status->clear();
    const QSize room = m_picture->size().expandedTo(QSize(320, 200));
    m_picture->setPixmap(QPixmap::fromImage(
        picture.size().boundedTo(room) == picture.size() ? picture : picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool ToothDetailWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture) {
        const bool keyOpens = event->type() == QEvent::KeyPress
                              && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                                  || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return);
        if (event->type() == QEvent::MouseButtonRelease || keyOpens) {
            emit pictureClicked(m_tooth);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ToothDetailWindow::keepAndClose()
{
    accept();
}

} // namespace vortan::chart
