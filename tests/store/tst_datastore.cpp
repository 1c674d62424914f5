/*
 * Tests DataStore, the object that finds, opens and prepares the practice database, with a
 * FakeStoreUi that records questions and errors instead of showing them. The opening tests check
 * which folder the settings point to, what Open writes back to the ini file, and how a blank,
 * cancelled or unreachable location ends. The other tests cover row numbering through NextId and
 * insert, the per-table stamping rule, dataset lookup by name prefix, and Close deleting this
 * workstation's row from the system table. Tests that need a working database use OpenStore; the
 * rest build a DataStore directly.
 */
#include "fakestoreui.h"
#include "openstore.h"
#include "sqltest.h"
#include "testfolder.h"

#include "core/inifile.h"
#include "store/datastore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::DataStore;

namespace {

// A new IniFile is built on each call from the folder named by VORTAN_HOME, so no test keeps one
// across Open.
IniFile ini()
{
    return IniFile::inFolder(QString::fromUtf8(qgetenv("VORTAN_HOME")), QStringLiteral("VORTAN.INI"));
}


} // namespace

class TstDataStore : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesDeliveredDatabase();
    void existingDaneFolderIsUsedAndRemembered();
    void databaseValueFormsOpenTheSameFile_data();
    void databaseValueFormsOpenTheSameFile();
    void emptyDatabaseValueAsksForTheFolder();
    void cancelledQuestionEndsTheProgram();
    void unreachableDatabaseEndsWithTheMessage();
    void imagesFolderThatCannotBeMadeIsForgotten();
    void nextId_data();
    void nextId();
    void stampFollowsTheTableRule_data();
    void stampFollowsTheTableRule();
    void insertWithNextIdNumbersRows();
    void datasetsAreFoundByPrefixWithoutCase();
    void closeRemovesThisWorkstation();
};

void TstDataStore::firstStartCreatesDeliveredDatabase()
{
    // The folder has no DANE subfolder yet, so Open must create the database file itself and ask
    // no question.
    TestFolder folder;
    FakeStoreUi ui;
    DataStore td(&ui);
    // A list whose owner gave it its statement opens with the store; one without waits for it.
    td.dataset(QStringLiteral("PacjenciQ"))->setSql(QStringLiteral("select ID from PACJENCI"));
    // Open must emit opened exactly once, however many datasets it opens along the way.
    QSignalSpy opened(&td, &DataStore::opened);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(opened.count(), 1);
    // Pacjenci2Q was given no statement, so it must stay closed after Open.
    QVERIFY(!td.dataset(QStringLiteral("Pacjenci2Q"))->isOpen());
    QCOMPARE(ui.questions, 0);
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("DANE/vortan.fdb"))));
    // The key is written in lower case here and in mixed case in the next test, so both tests rely
    // on section and key names being matched without regard to case; the stored folder ends with a
    // separator.
    QCOMPARE(ini().value(QStringLiteral("sql"), QStringLiteral("database")), folder.path() + QStringLiteral("/DANE/"));
    QCOMPARE(ini().value(QStringLiteral("Images"), QStringLiteral("Path")), folder.path() + QStringLiteral("/DANE/IMG/"));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("DANE/IMG"))).isDir());
    QCOMPARE(td.imagesFolder(), folder.path() + QStringLiteral("/DANE/IMG/"));

    // The program made `system` itself: one CHAR(20) column with its primary key.
    QCOMPARE(scalar(td.database(), QStringLiteral("select count(*) from RDB$RELATION_FIELDS "
                                                  "where RDB$RELATION_NAME = 'SYSTEM'")).toInt(), 1);
    // Together with the column count above, this confirms that Open itself built the system table
    // with its key.
    QCOMPARE(scalar(td.database(), QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS "
                                                  "where RDB$RELATION_NAME = 'SYSTEM' "
                                                  "and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")).toInt(), 1);
    QVERIFY(td.dataset(QStringLiteral("Cfg"))->isOpen());
    QVERIFY(td.dataset(QStringLiteral("PacjenciQ"))->isOpen());
}

