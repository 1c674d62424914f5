/*
 * Reads the structure of an open Firebird database from its system catalogue and compares it with
 * the delivered Schema, producing one readable line per difference. Reader fills a map of
 * LiveTable entries keyed by upper-cased table name in three passes: tables, then columns, then
 * primary-key and unique constraints. typeName rewrites catalogue type codes into the notation
 * ColumnDef uses, so each type check is a plain string comparison. compareColumns and
 * compareConstraints then check each delivered table. differences() adds the tables the schema
 * does not know about.
 */
#include "schemacheck.h"

#include "schema.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vortan::store {

namespace {

// One column as the catalogue describes it, already turned into ColumnDef's notation.
struct LiveColumn
{
    QString name;
    QString type;      // in the notation of ColumnDef::type
    QString charset;   // empty for columns that hold no text
    QString collation; // empty where none applies
    bool notNull = false;
};

// The name keeps the catalogue's spelling for messages, while the map holding the table uses the
// upper-cased name. primaryKey lists the key's columns in segment order, and uniques holds one
// column list per UNIQUE constraint.
struct LiveTable
{
    QString name;
    QList<LiveColumn> columns;
    QStringList primaryKey;
    QList<QStringList> uniques;
};

// The catalogue's identifiers are CHAR columns: padded with blanks.
QString name(const QVariant &value)
{
    return value.toString().trimmed();
}

// Only VARCHAR and CHAR columns get a collation read and compared; BLOB TEXT counts as text but
// has none.
bool isCharacterType(const QString &type)
{
    return type.startsWith(QLatin1String("VARCHAR(")) || type.startsWith(QLatin1String("CHAR("));
}

bool isTextType(const QString &type)
{
    return isCharacterType(type) || type == QLatin1String("BLOB TEXT");
}

// Firebird's type codes of RDB$FIELDS.RDB$FIELD_TYPE, written the way ColumnDef writes them.
QString typeName(int type, int subType, int scale, int precision, int characters)
{
    // Integer codes with a negative scale, or with sub type 1 or 2, are exact numerics. For
    // example, code 8 with scale -2, precision 9 and sub type 1 becomes "NUMERIC(9,2)", and sub
    // type 2 gives "DECIMAL(9,2)".
    const bool exact = scale < 0 || subType == 1 || subType == 2;
    const QString exactName = QStringLiteral("%1(%2,%3)")
                                  .arg(subType == 2 ? QLatin1String("DECIMAL") : QLatin1String("NUMERIC"))
                                  .arg(precision)
                                  .arg(-scale);
    switch (type) {
    case 7:
        return exact ? exactName : QStringLiteral("SMALLINT");
    case 8:
        return exact ? exactName : QStringLiteral("INTEGER");
    case 16:
        return exact ? exactName : QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 23:
        return QStringLiteral("BOOLEAN");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(characters);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(characters);
    // Sub type 1 is text and 0 is binary; any other sub type is spelled out with its number, so it
    // never equals an expected type.
    case 261:
        if (subType == 1)
            return QStringLiteral("BLOB TEXT");
        if (subType == 0)
            return QStringLiteral("BLOB");
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    // An unknown code still yields a name, so the column is reported as a type difference rather
    // than dropped.
    default:
        return QStringLiteral("typ %1").arg(type);
    }
}

QString columnList(const QStringList &columns)
{
    return u'(' + columns.join(QLatin1String(", ")) + u')';
}

// The columns that keep their order relative to each other: the longest common subsequence of
// the two name lists. Every other shared column has moved.
QSet<QString> columnsInOrder(const QStringList &expected, const QStringList &live)
{
    const qsizetype n = expected.size();
    const qsizetype m = live.size();
    // length[i][j] is the longest common subsequence of expected[i..] and live[j..]. It is filled
    // from the back, so length[0][0] covers both whole lists.
    QList<QList<int>> length(n + 1, QList<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            length[i][j] = expected[i] == live[j] ? length[i + 1][j + 1] + 1
                                                  : qMax(length[i + 1][j], length[i][j + 1]);
    QSet<QString> inOrder;
    qsizetype i = 0;
    qsizetype j = 0;
    // Walks the table forward, taking matches. On a tie it drops the expected entry. Example:
    // expected [A,B,C] and live [B,A,C] give {B,C}, so only A is reported as moved.
    while (i < n && j < m) {
        if (expected[i] == live[j]) {
            inOrder.insert(expected[i]);
            ++i;
            ++j;
        } else if (length[i + 1][j] >= length[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return inOrder;
}

class Reader
{
public:
    explicit Reader(const QSqlDatabase &db) : m_db(db) {}

    // The table pass must come first, because the constraint pass skips any table not already in
    // the map. All three passes reuse one forward-only query.
    bool read(QHash<QString, LiveTable> *tables)
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);

        // Only user tables: system relations (flag set) and views (with view BLR) are excluded
        // here and in the column query.
        if (!exec(query, QStringLiteral(
                "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")))
            return false;
        while (query.next()) {
            const QString table = name(query.value(0));
            (*tables)[table.toUpper()].name = table;
        }

        // Character lengths are read as stored; older databases may lack them, and then the byte
        // length divided by the character set's width gives the same number.
        if (!exec(query, QStringLiteral(
                "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, "
                "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
                "COALESCE(F.RDB$FIELD_PRECISION, 0), F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, "
                "F.RDB$CHARACTER_SET_ID, CS.RDB$CHARACTER_SET_NAME, CS.RDB$BYTES_PER_CHARACTER, "
                "CO.RDB$COLLATION_NAME, "
                "COALESCE(RF.RDB$NULL_FLAG, 0), COALESCE(F.RDB$NULL_FLAG, 0) "
                "FROM RDB$RELATION_FIELDS RF "
                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                "AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION")))
            return false;
        while (query.next()) {
            LiveColumn column;
            column.name = name(query.value(1));
            const int type = query.value(2).toInt();
            const int subType = query.value(3).toInt();
            int characters = query.value(7).toInt();
            // If the stored character length is null, the byte length is divided by bytes per
            // character; qMax keeps a missing or zero width from dividing by zero. For example,
            // byte length 80 at 2 bytes per character gives 40.
            if (query.value(7).isNull()) {
                const int width = qMax(1, query.value(10).toInt());
                characters = query.value(6).toInt() / width;
            }
            column.type = typeName(type, subType, query.value(4).toInt(), query.value(5).toInt(),
                                   characters);
            // The character set is kept only for text types, so numeric columns never produce a
            // character set message.
            if (isTextType(column.type)) {
                // a character set id without a row (or none at all) is the server's NONE
                column.charset = query.value(9).isNull() ? QStringLiteral("NONE")
                                                         : name(query.value(9));
                if (isCharacterType(column.type))
                    column.collation = name(query.value(11));
            }
            // A column counts as NOT NULL when either the column itself or its domain carries the
            // flag.
            column.notNull = query.value(12).toInt() == 1 || query.value(13).toInt() == 1;
            (*tables)[name(query.value(0)).toUpper()].columns.append(column);
        }

        if (!exec(query, QStringLiteral(
                "SELECT RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$CONSTRAINT_NAME, "
                "S.RDB$FIELD_NAME "
                "FROM RDB$RELATION_CONSTRAINTS RC "
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                "WHERE RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
                "ORDER BY RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION")))
            return false;
        // Rows are ordered by table, constraint name and segment position. A new unique list
        // therefore starts exactly when the constraint name changes, and all primary-key segments
        // gather in one list.
        QString lastConstraint;
        while (query.next()) {
            const QString table = name(query.value(0)).toUpper();
            // Constraints of tables outside the map, such as the server's own tables, are ignored.
            if (!tables->contains(table))
                continue;
            LiveTable &live = (*tables)[table];
            const QString column = name(query.value(3));
            const QString constraint = name(query.value(2));
            if (name(query.value(1)) == QLatin1String("PRIMARY KEY")) {
                live.primaryKey.append(column);
            } else {
                if (constraint != lastConstraint)
                    live.uniques.append(QStringList());
                live.uniques.last().append(column);
            }
            lastConstraint = constraint;
        }
        return true;
    }

    QString error() const { return m_error; }

private:
    // On failure the driver's text is kept for error(), which differences() appends to its single
    // error line.
    bool exec(QSqlQuery &query, const QString &sql)
    {
        if (query.exec(sql))
            return true;
        m_error = query.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    QString m_error;
};

// All name comparisons use upper case, so a column differing only in letter case is not reported.
void compareColumns(const TableDef &expected, const LiveTable &live, QStringList *out)
{
    const QString &table = expected.name;
    QStringList expectedNames;
    for (const ColumnDef &column : expected.columns)
        expectedNames << column.name.toUpper();
    QStringList liveNames;
    QHash<QString, const LiveColumn *> liveByName;
    for (const LiveColumn &column : live.columns) {
        liveNames << column.name.toUpper();
        liveByName.insert(column.name.toUpper(), &column);
    }

    // Both lists hold only names present on both sides, each in its own side's order. A missing or
    // extra column therefore never makes the others look moved.
    QStringList shared;
    for (const QString &column : std::as_const(expectedNames))
        if (liveByName.contains(column))
            shared << column;
    QStringList liveShared;
    for (const QString &column : std::as_const(liveNames))
        if (expectedNames.contains(column))
            liveShared << column;
    const QSet<QString> inOrder = columnsInOrder(shared, liveShared);

    for (qsizetype i = 0; i < expected.columns.size(); ++i) {
        const ColumnDef &want = expected.columns.at(i);
        const LiveColumn *have = liveByName.value(want.name.toUpper());
        if (!have) {
            *out << QStringLiteral("%1: brak kolumny %2").arg(table, want.name);
            continue;
        }
        if (!inOrder.contains(want.name.toUpper()))
            *out << QStringLiteral("%1: kolumna %2 na pozycji %3 zamiast %4")
                        .arg(table, want.name)
                        .arg(liveNames.indexOf(want.name.toUpper()) + 1)
                        .arg(i + 1);
        if (have->type != want.type)
            *out << QStringLiteral("%1: kolumna %2 jest typu %3 zamiast %4")
                        .arg(table, want.name, have->type, want.type);
        // Character set is compared only when both sides are text. A text/non-text mismatch is
        // already reported as a type difference.
        if (isTextType(want.type) && isTextType(have->type)) {
            const QString charset = want.bytes ? QStringLiteral("OCTETS") : QStringLiteral("WIN1250");
            if (have->charset != charset)
                *out << QStringLiteral("%1: kolumna %2 ma zestaw znaków %3 zamiast %4")
                            .arg(table, want.name, have->charset, charset);
            else if (!want.bytes && isCharacterType(want.type) && isCharacterType(have->type)
                     && have->collation != QLatin1String("PXW_PLK"))
                *out << QStringLiteral("%1: kolumna %2 ma porządek sortowania %3 zamiast PXW_PLK")
                            .arg(table, want.name, have->collation);
        }
        if (have->notNull != want.notNull)
            *out << (want.notNull ? QStringLiteral("%1: kolumna %2 powinna być NOT NULL")
                                  : QStringLiteral("%1: kolumna %2 nie powinna być NOT NULL"))
                        .arg(table, want.name);
    }
    // Extra columns are reported after all expected ones, in live column order.
    for (const LiveColumn &column : live.columns)
        if (!expectedNames.contains(column.name.toUpper()))
            *out << QStringLiteral("%1: nadmiarowa kolumna %2").arg(table, column.name);
}

void compareConstraints(const TableDef &expected, const LiveTable &live, QStringList *out)
{
    const QString &table = expected.name;
    // The expected primary key is exactly the single keyColumn. A composite or differently named
    // live key is reported as a mismatch.
    const QStringList primaryKey{expected.keyColumn.toUpper()};
    if (live.primaryKey.isEmpty())
        *out << QStringLiteral("%1: brak klucza głównego %2").arg(table, columnList(primaryKey));
    else if (live.primaryKey != primaryKey)
        *out << QStringLiteral("%1: klucz główny %2 zamiast %3")
                    .arg(table, columnList(live.primaryKey), columnList(primaryKey));

    QList<QStringList> uniques;
    // Only Unique index definitions become expected constraints; plain and expression indexes are
    // not checked here.
    for (const IndexDef &index : expected.indexes)
        if (index.kind == IndexDef::Unique) {
            QStringList columns;
            for (const QString &column : index.columns)
                columns << column.toUpper();
            uniques << columns;
        }
    // Column lists compare as ordered lists, so a constraint with the same columns in another
    // order appears as both missing and extra.
    for (const QStringList &columns : std::as_const(uniques))
        if (!live.uniques.contains(columns))
            *out << QStringLiteral("%1: brak ograniczenia UNIQUE %2").arg(table, columnList(columns));
    for (const QStringList &columns : live.uniques)
        if (!uniques.contains(columns))
            *out << QStringLiteral("%1: nadmiarowe ograniczenie UNIQUE %2")
                        .arg(table, columnList(columns));
}

} // namespace

// A closed database or an unreadable catalogue yields a single line. Otherwise the lines follow
// Schema::tables() order, then the extra tables.
QStringList SchemaCheck::differences(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return {QStringLiteral("Baza danych nie jest otwarta.")};

    QHash<QString, LiveTable> live;
    Reader reader(db);
    if (!reader.read(&live))
        return {QStringLiteral("Nie można odczytać struktury bazy danych: ") + reader.error()};

    QStringList out;
    for (const TableDef &table : Schema::tables()) {
        const auto found = live.constFind(table.name.toUpper());
        // A missing table skips its column and constraint checks, so it gives just one line.
        if (found == live.constEnd()) {
            out << QStringLiteral("brak tabeli %1").arg(table.name);
            continue;
        }
        compareColumns(table, *found, &out);
        compareConstraints(table, *found, &out);
    }

    // `system` belongs to the running program (it creates it on start), not to the delivery.
    QStringList extra;
    // Schema::table ignores case. Sorting matters because QHash iteration order is arbitrary, so
    // without it the extra-table lines would change order between runs.
    for (const LiveTable &table : std::as_const(live))
        if (!Schema::table(table.name) && table.name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) != 0)
            extra << table.name;
    extra.sort();
    for (const QString &table : std::as_const(extra))
        out << QStringLiteral("nadmiarowa tabela %1").arg(table);
    return out;
}

} // namespace vortan::store
