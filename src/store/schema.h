#pragma once

#include <QVariantMap>

#include <QList>
#include <QString>
#include <QStringList>

namespace vortan::store {

struct ColumnDef
{
    QString name;
    // One of "INTEGER", "VARCHAR(n)", "CHAR(n)", "DATE", "TIME", "TIMESTAMP", "DOUBLE PRECISION",
    // "BLOB TEXT" (Windows-1250 text) and "BLOB" (binary).
    QString type;
    bool notNull = false;
    // A character column that holds raw bytes rather than text (the scrambled doctor password):
    // declared CHARACTER SET OCTETS, so the server never transliterates it.
    bool bytes = false;
};

struct IndexDef
{
    enum Kind { PrimaryKey, Unique, Ascending, Descending, Expression };

    QString name;
    QString sql; // the full statement
    Kind kind = Ascending;
    QStringList columns; // empty for an index on an expression
};

struct TableDef
{
    QString name; // spelled as the stored format spells it ("Zebyslw", "Cfg")
    QList<ColumnDef> columns;
    QList<IndexDef> indexes; // primary key first, then unique constraints, then indexes
    QString keyColumn;       // ID, or QID for WYWTEMPL

    const ColumnDef *column(const QString &name) const; // case-insensitive
};

// The delivered database as data: every statement that builds it is generated from these
// definitions, and SchemaCheck compares a live database with the same definitions.
class Schema
{
public:
    // Every delivered table in processing order; `system` is not among them (the program
    // creates it itself, see systemTableScript()).
    static const QList<TableDef> &tables();
    static const TableDef *table(const QString &name); // case-insensitive
    // The characters a VARCHAR(n) or CHAR(n) column holds; 0 for any other column or none.
    static int textWidth(const QString &table, const QString &column);

    static QString createTableSql(const TableDef &table);
    static QStringList indexSql(const TableDef &table); // one statement each

    // The whole delivered database, one statement per entry, each runnable on its own (no
    // terminators): the tables, their keys and indexes, the TABLEDEFS rows and the Cfg row.
    static QStringList creationScript();

    // The workstation table, created by the program when it is missing.
    static QStringList systemTableScript();
    // The configuration row a new practice starts with (column -> value).
    static QVariantMap deliveredCfgRow();
};

} // namespace vortan::store
