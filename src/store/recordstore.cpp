#include "recordstore.h"

#include "conflict.h"
#include "schema.h"
#include "connection.h"
#include "sqlnames.h"
#include "transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace vortan::store {

namespace {

bool namesAreOurs(const QVariantMap &row, QString *bad)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (!SqlNames::isIdentifier(it.key())) {
            *bad = it.key();
            return false;
        }
    return true;
}

} // namespace

QString RecordStore::messageFor(const QSqlError &error)
{
    if (Connection::isLockConflict(error))
        return ChangedElsewhereMessage;
    return error.text();
}

WriteResult RecordStore::insert(const QString &table, QVariantMap row, const QString &idColumn, int lowestId)
{
    QString bad;
    if (!SqlNames::isIdentifier(table) || !SqlNames::isIdentifier(idColumn) || !namesAreOurs(row, &bad))
        return WriteResult::failure(QStringLiteral("Niepoprawna nazwa kolumny: ") + bad);
    if (!Stamp(table, row)) {
        WriteResult skipped;
        skipped.status = WriteResult::Status::Written; // the table's rule says: not stored
        return skipped;
    }
    WriteTransaction transaction(database());
    if (!transaction.isActive())
        return WriteResult::failure(transaction.error());

    constexpr int attempts = 10;
    QSqlError last;
    int taken = 0; // an ID known to be taken: never try it or anything below it again
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The workstation that won is likely adding its next row right now, under the very next
        // number: after a loss, step further ahead each time instead of queueing behind it.
        const int id = std::max({NextId(idColumn, table), taken + 1, lowestId}) + attempt;
        taken = id;
        row.insert(idColumn, id);
        QSqlQuery insert(database());
        insert.prepare(SqlNames::insertStatement(table, row.keys()));
        for (const QVariant &value : row)
            insert.addBindValue(value);
        if (insert.exec()) {
            QString error;
            if (!transaction.commit(&error))
                return WriteResult::failure(error);
            WriteResult result;
            result.status = WriteResult::Status::Written;
            result.id = id;
            result.stamp = row.value(QStringLiteral("STAMP"));
            return result;
        }
        last = insert.lastError();
        // A failed statement leaves the transaction as it was before it: the next try goes on in it.
        if (!Connection::isDuplicateKey(last))
            break;
    }
    transaction.rollback();
    return WriteResult::failure(messageFor(last));
}

WriteResult RecordStore::update(const RowUpdate &row)
{
    QString bad;
    if (!SqlNames::isIdentifier(row.table) || !SqlNames::isIdentifier(row.keyColumn)
        || !namesAreOurs(row.values, &bad))
        return WriteResult::failure(QStringLiteral("Niepoprawna nazwa kolumny: ") + bad);
    QVariantMap values = row.values;
    values.remove(row.keyColumn);
    values.remove(QStringLiteral("STAMP"));
    values.remove(QStringLiteral("PSTAMP"));
    if (!Stamp(row.table, values)) {
        WriteResult skipped;
        skipped.status = WriteResult::Status::Written;
        return skipped;
    }
    // Every row checked by its stamp gets a new one, whatever the table's own rule says, so the
    // next workstation's check sees this write.
    // A table without a STAMP column (OSWIADCZENIA) is checked by the values as read alone.
    const TableDef *definition = Schema::table(row.table);
    const bool stamped = !definition || definition->column(QStringLiteral("STAMP"));
    const QDateTime stamp = QDateTime::currentDateTime();
    if (stamped)
        values.insert(QStringLiteral("STAMP"), stamp);

    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        // Bytes are bytes (a scrambled password, a picture), never text to be converted.
        assignments << it.key()
                           + (it.value().typeId() == QMetaType::QByteArray ? QStringLiteral(" = CAST(? AS BLOB SUB_TYPE BINARY)")
                                                                           : QStringLiteral(" = ?"));
    const bool byValues = !row.valuesWhenRead.isEmpty();
    const bool unstamped = row.stampWhenRead.isNull();
    QString condition = unstamped ? QStringLiteral("STAMP is null") : SqlNames::StampUnchanged;
    if (byValues) {
        QStringList unchanged;
        for (auto it = row.valuesWhenRead.cbegin(); it != row.valuesWhenRead.cend(); ++it)
            unchanged << it.key() + QStringLiteral(" is not distinct from ?");
        condition = unchanged.join(QStringLiteral(" and "));
    }
    if (!stamped && !byValues)
        condition = QStringLiteral("1 = 1");
    const QString statement = QStringLiteral("update ") + row.table + QStringLiteral(" set ")
                              + assignments.join(QStringLiteral(", ")) + QStringLiteral(" where ")
                              + row.keyColumn + QStringLiteral(" = ? and ") + condition;

    WriteTransaction transaction(database());
    if (!transaction.isActive())
        return WriteResult::failure(transaction.error());
    QSqlQuery update(database());
    if (!update.prepare(statement))
        return WriteResult::failure(update.lastError().text());
    for (const QVariant &value : values)
        update.addBindValue(value);
    update.addBindValue(row.key);
    if (byValues) {
        for (const QVariant &value : row.valuesWhenRead)
            update.addBindValue(value);
    } else if (stamped && !unstamped) {
        update.addBindValue(row.stampWhenRead.toDateTime());
    }
    if (!update.exec()) {
        const QSqlError error = update.lastError();
        transaction.rollback();
        WriteResult result = WriteResult::failure(messageFor(error));
        if (Connection::isLockConflict(error))
            result.status = WriteResult::Status::ChangedElsewhere;
        return result;
    }
    if (update.numRowsAffected() != 1) {
        transaction.rollback();
        WriteResult result;
        result.status = WriteResult::Status::ChangedElsewhere;
        result.message = ChangedElsewhereMessage;
        return result;
    }
    QString error;
    if (!transaction.commit(&error))
        return WriteResult::failure(error);
    WriteResult result;
    result.status = WriteResult::Status::Written;
    result.stamp = stamp;
    return result;
}

} // namespace vortan::store