void TstDataStore::existingDaneFolderIsUsedAndRemembered()
{
    // TestDatabase provides a folder whose DANE already holds a database, and there is no ini file
    // yet, so Open finds DANE on its own and then records that folder.
    TestDatabase folder;
    QVERIFY(!ini().exists());
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(td.databaseString(), folder.databasePath());
    QCOMPARE(ini().value(QStringLiteral("SQL"), QStringLiteral("Database")), folder.path() + QStringLiteral("/DANE/"));
}

void TstDataStore::databaseValueFormsOpenTheSameFile_data()
{
    // Each row is a different way of writing the same folder in the ini file; for example
    // ".../Baza" with suffix "/  " must still open ".../Baza/vortan.fdb" and be written back as
    // ".../Baza/".
    QTest::addColumn<QString>("suffix");
    QTest::newRow("with separator") << QStringLiteral("/");
    QTest::newRow("without separator") << QString();
    QTest::newRow("blanks around") << QStringLiteral("/  ");
}

void TstDataStore::databaseValueFormsOpenTheSameFile()
{
    QFETCH(QString, suffix);
    TestDatabase folder;
    const QString moved = folder.filePath(QStringLiteral("Baza"));
    // Renaming DANE ensures that only the ini value can lead to the file, so a silent fallback to
    // DANE would fail the test.
    QVERIFY(QDir().rename(folder.filePath(QStringLiteral("DANE")), moved));
    QVERIFY(ini().setValue(QStringLiteral("SQL"), QStringLiteral("Database"), moved + suffix));

    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(td.databaseString(), moved + QStringLiteral("/vortan.fdb"));
    QCOMPARE(ini().value(QStringLiteral("SQL"), QStringLiteral("Database")), moved + QStringLiteral("/"));
}

void TstDataStore::emptyDatabaseValueAsksForTheFolder()
{
    TestDatabase folder;
    const QString moved = folder.filePath(QStringLiteral("Baza"));
    QVERIFY(QDir().rename(folder.filePath(QStringLiteral("DANE")), moved));
    // With an empty value, Open asks the ui once and takes folderAnswer as the database folder.
    QVERIFY(ini().setValue(QStringLiteral("SQL"), QStringLiteral("Database"), QString()));

    FakeStoreUi ui;
    ui.folderAnswer = moved;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(ui.questions, 1);
    QCOMPARE(ini().value(QStringLiteral("SQL"), QStringLiteral("Database")), moved + QStringLiteral("/"));
    // The answer is saved with a trailing separator, and DANE is not recreated beside it.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("DANE")))); // nothing made behind the user's back
}

void TstDataStore::cancelledQuestionEndsTheProgram()
{
    TestFolder folder;
    // folderAnswer is left unset here, and Open must return Cancelled with no error shown and the
    // store still closed.
    QVERIFY(ini().setValue(QStringLiteral("SQL"), QStringLiteral("Database"), QString()));
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Cancelled);
    QCOMPARE(ui.questions, 1);
    QVERIFY(ui.errors.isEmpty());
    QVERIFY(!td.isOpen());
}

void TstDataStore::unreachableDatabaseEndsWithTheMessage()
{
    TestFolder folder;
    // The folder does not exist; Open must fail with one message that holds the configured path
    // followed by the file name.
    const QString missing = folder.filePath(QStringLiteral("nie-ma")) + QLatin1Char('/');
    QVERIFY(ini().setValue(QStringLiteral("SQL"), QStringLiteral("Database"), missing));
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Failed);
    QCOMPARE(ui.errors, QStringList{QStringLiteral("Błąd w połączeniu do bazy SQL:\n") + missing
                                    + QStringLiteral("vortan.fdb\nKoniec programu.")});
    QVERIFY(!QFileInfo::exists(missing)); // a wrong path is never turned into a new empty practice
}

