/*
 * Maps LEKARZE rows to Doctor values and back through the RecordStore. Reads run inside a
 * ReadTransaction and share one column list decoded by doctorOf. Before any insert or update, the
 * text fields are checked by FieldCheck. update and setPassword send the stamp the Doctor was read
 * with, and on success they copy the new stamp back into it. insert picks a fresh LID with
 * nextLid, retries when the LID unique constraint clashes, and then rereads the stored row by LID.
 * Failures go to the optional error string, usually with the database's own message.
 */
#include "doctorrepository.h"

#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::schedule {

namespace {

// PASSWORD is cast to a binary blob so the driver hands the scrambled bytes back as binary data.
// The alias keeps the name PASSWORD that doctorOf looks up.
const QString Columns = QStringLiteral(
    "ID, LID, NAZWALEKARZA, IMIELEKARZA, TYTULLEKARZA, OPIS, POZIOM, STAMP, "
    "CAST(PASSWORD AS BLOB SUB_TYPE BINARY) AS PASSWORD");

// Reads by column name, so it works with any select that lists Columns. STAMP is kept as the raw
// variant so it can be passed back to the store as read.
Doctor doctorOf(const QSqlQuery &query)
{
    Doctor doctor;
    doctor.id = query.value(QStringLiteral("ID")).toInt();
    doctor.lid = query.value(QStringLiteral("LID")).toInt();
    doctor.name = query.value(QStringLiteral("NAZWALEKARZA")).toString();
    doctor.firstName = query.value(QStringLiteral("IMIELEKARZA")).toString();
    doctor.title = query.value(QStringLiteral("TYTULLEKARZA")).toString();
    doctor.licence = query.value(QStringLiteral("OPIS")).toString();
    doctor.level = query.value(QStringLiteral("POZIOM")).toInt();
    doctor.password = query.value(QStringLiteral("PASSWORD")).toByteArray();
    doctor.stamp = query.value(QStringLiteral("STAMP"));
    return doctor;
}

// Holds only the text columns, which are the ones FieldCheck validates. The callers add POZIOM
// after the check. ID, LID, PASSWORD and STAMP never go through this map.
QVariantMap textColumnsOf(const Doctor &doctor)
{
    return {{QStringLiteral("NAZWALEKARZA"), doctor.name},
            {QStringLiteral("IMIELEKARZA"), doctor.firstName},
            {QStringLiteral("TYTULLEKARZA"), doctor.title},
            {QStringLiteral("OPIS"), doctor.licence}};
}

// Runs one single-value query in its own read transaction. A failed query, no row and a NULL
// result (max over an empty table) all give 0.
int greatest(const QSqlDatabase &db, const QString &sql)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toInt() : 0;
}

} // namespace

DoctorRepository::DoctorRepository(store::RecordStore *store) : m_store(store) {}

QList<Doctor> DoctorRepository::all(QString *error) const
{
    QList<Doctor> doctors;
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    // A failed select returns an empty list, so an empty result means an error only when *error
    // was filled.
    if (!query.exec(QStringLiteral("select ") + Columns + QStringLiteral(" from LEKARZE order by ID"))) {
        if (error)
            *error = query.lastError().text();
        return doctors;
    }
    while (query.next())
        doctors << doctorOf(query);
    return doctors;
}

std::optional<Doctor> DoctorRepository::byLid(int lid) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select ") + Columns + QStringLiteral(" from LEKARZE where LID = ?"));
    query.addBindValue(lid);
    // Nullopt covers both an unknown LID and a failed query; the caller cannot tell them apart.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return doctorOf(query);
}

int DoctorRepository::count() const
{
    // A failure also counts as 0 here, the same as an empty table.
    return greatest(m_store->database(), QStringLiteral("select count(*) from LEKARZE"));
}

int DoctorRepository::nextLid() const
{
    const QSqlDatabase db = m_store->database();
    // Takes the largest number from all three tables. Example: LEKARZE max 3, TERMINY max 5 and no
    // visits gives 5, so the new LID is 6.
    const int used = std::max({greatest(db, QStringLiteral("select max(LID) from LEKARZE")),
                               greatest(db, QStringLiteral("select max(LEKARZ) from TERMINY")),
                               greatest(db, QStringLiteral("select max(LEKARZ) from WIZYTY"))});
    // The max with 0 keeps a negative stored number from producing a new LID of 0 or less.
    return std::max(used, 0) + 1;
}

std::optional<Doctor> DoctorRepository::insert(Doctor doctor, QString *error)
{
    QVariantMap row = textColumnsOf(doctor);
    // Validation happens before anything is written, and its message goes to *error unchanged.
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("LEKARZE"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    row.insert(QStringLiteral("POZIOM"), doctor.level);
    // Up to five tries. Each try asks nextLid again and adds the attempt number, so if another
    // workstation took 6, the second try uses at least 7.
    for (int attempt = 0; attempt < 5; ++attempt) {
        row.insert(QStringLiteral("LID"), nextLid() + attempt);
        const store::WriteResult written = m_store->insert(QStringLiteral("LEKARZE"), row);
        if (written.ok())
            return byLid(row.value(QStringLiteral("LID")).toInt());
        // Only a clash on the LID unique constraint, recognised by its name in the message, is
        // retried. Any other failure ends the insert with the database's message.
        if (!written.message.contains(QLatin1String("UQ_LEKARZE_LID"))) {
            if (error)
                *error = written.message;
            return std::nullopt;
        }
        // the number was taken by another workstation meanwhile: take the next
    }
    // After five clashes a fixed message is given instead of the database's.
    if (error)
        *error = QStringLiteral("Nie udało się nadać numeru - spróbuj ponownie.");
    return std::nullopt;
}

bool DoctorRepository::update(Doctor &doctor, QString *error)
{
    QVariantMap row = textColumnsOf(doctor);
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("LEKARZE"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    row.insert(QStringLiteral("POZIOM"), doctor.level);
    // The stamp the doctor was read with goes with the update. On failure the doctor's stamp stays
    // as read.
    const store::WriteResult written = m_store->update({QStringLiteral("LEKARZE"), doctor.id, row, doctor.stamp});
    if (!written.ok()) {
        if (error)
            *error = written.message;
        return false;
    }
    // The new stamp makes a later update or setPassword on the same object compare against this
    // write.
    doctor.stamp = written.stamp;
    return true;
}

bool DoctorRepository::setPassword(Doctor &doctor, const QByteArray &scrambled, QString *error)
{
    // An empty value is written as a typed NULL byte array, and it reads back as an empty
    // QByteArray, so hasPassword is false.
    const QVariant password = scrambled.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(scrambled);
    // Only PASSWORD is written, with the same stamp as update sends.
    const store::WriteResult written =
        m_store->update({QStringLiteral("LEKARZE"), doctor.id, {{QStringLiteral("PASSWORD"), password}}, doctor.stamp});
    if (!written.ok()) {
        if (error)
            *error = written.message;
        return false;
    }
    doctor.stamp = written.stamp;
    // The in-memory password changes only after the write succeeded.
    doctor.password = scrambled;
    return true;
}

bool DoctorRepository::remove(const Doctor &doctor, QString *error)
{
    QSqlQuery query(m_store->database());
    // Deletes by ID alone. A delete that matches no row still executes, so this returns true.
    query.prepare(QStringLiteral("delete from LEKARZE where ID = ?"));
    query.addBindValue(doctor.id);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

} // namespace vortan::schedule
