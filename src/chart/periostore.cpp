/*
 * Maps PERIO rows to PerioRecord and back through the RecordStore's connection. load reads inside
 * a read transaction. addTooth and remove each open their own write transaction and commit before
 * they return. write only builds the column map and hands it to RecordStore::update together with
 * the stamp it was read with, so it runs inside whatever transaction the caller holds. An empty
 * measurement is 0 in the record and is stored as NULL.
 */
#include "periostore.h"

#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vortan::chart {

namespace {

QVariant orNull(int value)
{
    // Uses a typed null int, so 0 or a negative value is written as SQL NULL; for example depth 0
    // becomes NULL and depth 4 stays 4.
    return value > 0 ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// Builds a failed result that carries only the message; the other fields keep their defaults.
store::WriteResult failure(const QString &message)
{
    store::WriteResult result;
    result.message = message;
    return result;
}

} // namespace

std::optional<QList<PerioRecord>> PerioStore::load(int patientId, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    // Forward-only, since the rows are read once in order.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select ID, PACJENT, LEKARZ, NRZEBA, RUCHOMOSC, GK1, GK2, GK3, GK4, GK5, GK6, STAMP "
                                 "from PERIO where PACJENT = ? order by ID"));
    query.addBindValue(patientId);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<PerioRecord> rows;
    while (query.next()) {
        PerioRecord row;
        row.id = query.value(0).toInt();
        row.patient = query.value(1).toInt();
        row.doctor = query.value(2).toInt();
        row.tooth = query.value(3).toInt();
        // NULL columns come back as 0 through toInt, which is the record's empty value.
        row.mobility = query.value(4).toInt();
        for (int site = 0; site < PerioRecord::Sites; ++site)
            row.depths[site] = query.value(5 + site).toInt();
        // Kept unchanged, to be passed back later as the condition of the row's update.
        row.stamp = query.value(11);
        rows << row;
    }
    return rows;
}

store::WriteResult PerioStore::addTooth(int patientId, int doctor, int tooth)
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return failure(transaction.error());
    QSqlQuery find(m_store->database());
    find.prepare(QStringLiteral("select first 1 ID from PERIO where PACJENT = ? and LEKARZ = ? and NRZEBA = ? order by ID"));
    find.addBindValue(patientId);
    find.addBindValue(doctor);
    find.addBindValue(tooth);
    if (!find.exec())
        return failure(store::RecordStore::messageFor(find.lastError()));
    // An existing row is reused and nothing is inserted; with several rows, order by ID picks the
    // oldest.
    if (find.next()) {
        store::WriteResult found;
        found.status = store::WriteResult::Status::Written;
        found.id = find.value(0).toInt();
        return found;
    }
    const store::WriteResult written = m_store->insert(
        QStringLiteral("PERIO"),
        {{QStringLiteral("PACJENT"), patientId}, {QStringLiteral("LEKARZ"), doctor}, {QStringLiteral("NRZEBA"), tooth}});
    // On a failed insert the insert's own result is returned and no commit is attempted.
    if (!written.ok())
        return written;
    QString error;
    if (!transaction.commit(&error))
        return failure(error);
    return written;
}

store::WriteResult PerioStore::remove(int id)
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return failure(transaction.error());
    QSqlQuery remove(m_store->database());
    remove.prepare(QStringLiteral("delete from PERIO where ID = ?"));
    remove.addBindValue(id);
    if (!remove.exec())
        return failure(store::RecordStore::messageFor(remove.lastError()));
    QString error;
    if (!transaction.commit(&error))
        return failure(error);
    store::WriteResult done;
    done.status = store::WriteResult::Status::Written;
    done.id = id;
    return done;
}

store::WriteResult PerioStore::write(const PerioRecord &record)
{
    QVariantMap values{{QStringLiteral("RUCHOMOSC"), orNull(record.mobility)}};
    for (int site = 0; site < PerioRecord::Sites; ++site)
        values.insert(PerioRecord::depthColumn(site), orNull(record.depths[site]));
    // The update succeeds only while the row still carries record.stamp.
    return m_store->update({QStringLiteral("PERIO"), record.id, values, record.stamp});
}

} // namespace vortan::chart
