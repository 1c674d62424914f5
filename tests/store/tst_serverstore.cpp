#include "fakestoreui.h"
#include "firebirdserver.h"
#include "testfolder.h"

#include "core/inifile.h"
#include "store/databasecreator.h"
#include "store/datastore.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::DataStore;

// Several workstations on one database through the Firebird server on loopback.
class TstServerStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serverValueFormsOpenTheSameDatabase_data();
    void serverValueFormsOpenTheSameDatabase();
    void twoWorkstationsInsertingAtOnceLoseNothing();
};

void TstServerStore::initTestCase()
{
    QString why;
    QVERIFY2(FirebirdServer::ensureRunning(&why), qPrintable(why));
}

void TstServerStore::serverValueFormsOpenTheSameDatabase_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("host:/folder/") << QStringLiteral("localhost:%1/");
    QTest::newRow("host:/folder") << QStringLiteral("localhost:%1");
    QTest::newRow("IP:\\PATH") << QStringLiteral("127.0.0.1:%1\\");
}

void TstServerStore::serverValueFormsOpenTheSameDatabase()
{
    QFETCH(QString, form);
    ServerFolder server;
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(server.iniValue() + QStringLiteral("vortan.fdb"), &error),
             qPrintable(error));

    TestFolder folder;
    QString value = form.arg(server.path());
    if (value.endsWith(QLatin1Char('\\'))) // the Windows form: backslashes throughout
        value = QStringLiteral("127.0.0.1:") + QString(server.path()).replace(QLatin1Char('/'), QLatin1Char('\\'))
                + QLatin1Char('\\');
    IniFile ini = IniFile::inFolder(folder.path(), QStringLiteral("VORTAN.INI"));
    QVERIFY(ini.setValue(QStringLiteral("SQL"), QStringLiteral("Database"), value));

    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QVERIFY2(ui.errors.isEmpty(), qPrintable(ui.errors.join(QLatin1Char('\n'))));
    QVERIFY(td.location().isServer());
    QVERIFY(td.databaseString().endsWith(server.path() + QStringLiteral("/vortan.fdb")));
    const QString written = ini.value(QStringLiteral("SQL"), QStringLiteral("Database"));
    QVERIFY2(written.endsWith(server.path() + QLatin1Char('/')), qPrintable(written));
}

void TstServerStore::twoWorkstationsInsertingAtOnceLoseNothing()
{
    ServerFolder server;
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(server.iniValue() + QStringLiteral("vortan.fdb"), &error),
             qPrintable(error));

    constexpr int rowsEach = 150;
    TestFolder homeA, homeB; // each workstation its own program folder
    QProcess a, b;
    const QString worker = qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-insert-worker");
    int index = 0;
    for (auto [process, home] : {std::pair{&a, &homeA}, std::pair{&b, &homeB}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTAN_HOME"), home->path());
        process->setProcessEnvironment(env);
        process->start(worker, {server.iniValue(), QString::number(rowsEach), QString::number(++index)});
    }
    for (QProcess *process : {&a, &b}) {
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }

    FakeStoreUi ui;
    TestFolder reader;
    QVERIFY(IniFile::inFolder(reader.path(), QStringLiteral("VORTAN.INI"))
                .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue()));
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QSqlQuery rows(td.database());
    QVERIFY(rows.exec(QStringLiteral("select ID, STAWKAVAT from VAT")));
    QSet<int> ids;
    QHash<QString, int> perWorkstation;
    while (rows.next()) {
        ids.insert(rows.value(0).toInt());
        ++perWorkstation[rows.value(1).toString()];
    }
    QCOMPARE(ids.size(), 2 * rowsEach);
    QCOMPARE(perWorkstation.value(QStringLiteral("1")), rowsEach);
    QCOMPARE(perWorkstation.value(QStringLiteral("2")), rowsEach);
}

QTEST_GUILESS_MAIN(TstServerStore)
#include "tst_serverstore.moc"
