/*
 * Tests the schema description against real databases. Each case gets its own copy of the
 * delivered database from scratch(), and cleanup closes those connections and deletes the copies
 * afterwards. SchemaCheck::differences must report nothing for a fresh copy, and must report each
 * change made through exec() as the expected Polish messages in the expected order. Other cases
 * check that the TABLEDEFS catalogue matches the SQL Schema generates, that the single Cfg row is
 * complete, and that Polish text and password bytes are stored as the schema intends.
 */
#include "store/connection.h"
#include "store/schema.h"
#include "store/schemacheck.h"
#include "testfolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTime>

#include <memory>
#include <vector>

using namespace vortan::store;

namespace {

QString blobText(const QVariant &value)
{
    // text BLOBs come back as UTF-8 bytes, converted by the server from Windows-1250
    return QString::fromUtf8(value.toByteArray());
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function; it releases everything scratch() created.
    void cleanup();

    void freshDatabaseHasNoDifferences();
    void reportsDifference_data();
    void reportsDifference();
    void catalogueDescribesEveryTable();
    void configurationRowIsComplete();
    void polishTextIsStoredAsWindows1250_data();
    void polishTextIsStoredAsWindows1250();
    void passwordKeepsItsBytes();

private:
    // A fresh copy of the delivered database for the current case, opened through QIBASE.
    QSqlDatabase scratch();
    // Runs one statement in its own transaction and commits it; it returns false and rolls back if
    // either step fails.
    bool exec(QSqlDatabase db, const QString &sql);

    // The copies stay alive until cleanup so their files exist while connections to them are open;
    // m_connections holds the matching connection names.
    std::vector<std::unique_ptr<vortan::test::TestDatabase>> m_databases;
    QStringList m_connections;
};

void TestSchema::cleanup()
{
    // Connections are closed first and the copies deleted after, so no connection is left pointing
    // at a removed file.
    for (const QString &name : std::as_const(m_connections))
        Connection::close(name);
    m_connections.clear();
    m_databases.clear();
}

QSqlDatabase TestSchema::scratch()
{
    auto folder = std::make_unique<vortan::test::TestDatabase>();
    if (!folder->isValid())
        return QSqlDatabase();
    // The name is numbered by the copies kept so far, so the second call in one case opens
    // "scratch1"; the list is cleared in cleanup.
    const QString name = QStringLiteral("scratch%1").arg(m_databases.size());
    QString error;
    QSqlDatabase db = Connection::open(name, folder->databasePath(), &error);
    // On failure the copy is dropped and nothing is recorded, and the closed handle makes the
    // caller's QVERIFY fail.
    if (!db.isOpen()) {
        qWarning() << error;
        return db;
    }
    m_connections << name;
    m_databases.push_back(std::move(folder));
    return db;
}

bool TestSchema::exec(QSqlDatabase db, const QString &sql)
{
    // An explicit transaction, because Firebird carries out DDL at commit, and a statement
    // committed by QIBASE on its own would drop an error raised there.
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        qWarning() << sql << query.lastError().text();
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        qWarning() << sql << db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

void TestSchema::freshDatabaseHasNoDifferences()
{
    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());

    // the workstation table the program adds on start is not a difference either
    for (const QString &statement : Schema::systemTableScript())
        QVERIFY(exec(db, statement));

    const QStringList differences = SchemaCheck::differences(db);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));

    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME), COUNT(*) FROM RDB$RELATION_FIELDS "
        "WHERE RDB$RELATION_NAME IN ('KARTY', 'ZEBYSLW', 'SYSTEM') GROUP BY 1 ORDER BY 1")));
    QStringList counts;
    while (query.next())
        counts << query.value(0).toString() + u' ' + query.value(1).toString();
    // ORDER BY works on the trimmed names, so the counts come back sorted by table name.
    QCOMPARE(counts, QStringList({"KARTY 157", "SYSTEM 1", "ZEBYSLW 66"}));

    // where each run of the generated tooth columns of the chart begins and ends
    QVERIFY(query.exec(QStringLiteral(
        "SELECT RDB$FIELD_POSITION + 1, TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
        "WHERE RDB$RELATION_NAME = 'KARTY' AND RDB$FIELD_POSITION IN (24, 25, 86, 87, 88, 93, 101, "
        "109, 117, 124, 125, 156) ORDER BY RDB$FIELD_POSITION")));
    QStringList positions;
    while (query.next())
        positions << query.value(0).toString() + u' ' + query.value(1).toString();
    QCOMPARE(positions, QStringList({"25 Z18TYP", "26 Z18OPIS", "87 Z38TYP", "88 Z38OPIS", "89 UWAGI",
                                     "94 Z18ZDJECIE", "102 Z38ZDJECIE", "110 Z48ZDJECIE",
                                     "118 Z28ZDJECIE", "125 Z21ZDJECIE", "126 Z11STAN",
                                     "157 Z48STAN"}));
}

