#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace vortan::store {

// What happened to one write.
struct WriteResult
{
    enum class Status { Written, ChangedElsewhere, Failed };
    Status status = Status::Failed;
    QString message; // the database's or the conflict message; empty when written
    int id = 0;      // the ID an insert was given
    QVariant stamp;  // the STAMP written, for the next update of the row

    bool ok() const { return status == Status::Written; }
    // A write that did not happen, with the reason.
    static WriteResult failure(const QString &message)
    {
        WriteResult result;
        result.message = message;
        return result;
    }
};

// One row to update: only the given columns are written, and only while the row still carries
// the stamp it had when it was read, so another workstation's change is never overwritten.
struct RowUpdate
{
    RowUpdate() = default;
    RowUpdate(const QString &table, const QVariant &key, const QVariantMap &values, const QVariant &stampWhenRead)
        : table(table), key(key), values(values), stampWhenRead(stampWhenRead)
    {
    }

    QString table;
    QVariant key;                          // the row's ID
    QVariantMap values;                    // column -> new value, nothing else is touched; a
                                           // QByteArray is written as bytes, text as QString
    QVariant stampWhenRead;                // STAMP as read; null for a row never stamped
    // When given, the row is checked by these columns' values as read instead of its stamp: parts
    // of one row that workstations change independently (the teeth of a chart) then keep each
    // other's changes, and only a change of the same column counts as a conflict.
    QVariantMap valuesWhenRead;
    QString keyColumn = QStringLiteral("ID");
};

// What the rules of every subsystem see of the data store: the connection, record identifiers,
// stamps and the one way rows are inserted and updated. Inserts and updates run inside the
// caller's WriteTransaction (or on their own when there is none).
class RecordStore
{
public:
    virtual ~RecordStore() = default;

    virtual QSqlDatabase database() const = 0;
    // Greatest value of the column + 1, or 1 for an empty table or a greatest value that is null,
    // zero or negative. Text columns (CODENUMBER) are read as numbers.
    virtual int NextId(const QString &column, const QString &table) = 0;
    // Sets STAMP / PSTAMP of a row about to be written, by the table's rule. Returns false when the
    // row must not be written at all (an ENDO row without a real tooth number).
    virtual bool Stamp(const QString &table, QVariantMap &row) const = 0;

    // Inserts a row under a fresh NextId in idColumn. Losing a race for the ID to another
    // workstation (duplicate key) takes a fresh one and tries again, a few times; only a repeated
    // loss or another error fails. The row is stamped by the table's rule first.
    // lowestId: no number below it is given (a number other rows still refer to stays unused).
    WriteResult insert(const QString &table, QVariantMap row, const QString &idColumn = QStringLiteral("ID"),
                       int lowestId = 0);

    // Writes the given columns, a new STAMP (and PSTAMP where the table's rule says) under the
    // stamp condition. A row changed or removed by another workstation since it was read gives
    // ChangedElsewhere with the conflict message, and nothing is written.
    WriteResult update(const RowUpdate &row);

    // The message a person reads for a failed write: the conflict message for a row another
    // workstation holds or changed, else the database's text.
    static QString messageFor(const class QSqlError &error);
};

} // namespace vortan::store
