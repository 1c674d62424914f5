#include "fakestoreui.h"
#include "firebirdserver.h"
#include "testfolder.h"

#include "core/inifile.h"
#include "store/databasecreator.h"
#include "store/datastore.h"
#include "store/transaction.h"

#include <QProcess>
#include <QSet>
#include <QElapsedTimer>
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
    void eightWorkstationsSavingCardsAreNeverRefused();
    void idleWorkstationHoldsNoTransaction();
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

void TstServerStore::eightWorkstationsSavingCardsAreNeverRefused()
{
    ServerFolder server;
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(server.iniValue() + QStringLiteral("vortan.fdb"), &error),
             qPrintable(error));

    constexpr int workstations = 8;
    constexpr int cardsEach = 40;
    std::vector<std::unique_ptr<TestFolder>> homes;
    std::vector<std::unique_ptr<QProcess>> processes;
    const QString worker = qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-insert-worker");
    for (int i = 0; i < workstations; ++i) {
        homes.push_back(std::make_unique<TestFolder>());
        processes.push_back(std::make_unique<QProcess>());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTAN_HOME"), homes.back()->path());
        processes.back()->setProcessEnvironment(env);
        processes.back()->start(worker, {server.iniValue(), QString::number(cardsEach), QString::number(i + 1),
                                         QStringLiteral("card")});
    }
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }

    FakeStoreUi ui;
    TestFolder reader;
    QVERIFY(IniFile::inFolder(reader.path(), QStringLiteral("VORTAN.INI"))
                .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue()));
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    store::ReadTransaction read(td.database());
    QSqlQuery counts(td.database());
    QVERIFY(counts.exec(QStringLiteral("select (select count(*) from PACJENCI), (select count(distinct ID) from PACJENCI),"
                                       " (select count(*) from KARTY), (select count(distinct PACJENT) from KARTY),"
                                       " (select count(*) from KARTY K where not exists"
                                       "   (select 1 from PACJENCI P where P.ID = K.PACJENT)) from RDB$DATABASE")));
    QVERIFY(counts.next());
    QCOMPARE(counts.value(0).toInt(), workstations * cardsEach);
    QCOMPARE(counts.value(1).toInt(), workstations * cardsEach);
    QCOMPARE(counts.value(2).toInt(), workstations * cardsEach);
    QCOMPARE(counts.value(3).toInt(), workstations * cardsEach);
    QCOMPARE(counts.value(4).toInt(), 0); // every chart row points at its own patient
}

void TstServerStore::idleWorkstationHoldsNoTransaction()
{
    ServerFolder server;
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(server.iniValue() + QStringLiteral("vortan.fdb"), &error),
             qPrintable(error));

    // The whole program, started and left alone.
    TestFolder home;
    QVERIFY(IniFile::inFolder(home.path(), QStringLiteral("VORTAN.INI"))
                .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue()));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORTAN_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORTAN_WORKSTATION_IP"), QStringLiteral("127.0.0.9"));
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan"), {});
    QVERIFY(program.waitForStarted());

    TestFolder observerHome;
    QVERIFY(IniFile::inFolder(observerHome.path(), QStringLiteral("VORTAN.INI"))
                .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue()));
    FakeStoreUi ui;
    DataStore observer(&ui);
    QCOMPARE(observer.Open(), DataStore::OpenResult::Opened);
    // The program's own transactions (the server's background work is none of its business).
    const auto programsTransactions = [&observer, &program](const QString &condition) {
        store::ReadTransaction read(observer.database());
        QSqlQuery query(observer.database());
        query.prepare(QStringLiteral("select count(*) from MON$TRANSACTIONS T join MON$ATTACHMENTS A "
                                     "on A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID where A.MON$REMOTE_PID = ? and ")
                      + condition);
        query.addBindValue(program.processId());
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    };
    const auto programAttached = [&observer, &program] {
        store::ReadTransaction read(observer.database());
        QSqlQuery query(observer.database());
        query.prepare(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = ?"));
        query.addBindValue(program.processId());
        return query.exec() && query.next() && query.value(0).toInt() > 0;
    };
    // Started once its workstation is registered.
    QElapsedTimer waited;
    waited.start();
    const auto registered = [&observer] {
        store::ReadTransaction read(observer.database());
        QSqlQuery query(observer.database());
        return query.exec(QStringLiteral("select count(*) from system where IP = '127.0.0.9'")) && query.next()
               && query.value(0).toInt() == 1;
    };
    while (!registered() && waited.elapsed() < 30000)
        QTest::qSleep(100);
    QVERIFY2(registered(), program.readAllStandardError().constData());
    QTest::qSleep(6000); // left alone a while

    QVERIFY(programAttached());
    QCOMPARE(programsTransactions(QStringLiteral("T.MON$ISOLATION_MODE = 1")), 0); // no snapshot
    QCOMPARE(programsTransactions(QStringLiteral("T.MON$TIMESTAMP < DATEADD(-5 SECOND TO CURRENT_TIMESTAMP)")), 0);
    program.kill();
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TstServerStore)
#include "tst_serverstore.moc"