void TestSchema::reportsDifference_data()
{
    // For the character set, collation and text BLOB rows, the column is dropped, added again and
    // moved back to its old position, so only the one intended property differs.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("dropped column")
        << QStringList{"ALTER TABLE PACJENCI DROP MIASTO"}
        << QStringList{"PACJENCI: brak kolumny MIASTO"};
    QTest::newRow("wider column")
        << QStringList{"ALTER TABLE PACJENCI ALTER COLUMN NAZWISKO TYPE VARCHAR(40)"}
        << QStringList{"PACJENCI: kolumna NAZWISKO jest typu VARCHAR(40) zamiast VARCHAR(30)"};
    QTest::newRow("integer turned text")
        << QStringList{"ALTER TABLE WIZYTY ALTER COLUMN LP TYPE VARCHAR(11) CHARACTER SET WIN1250"}
        << QStringList{"WIZYTY: kolumna LP jest typu VARCHAR(11) zamiast INTEGER"};
    QTest::newRow("dropped table")
        << QStringList{"DROP TABLE OSWIADCZENIA"}
        << QStringList{"brak tabeli OSWIADCZENIA"};
    QTest::newRow("extra table and column")
        << QStringList{"CREATE TABLE NOTATKI (ID INTEGER)", "ALTER TABLE Zebyslw ADD KOLOR INTEGER"}
        << QStringList{"Zebyslw: nadmiarowa kolumna KOLOR", "nadmiarowa tabela NOTATKI"};
    QTest::newRow("moved column")
        << QStringList{"ALTER TABLE KARTY ALTER COLUMN Z11STAN POSITION 6"}
        << QStringList{"KARTY: kolumna Z11STAN na pozycji 6 zamiast 126"};
    QTest::newRow("character set")
        << QStringList{"ALTER TABLE VAT DROP OPIS",
                       "ALTER TABLE VAT ADD OPIS VARCHAR(100) CHARACTER SET NONE",
                       "ALTER TABLE VAT ALTER OPIS POSITION 3"}
        << QStringList{"VAT: kolumna OPIS ma zestaw znaków NONE zamiast WIN1250"};
    QTest::newRow("collation")
        << QStringList{"ALTER TABLE TERMINY DROP OPIS",
                       "ALTER TABLE TERMINY ADD OPIS VARCHAR(80) CHARACTER SET WIN1250",
                       "ALTER TABLE TERMINY ALTER OPIS POSITION 7"}
        << QStringList{"TERMINY: kolumna OPIS ma porządek sortowania WIN1250 zamiast PXW_PLK"};
    QTest::newRow("text blob")
        << QStringList{"ALTER TABLE WIZYTY DROP PRZEBIEG",
                       "ALTER TABLE WIZYTY ADD PRZEBIEG BLOB SUB_TYPE BINARY",
                       "ALTER TABLE WIZYTY ALTER PRZEBIEG POSITION 11"}
        << QStringList{"WIZYTY: kolumna PRZEBIEG jest typu BLOB zamiast BLOB TEXT"};
    QTest::newRow("not null")
        << QStringList{"ALTER TABLE PACJENCI ALTER UBEZPIECZONY DROP NOT NULL",
                       "ALTER TABLE PACJENCI ALTER PLEC SET NOT NULL"}
        << QStringList{"PACJENCI: kolumna UBEZPIECZONY powinna być NOT NULL",
                       "PACJENCI: kolumna PLEC nie powinna być NOT NULL"};
    QTest::newRow("primary key")
        << QStringList{"ALTER TABLE VAT DROP CONSTRAINT PK_VAT"}
        << QStringList{"VAT: brak klucza głównego (ID)"};
    QTest::newRow("doctor number unique")
        << QStringList{"ALTER TABLE LEKARZE DROP CONSTRAINT UQ_LEKARZE_LID"}
        << QStringList{"LEKARZE: brak ograniczenia UNIQUE (LID)"};
}

void TestSchema::reportsDifference()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expected);

    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());
    for (const QString &statement : std::as_const(statements))
        QVERIFY(exec(db, statement));

    // The whole list is compared, so an extra or missing message fails the row as well.
    QCOMPARE(SchemaCheck::differences(db), expected);
}

