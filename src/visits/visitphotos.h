#pragma once

#include "store/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::visits {

// One photograph of a visit (ZDJECIA): the file it names and a note about it.
struct VisitPhoto
{
    int id = 0;
    int visit = 0;
    int patient = 0;
    QString file; // ZDJECIE as stored: the full path of the picture when it was written
    QString note; // NOTATKA
    QDate date;
    QVariant stamp;
};

// The photograph rows of a visit. The picture files are written by the picture window; here only
// the rows are kept, and a photograph removed takes its file with it.
class VisitPhotoRepository
{
public:
    explicit VisitPhotoRepository(store::RecordStore *store);

    // The name a new photograph's file gets in the images folder:
    // "P" + patient + "W" + visit + yyyyMMddhhmmss + ".jpg".
    static QString proposedFileName(int patient, int visit, const QDateTime &now);

    // The visit's rows of the patient, in table order.
    QList<VisitPhoto> list(int visit, int patient, QString *error = nullptr) const;
    std::optional<VisitPhoto> add(int visit, int patient, const QString &file, QString *error);
    // Stores the note while the row carries the stamp it was read with.
    bool setNote(VisitPhoto &photo, const QString &note, QString *error);
    // The row first, then the file (localFile, empty when there is none): a file that cannot be
    // removed is left behind, but no row ever names a file that is gone.
    bool remove(const VisitPhoto &photo, const QString &localFile, QString *error);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
