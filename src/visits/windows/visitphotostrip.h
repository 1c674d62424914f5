#pragma once

#include "visits/visitphotos.h"

#include <QGroupBox>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace vortan::visits {

// "Zdjęcia do wizyty": thumbnails of the visit's photographs with the note of the one under the
// mouse (or chosen from the keyboard). Adding and changing a picture goes through the picture
// window, which writes the file; the strip keeps the ZDJECIA rows.
class VisitPhotoStrip : public QGroupBox
{
    Q_OBJECT
public:
    VisitPhotoStrip(store::RecordStore *store, QWidget *parent = nullptr);

    void setImagesFolder(const QString &folder) { m_imagesFolder = folder; }
    void load(int visit, int patient);

    QList<VisitPhoto> photos() const { return m_photos; }
    int shownCount() const;
    int selected() const { return m_selected; } // index into photos(), -1 for none
    QListWidget *thumbnails() const { return m_thumbnails; }
    QPlainTextEdit *noteBox() const { return m_note; }
    QString countText() const;

    // The picture of a new photograph handed over as the picture window would: its file is
    // already written, the row is added here.
    bool addWritten(const QString &storedFile);

public slots:
    void addPhoto();
    void editPhoto();
    void deletePhoto();
    void select(int index);
    void keepNote(); // the note as typed, written when it changed

private:
    void rebuild(int keepId);
    QString localFile(const VisitPhoto &photo) const;

    VisitPhotoRepository m_repository;
    QString m_imagesFolder;
    int m_visit = 0;
    int m_patient = 0;
    QList<VisitPhoto> m_photos;
    int m_selected = -1;

    QListWidget *m_thumbnails = nullptr;
    QLabel *m_count = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace vortan::visits