void TstDataStore::imagesFolderThatCannotBeMadeIsForgotten()
{
    TestDatabase folder;
    QVERIFY(ini().setValue(QStringLiteral("SQL"), QStringLiteral("Database"), folder.path() + QStringLiteral("/DANE/")));
    // The images path lies under /proc, where folders cannot be created, and ends with a
    // backslash; Open still succeeds, shows one error and leaves imagesFolder empty.
    QVERIFY(ini().setValue(QStringLiteral("Images"), QStringLiteral("Path"), QStringLiteral("/proc/vortan/IMG\\")));
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(ui.errors, QStringList{QStringLiteral("Błąd katalogu obrazów VORTAN.")});
    QVERIFY(td.imagesFolder().isEmpty());
}

void TstDataStore::nextId_data()
{
    // Each row fills a table and expects the greatest value of the column plus one, or 1 when no
    // value is above zero; for example, 7 and 3 give 8, a lone 0 or -4 gives 1, and null beside 4
    // gives 5.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty table") << QStringList() << "ID" << "VAT" << 1;
    QTest::newRow("greatest + 1") << QStringList{"insert into VAT (ID) values (7)", "insert into VAT (ID) values (3)"}
                                  << "ID" << "VAT" << 8;
    QTest::newRow("greatest is zero") << QStringList{"insert into VAT (ID) values (0)"} << "ID" << "VAT" << 1;
    QTest::newRow("all negative") << QStringList{"insert into VAT (ID) values (-4)"} << "ID" << "VAT" << 1;
    QTest::newRow("only nulls") << QStringList{"insert into LEKARZE (ID, LID) values (1, null)"} << "LID"
                                << "LEKARZE" << 1;
    QTest::newRow("null beside numbers")
        << QStringList{"insert into LEKARZE (ID, LID) values (1, null)", "insert into LEKARZE (ID, LID) values (2, 4)"}
        << "LID" << "LEKARZE" << 5;
    // Running numbers are stored right-aligned in ten characters, so text order is numeric order.
    QTest::newRow("text column")
        << QStringList{"insert into FAKTURY (ID, CODENUMBER, ZAPLACONO) values (1, '         9', 'F')",
                       "insert into FAKTURY (ID, CODENUMBER, ZAPLACONO) values (2, '        12', 'F')"}
        << "CODENUMBER" << "FAKTURY" << 13;
}

// Each row runs on a freshly opened store, so rows from earlier rows never change the greatest
// value.
void TstDataStore::nextId()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, column);
    QFETCH(QString, table);
    QFETCH(int, expected);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    for (const QString &sql : setup)
        exec(td.database(), sql);
    QCOMPARE(td.NextId(column, table), expected);
}

void TstDataStore::stampFollowsTheTableRule_data()
{
    // written is what Stamp returns, stamp means STAMP was added, and tag means PSTAMP was added;
    // ENDO rows are stamped only for NRZEBA 11, and tooth 1 or a missing tooth leaves the row
    // untouched.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<bool>("tag");

    QTest::newRow("TERMINY: time only") << "TERMINY" << QVariantMap() << true << true << false;
    QTest::newRow("KOSZTY: time and tag") << "KOSZTY" << QVariantMap() << true << true << true;
    QTest::newRow("Cfg in any case") << "cfg" << QVariantMap() << true << true << true;
    QTest::newRow("PACJENCI: the writer stamps") << "PACJENCI" << QVariantMap() << true << false << false;
    QTest::newRow("ENDO with a tooth") << "ENDO" << QVariantMap{{"NRZEBA", 11}} << true << true << true;
    QTest::newRow("ENDO tooth 1") << "ENDO" << QVariantMap{{"NRZEBA", 1}} << false << false << false;
    QTest::newRow("ENDO without a tooth") << "ENDO" << QVariantMap() << false << false << false;
}

