#include "visitphotostrip.h"

#include "core/widgets/messages.h"
#include "imaging/picturefile.h"
#include "imaging/picturerules.h"
#include "imaging/windows/picturewindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vortan::visits {

namespace {
constexpr int ThumbnailHeight = 72;
constexpr int IndexRole = Qt::UserRole + 1;

// A thumbnail as high as the strip, the picture's proportions kept.
QIcon thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.height() > 0)
        reader.setScaledSize(size.scaled(ThumbnailHeight * 4 / 3, ThumbnailHeight, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image));
}
} // namespace

VisitPhotoStrip::VisitPhotoStrip(store::RecordStore *store, QWidget *parent)
    : QGroupBox(QStringLiteral("Zdjęcia do wizyty"), parent), m_repository(store)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_thumbnails = new QListWidget(this);
    m_thumbnails->setAccessibleName(QStringLiteral("Zdjęcia do wizyty"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::LeftToRight);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(ThumbnailHeight * 4 / 3, ThumbnailHeight));
    m_thumbnails->setSpacing(2);
    m_thumbnails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_thumbnails->setMouseTracking(true);
    m_thumbnails->setFixedHeight(ThumbnailHeight + 26);
    // The chosen photograph gets a red frame.
    m_thumbnails->setStyleSheet(QStringLiteral("QListWidget::item:selected { border: 2px solid red; }"));
    layout->addWidget(m_thumbnails, 3);

    auto *side = new QVBoxLayout;
    m_count = new QLabel(this);
    side->addWidget(m_count);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Dopisz"), this);
    add->setAccessibleName(QStringLiteral("Dopisz zdjęcie"));
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_edit->setAccessibleName(QStringLiteral("Popraw zdjęcie"));
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_delete->setAccessibleName(QStringLiteral("Usuń zdjęcie"));
    for (QPushButton *button : {add, m_edit, m_delete}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    side->addLayout(buttons);
    m_note = new QPlainTextEdit(this);
    m_note->setAccessibleName(QStringLiteral("Notatka do zdjęcia"));
    m_note->setToolTip(QStringLiteral("Notatka do zdjęcia"));
    m_note->setMaximumHeight(ThumbnailHeight);
    side->addWidget(m_note);
    layout->addLayout(side, 2);

    connect(add, &QPushButton::clicked, this, &VisitPhotoStrip::addPhoto);
    connect(m_edit, &QPushButton::clicked, this, &VisitPhotoStrip::editPhoto);
    connect(m_delete, &QPushButton::clicked, this, &VisitPhotoStrip::deletePhoto);
    connect(m_thumbnails, &QListWidget::itemEntered, this,
            [this](QListWidgetItem *item) { select(item->data(IndexRole).toInt()); });
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem *item = m_thumbnails->item(row))
            select(item->data(IndexRole).toInt());
    });
    connect(m_thumbnails, &QListWidget::itemClicked, this, [this] { editPhoto(); });
    connect(m_thumbnails, &QListWidget::itemActivated, this, [this] { editPhoto(); });
}

QString VisitPhotoStrip::localFile(const VisitPhoto &photo) const
{
    if (photo.file.trimmed().isEmpty() || m_imagesFolder.isEmpty())
        return {};
    return imaging::PictureFile::resolve(photo.file, m_imagesFolder);
}

void VisitPhotoStrip::load(int visit, int patient)
{
    m_visit = visit;
    m_patient = patient;
    rebuild(0);
}

