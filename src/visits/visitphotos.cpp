#include "visitphotos.h"

#include "store/statement.h"

#include "store/fieldcheck.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QFile>

namespace vortan::visits {

namespace {
const QString Zdjecia = QStringLiteral("ZDJECIA");

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}
} // namespace

VisitPhotoRepository::VisitPhotoRepository(store::RecordStore *store) : m_store(store) {}

QString VisitPhotoRepository::proposedFileName(int patient, int visit, const QDateTime &now)
{
    return QStringLiteral("P") + QString::number(patient) + QStringLiteral("W") + QString::number(visit)
           + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".jpg");
}

QList<VisitPhoto> VisitPhotoRepository::list(int visit, int patient, QString *error) const
{
    QList<VisitPhoto> photos;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(),
                              QStringLiteral("select ID, WIZYTA, PACJENT, ZDJECIE, NOTATKA, DATA, STAMP from ZDJECIA "
                                             "where WIZYTA = ? and PACJENT = ? order by ID"),
                              {visit, patient}, error);
    while (query && query->next())
        photos << VisitPhoto{query->value(0).toInt(),          query->value(1).toInt(), query->value(2).toInt(),
                             query->value(3).toString(),       store::textOf(query->value(4)),
                             query->value(5).toDate(),         query->value(6)};
    return photos;
}

std::optional<VisitPhoto> VisitPhotoRepository::add(int visit, int patient, const QString &file, QString *error)
{
    if (visit <= 0 || patient <= 0) {
        setError(error, QStringLiteral("Należy najpierw zapisać wizytę."));
        return std::nullopt;
    }
    const QVariantMap row{{QStringLiteral("WIZYTA"), visit},
                          {QStringLiteral("PACJENT"), patient},
                          {QStringLiteral("ZDJECIE"), file},
                          {QStringLiteral("DATA"), QDate::currentDate()}};
    if (const QString problem = store::FieldCheck::problem(Zdjecia, row); !problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    const store::WriteResult written = m_store->insert(Zdjecia, row);
    if (!written.ok()) {
        setError(error, written.message);
        return std::nullopt;
    }
    return VisitPhoto{written.id, visit, patient, file, QString(), QDate::currentDate(), written.stamp};
}

bool VisitPhotoRepository::setNote(VisitPhoto &photo, const QString &note, QString *error)
{
    const QVariantMap values{{QStringLiteral("NOTATKA"), note}};
    if (const QString problem = store::FieldCheck::problem(Zdjecia, values); !problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    const store::WriteResult written = m_store->update({Zdjecia, photo.id, values, photo.stamp});
    if (!written.ok()) {
        setError(error, written.message);
        return false;
    }
    photo.note = note;
    photo.stamp = written.stamp;
    return true;
}

bool VisitPhotoRepository::remove(const VisitPhoto &photo, const QString &localFile, QString *error)
{
    if (!store::runStatement(m_store->database(), QStringLiteral("delete from ZDJECIA where ID = ?"), {photo.id}, error))
        return false;
    if (!localFile.isEmpty())
        QFile::remove(localFile);
    return true;
}

} // namespace vortan::visits