void TstDataStore::stampFollowsTheTableRule()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    QFETCH(bool, written);
    QFETCH(bool, stamp);
    QFETCH(bool, tag);
    FakeStoreUi ui;
    // The store is never opened, so Stamp decides from the table name and the row alone.
    DataStore td(&ui);
    QCOMPARE(td.Stamp(table, row), written);
    QCOMPARE(row.contains(QStringLiteral("STAMP")), stamp);
    QCOMPARE(row.contains(QStringLiteral("PSTAMP")), tag);
    if (stamp)
        QVERIFY(qAbs(row.value(QStringLiteral("STAMP")).toDateTime().secsTo(QDateTime::currentDateTime())) < 5);
    if (tag)
        QCOMPARE(row.value(QStringLiteral("PSTAMP")).toString(), QString());
}

void TstDataStore::insertWithNextIdNumbersRows()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    // An insert with no ID gets it from NextId, so an empty VAT table numbers its first row 1 and
    // its next row 2.
    store::WriteResult first = td.insert(QStringLiteral("VAT"),
                                         {{QStringLiteral("STAWKAVAT"), QStringLiteral("23")},
                                          {QStringLiteral("OPIS"), QStringLiteral("Stawka podstawowa – ŻÓŁĆ")}});
    QVERIFY2(first.ok(), qPrintable(first.message));
    QCOMPARE(first.id, 1);
    QVERIFY(first.stamp.isValid()); // VAT rows are stamped by the table's rule
    store::WriteResult second = td.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("8")}});
    QCOMPARE(second.id, 2);
    // Reading the text back checks that Polish characters survive the write.
    QCOMPARE(scalar(td.database(), QStringLiteral("select OPIS from VAT where ID = 1")).toString(),
             QStringLiteral("Stawka podstawowa – ŻÓŁĆ"));

    // A failure other than a lost race is reported, not retried into a wrong row.
    store::WriteResult refused = td.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("za długa stawka")}});
    // The value is one the column refuses; the result must be Failed with a message, and the row
    // count must stay at two.
    QCOMPARE(refused.status, store::WriteResult::Status::Failed);
    QVERIFY(!refused.message.isEmpty());
    QCOMPARE(scalar(td.database(), QStringLiteral("select count(*) from VAT")).toInt(), 2);
}

void TstDataStore::datasetsAreFoundByPrefixWithoutCase()
{
    FakeStoreUi ui;
    DataStore td(&ui);
    QStringList names;
    // The lower-case prefix must match datasets whose names start with "Pacjenci" in any case.
    for (store::Dataset *dataset : td.datasetsStartingWith(QStringLiteral("pacjenci")))
        names << dataset->name();
    names.sort();
    QCOMPARE(names, (QStringList{"Pacjenci", "Pacjenci2", "Pacjenci2Q", "Pacjenci3Q", "PacjenciQ"}));
    // An empty prefix matches every dataset.
    QCOMPARE(td.datasetsStartingWith(QString()).size(), td.datasets().size());
    QVERIFY(td.dataset(QStringLiteral("TerminPrn")));
    // A dataset's name and its table name can differ.
    QCOMPARE(td.dataset(QStringLiteral("TerminPrn"))->tableName(), QStringLiteral("TERM_PRN"));
}

void TstDataStore::closeRemovesThisWorkstation()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    // Two workstations are registered, and only the one set as this store's address may be
    // deleted.
    exec(td.database(), QStringLiteral("insert into system (IP) values ('10.0.0.7')"));
    exec(td.database(), QStringLiteral("insert into system (IP) values ('10.0.0.8')"));
    td.setRegisteredAddress(QStringLiteral("10.0.0.7"));
    td.Close();
    // The store is reopened because Close leaves no open database to query.
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QSqlQuery rows(td.database());
    QVERIFY(rows.exec(QStringLiteral("select IP from system")));
    QStringList left;
    while (rows.next())
        left << rows.value(0).toString().trimmed();
    QCOMPARE(left, QStringList{QStringLiteral("10.0.0.8")});
}

QTEST_GUILESS_MAIN(TstDataStore)
#include "tst_datastore.moc"