void TestSchema::catalogueDescribesEveryTable()
{
    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());
    QSqlQuery query(db);
    // Catalogue rows must follow the order of Schema::tables(), with IDs 1, 2, 3 and so on.
    QVERIFY(query.exec(QStringLiteral("SELECT ID, TABLENAME, TABLESQL, INDEXSQL FROM TABLEDEFS ORDER BY ID")));

    int order = 0;
    for (const TableDef &table : Schema::tables()) {
        QVERIFY2(query.next(), qPrintable(table.name));
        QCOMPARE(query.value(0).toInt(), ++order);
        QCOMPARE(query.value(1).toString(), table.name);
        QCOMPARE(blobText(query.value(2)), Schema::createTableSql(table));
        // INDEXSQL holds the index statements joined by ";\n", so splitting it must give back
        // Schema::indexSql.
        QCOMPARE(blobText(query.value(3)).split(QStringLiteral(";\n")), Schema::indexSql(table));
    }
    // No catalogue row may describe a table that Schema does not know.
    QVERIFY(!query.next());
}

void TestSchema::configurationRowIsComplete()
{
    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM Cfg")));
    QVERIFY(query.next());
    const QSqlRecord row = query.record();

    // Every column the schema declares NOT NULL must have a value in the delivered row.
    for (const ColumnDef &column : Schema::table(QStringLiteral("Cfg"))->columns)
        if (column.notNull)
            QVERIFY2(!row.isNull(column.name), qPrintable(column.name));

    QCOMPARE(row.value("ID").toInt(), 1);
    QCOMPARE(row.value("CONFIRMDELETE").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("PACJENTDELETE").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("BACKUPAFTERCLOSE").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("OWNERVATPAYER").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("FAKTURAASKFORPREFS").toString(), QStringLiteral("T"));
    QCOMPARE(row.value("FAKTURALOGOPRINT").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("REMINDONSTART").toString(), QStringLiteral("F"));
    QCOMPARE(row.value("STARTHOUR").toTime(), QTime(8, 0));
    QCOMPARE(row.value("ENDHOUR").toTime(), QTime(22, 0));
    QCOMPARE(row.value("TIMESLICE").toString(), QStringLiteral("30"));
    QCOMPARE(row.value("BACKUPNEXT").toInt(), 1);
    QCOMPARE(row.value("FAKTURANUMBERMODE").toString(), QStringLiteral("R"));
    // left empty so that the backup window puts its own folder and archive name there
    QVERIFY(row.isNull("BACKUPPATH"));
    QVERIFY(row.isNull("BACKUPARCHIVE"));

    // The delivered database holds exactly one Cfg row.
    QVERIFY(!query.next());
}

void TestSchema::polishTextIsStoredAsWindows1250_data()
{
    QTest::addColumn<QString>("column");

    QTest::newRow("VARCHAR") << "NAZWISKO";
    QTest::newRow("text BLOB") << "UWAGI";
}

void TestSchema::polishTextIsStoredAsWindows1250()
{
    QFETCH(QString, column);

    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());
    const QString polish = QStringLiteral("ŻÓŁĆ");

    QSqlQuery insert(db);
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO PACJENCI (ID, UBEZPIECZONY, %1) VALUES (1, 'F', ?)")
                               .arg(column)));
    // The text is bound as a parameter, so the driver converts it for the column's character set.
    insert.addBindValue(polish);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    // The octets are read as a binary BLOB: QIBASE would decode a character column as UTF-8.
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral(
        "SELECT CAST(CAST(%1 AS VARCHAR(30) CHARACTER SET OCTETS) AS BLOB SUB_TYPE BINARY), %1 "
        "FROM PACJENCI WHERE ID = 1").arg(column)));
    QVERIFY(query.next());
    // The first column gives the stored octets, which must be the Windows-1250 bytes of the four
    // letters.
    QCOMPARE(query.value(0).toByteArray().toHex(' '), QByteArray("af d3 a3 c6"));
    // UWAGI is a text BLOB and must be decoded by blobText, while NAZWISKO comes back as a string.
    QCOMPARE(column == QLatin1String("UWAGI") ? blobText(query.value(1)) : query.value(1).toString(),
             polish);
}

void TestSchema::passwordKeepsItsBytes()
{
    // The scrambled password is any byte from 1 to 255, several of which Windows-1250 leaves
    // undefined; the column holds octets, written and read through binary BLOB casts.
    QSqlDatabase db = scratch();
    QVERIFY(db.isOpen());
    const QByteArray scrambled = QByteArray::fromHex("0181839098fefdff4a");

    QSqlQuery insert(db);
    // Casting the parameter to a binary BLOB sends the bytes without any character conversion.
    QVERIFY(insert.prepare(QStringLiteral(
        "INSERT INTO LEKARZE (ID, LID, PASSWORD) VALUES (1, 1, CAST(? AS BLOB SUB_TYPE BINARY))")));
    insert.addBindValue(scrambled);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral(
        "SELECT CAST(PASSWORD AS BLOB SUB_TYPE BINARY), OCTET_LENGTH(PASSWORD) FROM LEKARZE")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toByteArray(), scrambled);
    // OCTET_LENGTH checks that no byte was added or lost, for example by padding or conversion.
    QCOMPARE(query.value(1).toInt(), scrambled.size());
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