void VisitPhotoStrip::rebuild(int keepId)
{
    keepNote();
    QString error;
    m_photos = m_repository.list(m_visit, m_patient, &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    m_selected = -1;
    m_thumbnails->clear();
    int keepRow = -1;
    for (int i = 0; i < m_photos.size(); ++i) {
        const QString path = localFile(m_photos.at(i));
        if (path.isEmpty())
            continue; // a row whose file is gone is counted, not shown
        // Numbered as the strip shows them; the hint is the file.
        auto *item = new QListWidgetItem(thumbnailOf(path), QString(), m_thumbnails);
        item->setToolTip(QDir::toNativeSeparators(path));
        item->setData(Qt::AccessibleTextRole, QString(QStringLiteral("Zdjęcie nr ") + QString::number(m_thumbnails->count())));
        item->setData(IndexRole, i);
        if (m_photos.at(i).id == keepId)
            keepRow = m_thumbnails->count() - 1;
    }
    m_count->setText(countText());
    m_note->clear();
    m_note->setEnabled(false);
    if (m_thumbnails->count() > 0)
        m_thumbnails->setCurrentRow(keepRow >= 0 ? keepRow : 0);
    m_edit->setEnabled(m_selected >= 0);
    m_delete->setEnabled(m_selected >= 0);
}

int VisitPhotoStrip::shownCount() const
{
    return m_thumbnails->count();
}

QString VisitPhotoStrip::countText() const
{
    return QStringLiteral("Ilość zdjęć: ") + QString::number(m_photos.size()) + QStringLiteral(" (pokazane: ")
           + QString::number(shownCount()) + QLatin1Char(')');
}

void VisitPhotoStrip::select(int index)
{
    if (index == m_selected || index < 0 || index >= m_photos.size())
        return;
    keepNote();
    m_selected = index;
    for (int row = 0; row < m_thumbnails->count(); ++row)
        if (m_thumbnails->item(row)->data(IndexRole).toInt() == index && m_thumbnails->currentRow() != row)
            m_thumbnails->setCurrentRow(row);
    m_note->setEnabled(true);
    m_note->setPlainText(m_photos.at(index).note);
    m_edit->setEnabled(true);
    m_delete->setEnabled(true);
}

void VisitPhotoStrip::keepNote()
{
    if (m_selected < 0 || m_selected >= m_photos.size())
        return;
    VisitPhoto &photo = m_photos[m_selected];
    const QString note = m_note->toPlainText();
    if (note == photo.note)
        return;
    QString error;
    if (!m_repository.setNote(photo, note, &error))
        Messages::error(error, this);
}

bool VisitPhotoStrip::addWritten(const QString &storedFile)
{
    QString error;
    const auto photo = m_repository.add(m_visit, m_patient, storedFile, &error);
    if (!photo) {
        Messages::error(error, this);
        return false;
    }
    rebuild(photo->id);
    return true;
}

void VisitPhotoStrip::addPhoto()
{
    if (m_imagesFolder.isEmpty()) {
        Messages::error(QStringLiteral("Błąd katalogu obrazów VORTAN."), this);
        return;
    }
    imaging::PictureWindow window(this);
    connect(&window, &imaging::PictureWindow::pictureSaved, this,
            [this](imaging::PictureWindow::Kind, const QString &stored) { addWritten(stored); });
    const QString name = VisitPhotoRepository::proposedFileName(m_patient, m_visit, QDateTime::currentDateTime());
    window.edit(imaging::PictureKind::Visit, m_imagesFolder, QString(), name, name);
}

void VisitPhotoStrip::editPhoto()
{
    if (m_selected < 0 || m_imagesFolder.isEmpty())
        return;
    keepNote();
    const VisitPhoto photo = m_photos.at(m_selected);
    imaging::PictureWindow window(this);
    window.edit(imaging::PictureKind::Visit, m_imagesFolder, photo.file, imaging::storedFileName(photo.file));
    rebuild(photo.id); // the thumbnail of a picture changed there
}

void VisitPhotoStrip::deletePhoto()
{
    if (m_selected < 0)
        return;
    const int number = [this] {
        for (int row = 0; row < m_thumbnails->count(); ++row)
            if (m_thumbnails->item(row)->data(IndexRole).toInt() == m_selected)
                return row + 1;
        return m_selected + 1;
    }();
    if (!Messages::confirm(QStringLiteral("Czy usunąć zdjęcie nr ") + QString::number(number) + QStringLiteral(" ?"), this))
        return;
    const VisitPhoto photo = m_photos.at(m_selected);
    m_selected = -1; // its note goes with it
    QString error;
    if (!m_repository.remove(photo, localFile(photo), &error))
        Messages::error(error, this);
    rebuild(0);
}

} // namespace vortan::visits
