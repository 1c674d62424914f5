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

namespace {

// Several workstations at once, each a worker process with its own program folder, adding rows
// (or saving patient cards) through the server. Empty when every one of them succeeded.
QString runWorkstations(const ServerDatabase &server, int count, int rowsEach, const QString &mode = QString())
{
    std::vector<std::unique_ptr<TestFolder>> homes;
    std::vector<std::unique_ptr<QProcess>> processes;
    const QString worker = qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-insert-worker");
    for (int i = 0; i < count; ++i) {
        homes.push_back(std::make_unique<TestFolder>());
        processes.push_back(std::make_unique<QProcess>());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTAN_HOME"), homes.back()->path());
        processes.back()->setProcessEnvironment(env);
        QStringList arguments{server.iniValue(), QString::number(rowsEach), QString::number(i + 1)};
        if (!mode.isEmpty())
            arguments << mode;
        processes.back()->start(worker, arguments);
    }
    QString failures;
    for (const auto &process : processes) {
        if (!process->waitForFinished(120000)) {
            process->kill();
            process->waitForFinished();
            failures += QStringLiteral("a workstation did not finish\n");
        } else if (process->exitCode() != 0) {
            failures += QString::fromUtf8(process->readAllStandardError());
        }
    }
    return failures;
}

// A workstation of the test itself on the server database, in a program folder of its own.
struct Reader
{
    explicit Reader(const ServerDatabase &server)
    {
        IniFile::inFolder(folder.path(), QStringLiteral("VORTAN.INI"))
            .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue());
        opened = store.Open() == DataStore::OpenResult::Opened;
    }
    TestFolder folder;
    FakeStoreUi ui;
    DataStore store{&ui};
    bool opened = false;
};

} // namespace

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
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));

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
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));

    constexpr int rowsEach = 150;
    const QString failures = runWorkstations(server, 2, rowsEach);
    QVERIFY2(failures.isEmpty(), qPrintable(failures));

    Reader reader(server);
    QVERIFY(reader.opened);
    DataStore &td = reader.store;
    store::ReadTransaction read(td.database());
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
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));

    constexpr int workstations = 8;
    constexpr int cardsEach = 40;
    const QString failures = runWorkstations(server, workstations, cardsEach, QStringLiteral("card"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures));

    Reader reader(server);
    QVERIFY(reader.opened);
    DataStore &td = reader.store;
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
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));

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

    Reader reading(server);
    QVERIFY(reading.opened);
    DataStore &observer = reading.store;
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
