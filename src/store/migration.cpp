#include "migration.h"

#include "connection.h"
#include "databasecreator.h"
#include "databaseservice.h"
#include "schema.h"
#include "sqlnames.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace vortan::store::Migration {

namespace {

constexpr int BatchRows = 1000;

Result failed(const QString &message, const QList<TableCount> &tables = {})
{
    Result result;
    result.message = message;
    result.tables = tables;
    return result;
}

// The columns a table has in a database, upper-cased.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    ReadTransaction read(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?"));
    query.addBindValue(table.toUpper());
    if (query.exec())
        while (query.next())
            names << query.value(0).toString().toUpper();
    return names;
}

qint64 rowCount(const QSqlDatabase &db, const QString &table)
{
    ReadTransaction read(db);
    QSqlQuery query(db);
    return query.exec(QStringLiteral("select count(*) from ") + table) && query.next() ? query.value(0).toLongLong() : -1;
}

// How a column of the old database is read: text reinterpreted as the Windows-1250 it holds.
QString selectExpression(const ColumnDef &column)
{
    if (column.bytes)
        return QStringLiteral("CAST(%1 AS BLOB SUB_TYPE BINARY)").arg(column.name);
    // Reinterpreted through OCTETS, byte for byte.
    if (column.type.startsWith(QLatin1String("VARCHAR")) || column.type.startsWith(QLatin1String("CHAR")))
        return QStringLiteral("CAST(CAST(%1 AS %2 CHARACTER SET OCTETS) AS %2 CHARACTER SET WIN1250)").arg(column.name, column.type);
    if (column.type == QLatin1String("BLOB TEXT"))
        return QStringLiteral("CAST(CAST(%1 AS BLOB SUB_TYPE BINARY) AS BLOB SUB_TYPE TEXT CHARACTER SET WIN1250)").arg(column.name);
    return column.name;
}

// Copies one table; the new database's own rows of it (a delivered dictionary) make way.
QString copyTable(const QSqlDatabase &from, const QSqlDatabase &to, const TableDef &table, qint64 *copied)
{
    const QStringList oldColumns = columnsOf(from, table.name);
    if (oldColumns.isEmpty())
        return QString(); // a table the old practice did not have
    QList<const ColumnDef *> columns;
    QStringList select, names;
    for (const ColumnDef &column : table.columns)
        if (oldColumns.contains(column.name.toUpper())) {
            columns << &column;
            select << selectExpression(column);
            names << column.name;
        }
    if (columns.isEmpty())
        return QString();

    ReadTransaction read(from);
    QSqlQuery rows(from);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table.name))
        return rows.lastError().text();

    QString error;
    auto write = std::make_unique<WriteTransaction>(to);
    {
        QSqlQuery clear(to);
        if (!clear.exec(QStringLiteral("delete from ") + table.name))
            return clear.lastError().text();
    }
    QSqlQuery insert(to);
    if (!insert.prepare(SqlNames::insertStatement(table.name, names)))
        return insert.lastError().text();
    int inBatch = 0;
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            QVariant value = rows.value(i);
            // Text BLOBs arrive as UTF-8 bytes: they go back as text.
            if (columns.at(i)->type == QLatin1String("BLOB TEXT") && value.typeId() == QMetaType::QByteArray)
                value = QString::fromUtf8(value.toByteArray());
            insert.bindValue(i, value);
        }
        if (!insert.exec())
            return QStringLiteral("%1: %2").arg(table.name, insert.lastError().text());
        ++*copied;
        if (++inBatch == BatchRows) {
            // A batch kept at a time: an interrupted move loses one batch at most.
            if (!write->commit(&error))
                return error;
            write = std::make_unique<WriteTransaction>(to);
            insert = QSqlQuery(to);
            insert.prepare(SqlNames::insertStatement(table.name, names));
            inBatch = 0;
        }
    }
    return write->commit(&error) ? QString() : error;
}

} // namespace

Result migrate(const QString &oldBackupFile, const DatabaseLocation &newDatabase,
               const std::function<void(const QString &)> &progress)
{
    if (!QFileInfo(oldBackupFile).isFile())
        return failed(QStringLiteral("Brak pliku kopii starej bazy danych: ") + oldBackupFile);
    QString error;
    const QString newFile = newDatabase.folder() + DatabaseLocation::FileName;
    if (!newDatabase.isServer() && !QFileInfo::exists(newFile)
        && !DatabaseCreator::createDelivered(newDatabase.connectionString(), &error))
        return failed(QStringLiteral("Nie można utworzyć nowej bazy danych:\n") + error);

    // The old database comes back to life from its backup in a folder of its own.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vortan-przenoszenie-XXXXXX"));
    if (!work.isValid())
        return failed(QStringLiteral("Nie można utworzyć katalogu roboczego."));
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::WriteOther | QFile::ExeOther);
    const DatabaseLocation old = DatabaseLocation::fromIniValue(
        (newDatabase.isServer() ? newDatabase.server() + QLatin1Char(':') : QString()) + work.path() + QLatin1Char('/'));
    if (!DatabaseService(newDatabase).restore(oldBackupFile, old.folder() + DatabaseLocation::FileName, &error))
        return failed(QStringLiteral("Nie można odtworzyć starej bazy danych z kopii:\n") + error);

    const QString fromName = QStringLiteral("vortan-migrate-old"), toName = QStringLiteral("vortan-migrate-new");
    Result result;
    {
        QSqlDatabase from = Connection::open(fromName, old.connectionString(), &error);
        QSqlDatabase to = from.isOpen() ? Connection::open(toName, newDatabase.connectionString(), &error) : QSqlDatabase();
        if (!from.isOpen() || !to.isOpen()) {
            result.message = QStringLiteral("Błąd w połączeniu do bazy SQL:\n") + error;
        } else if (rowCount(to, QStringLiteral("PACJENCI")) != 0) {
            result.message = QStringLiteral("Nowa baza danych zawiera już pacjentów - przenieść można tylko do nowej bazy.");
        } else {
            result.ok = true;
            for (const TableDef &table : Schema::tables()) {
                if (progress)
                    progress(table.name);
                TableCount count{table.name, 0, 0};
                if (!columnsOf(from, table.name).isEmpty())
                    count.before = rowCount(from, table.name);
                qint64 copied = 0;
                if (count.before <= 0) { // nothing to bring: the new database's own rows stay
                    result.tables << count;
                    continue;
                }
                if (const QString problem = copyTable(from, to, table, &copied); !problem.isEmpty()) {
                    result.ok = false;
                    result.message = QStringLiteral("Błąd przenoszenia tabeli ") + table.name + QStringLiteral(":\n") + problem;
                    result.tables << count;
                    break;
                }
                count.after = rowCount(to, table.name);
                result.tables << count;
                if (count.after != count.before || copied != count.before) {
                    result.ok = false;
                    result.message = QStringLiteral("Tabela %1: w starej bazie %2 wierszy, w nowej %3.")
                                         .arg(table.name).arg(count.before).arg(count.after);
                    break;
                }
            }
        }
    }
    Connection::close(fromName);
    Connection::close(toName);
    return result;
}

} // namespace vortan::store::Migration
