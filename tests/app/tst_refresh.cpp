#include "fakestoreui.h"
#include "firebirdserver.h"
#include "testfolder.h"

#include "app/refresher.h"
#include "app/refreshlistener.h"
#include "app/refreshmessage.h"
#include "app/refreshsender.h"
#include "app/workstations.h"
#include "core/applog.h"
#include "core/workstationsettings.h"
#include "patients/sharedpatientlists.h"
#include "store/databasecreator.h"
#include "store/datastore.h"

#include <QFile>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

using namespace vortan;
using namespace vortan::app;
using namespace vortan::test;
using store::DataStore;

namespace {

// Names of the datasets that re-read while the action runs.
QStringList refreshedDuring(DataStore &td, const std::function<void()> &action)
{
    QStringList names;
    QList<QMetaObject::Connection> connections;
    for (store::Dataset *dataset : td.datasets())
        connections << QObject::connect(dataset, &store::Dataset::refreshed, [&names, dataset] { names << dataset->name(); });
    action();
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    names.sort();
    return names;
}

QStringList openDatasetsStartingWith(DataStore &td, const QString &prefix)
{
    QStringList names;
    for (store::Dataset *dataset : td.datasetsStartingWith(prefix))
        if (dataset->isOpen())
            names << dataset->name();
    names.sort();
    return names;
}

QStringList systemRows(DataStore &td)
{
    QSqlQuery rows(td.database());
    rows.exec(QStringLiteral("select IP from system order by IP"));
    QStringList list;
    while (rows.next())
        list << rows.value(0).toString().trimmed();
    return list;
}

// A client that connects to the listener and sends whatever a case wants.
struct Client
{
    QTcpSocket socket;
    explicit Client(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(2000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    bool closedWithin(int ms)
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
};

} // namespace

class TstRefresh : public QObject
{
    Q_OBJECT
private slots:
    void listenerAnswersAndReportsTheMessage();
    void listenerIgnoresWhatIsNotAPlainPrefix();
    void listenerDropsBadLengths();
    void listenerDropsSilentConnections();
    void listenerServesABoundedNumberAtOnce();
    void localRefreshMatchesPrefixesWithoutCase_data();
    void localRefreshMatchesPrefixesWithoutCase();
    void localRefreshMarksTheStatusPanel();
    void onlyTheLastOfTwoQuickMessagesIsUsed();
    void unreadableRegisterIsLogged();
    void twoWorkstationsOnOneServer();
};

void TstRefresh::listenerAnswersAndReportsTheMessage()
{
    RefreshListener listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QSignalSpy received(&listener, &RefreshListener::messageReceived);
    Client client(listener.port());
    client.send("0004RECE00");
    QTest::qWait(50);
    client.send("08PACJENCI");
    QVERIFY(QTest::qWaitFor([&] { return client.socket.bytesAvailable() >= 16; }, 2000));
    QCOMPARE(client.socket.readAll(), QByteArray("OK              "));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("PACJENCI"));
    QVERIFY(client.closedWithin(2000));
}

void TstRefresh::listenerIgnoresWhatIsNotAPlainPrefix()
{
    RefreshListener listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QSignalSpy received(&listener, &RefreshListener::messageReceived);
    Client client(listener.port());
    client.send(RefreshMessage::encode(QStringLiteral("x"), QStringLiteral("PAC' or 1=1")));
    QVERIFY(QTest::qWaitFor([&] { return client.socket.bytesAvailable() >= 16; }, 2000));
    QCOMPARE(client.socket.readAll(), RefreshMessage::Reply);
    QTest::qWait(100);
    QCOMPARE(received.count(), 0);
}

void TstRefresh::listenerDropsBadLengths()
{
    RefreshListener listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QSignalSpy received(&listener, &RefreshListener::messageReceived);
    Client client(listener.port());
    client.send("12x4whatever");
    QVERIFY(client.closedWithin(2000));
    QCOMPARE(client.socket.readAll(), QByteArray());
    QCOMPARE(received.count(), 0);
}

void TstRefresh::listenerDropsSilentConnections()
{
    RefreshListener listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    Client silent(listener.port());
    Client halfway(listener.port());
    halfway.send("0009"); // promises a sender and never sends it
    QTRY_COMPARE(listener.openConnections(), 2);
    QVERIFY(silent.closedWithin(RefreshListener::ConnectionTimeoutMs + 2000));
    QVERIFY(halfway.closedWithin(1000));
    QTRY_COMPARE(listener.openConnections(), 0);
}

void TstRefresh::listenerServesABoundedNumberAtOnce()
{
    RefreshListener listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < RefreshListener::MaxConnections; ++i)
        idle.push_back(std::make_unique<Client>(listener.port()));
    QTRY_COMPARE(listener.openConnections(), RefreshListener::MaxConnections);
    Client extra(listener.port());
    QVERIFY(extra.closedWithin(2000)); // turned away at once, not queued
    QCOMPARE(listener.openConnections(), RefreshListener::MaxConnections);

    // Once the idle ones time out the listener serves again.
    QTRY_COMPARE_WITH_TIMEOUT(listener.openConnections(), 0, RefreshListener::ConnectionTimeoutMs + 3000);
    QSignalSpy received(&listener, &RefreshListener::messageReceived);
    Client late(listener.port());
    late.send("00000007TERMINY");
    QTRY_COMPARE(received.count(), 1);
}

void TstRefresh::localRefreshMatchesPrefixesWithoutCase_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("pac") << "pac";
    QTest::newRow("PACJENCI") << "PACJENCI";
    QTest::newRow("terminy") << "terminy";
    QTest::newRow("empty: every open dataset") << "";
    QTest::newRow("nothing matches") << "NIEMA";
}

void TstRefresh::localRefreshMatchesPrefixesWithoutCase()
{
    QFETCH(QString, prefix);
    TestDatabase folder;
    FakeStoreUi ui;
    DataStore td(&ui);
    patients::setUpSharedPatientLists(&td);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    Refresher refresher(&td, nullptr, nullptr, nullptr);
    const QStringList expected = openDatasetsStartingWith(td, prefix);
    QCOMPARE(refreshedDuring(td, [&] { refresher.TRefresh2(prefix); }), expected);
    QCOMPARE(refreshedDuring(td, [&] { refresher.TRefresh(prefix); }), expected);
    if (prefix == QLatin1String("pac"))
        QVERIFY(expected.contains(QStringLiteral("PacjenciQ")));
    if (prefix.isEmpty())
        QVERIFY(expected.size() > 5);
}

void TstRefresh::localRefreshMarksTheStatusPanel()
{
    TestDatabase folder;
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    Workstations workstations(&td, {{QStringLiteral("127.0.0.1")}});
    Refresher refresher(&td, &workstations, nullptr, nullptr);
    QStringList marks;
    connect(&refresher, &Refresher::statusText, this, [&marks](const QString &text) { marks << text; });
    refresher.TRefresh(QStringLiteral("Terminy")); // a table dataset
    refresher.TRefresh(QStringLiteral("FAKTURYQ")); // a query dataset
    QCOMPARE(marks, (QStringList{"*", "", "**", ""}));

    QList<bool> caption;
    connect(&refresher, &Refresher::remoteRefreshRunning, this, [&caption](bool on) { caption << on; });
    marks.clear();
    refresher.TRefresh2(QStringLiteral("TERMINY"));
    QCOMPARE(marks, (QStringList{"TERMINY", ""}));
    QCOMPARE(caption, (QList<bool>{true, false}));
}

void TstRefresh::onlyTheLastOfTwoQuickMessagesIsUsed()
{
    TestDatabase folder;
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QTimer refTimer;
    refTimer.setInterval(500);
    refTimer.setSingleShot(true);
    Refresher refresher(&td, nullptr, nullptr, &refTimer);
    const QStringList refreshed = refreshedDuring(td, [&] {
        refresher.MsgServMSG(QStringLiteral("TERMINY"));
        QTest::qWait(100);
        refresher.MsgServMSG(QStringLiteral("FAKTURY"));
        QTest::qWait(800);
    });
    QCOMPARE(refreshed, QStringList{QStringLiteral("FakturyQ")});
}

void TstRefresh::unreadableRegisterIsLogged()
{
    TestFolder folder;
    FakeStoreUi ui;
    DataStore td(&ui); // never opened
    Workstations workstations(&td, {{QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.2")}});
    Refresher refresher(&td, &workstations, nullptr, nullptr);
    refresher.TRefresh(QStringLiteral("TERMINY"));
    QFile log(AppLog::fileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("Błąd otwarcia tabeli System - odczytany IP: 10.1.1.2\n"));
}

void TstRefresh::twoWorkstationsOnOneServer()
{
    QString why;
    QVERIFY2(FirebirdServer::ensureRunning(&why), qPrintable(why));
    ServerFolder server;
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(server.iniValue() + QStringLiteral("vortan.fdb"), &error),
             qPrintable(error));
    TestFolder folder;
    QVERIFY(WorkstationSettings::setText(Setting::SqlDatabase, server.iniValue()));

    // Reception at 127.0.0.2, surgery at 127.0.0.3, both on one port as on a real network.
    FakeStoreUi ui;
    DataStore reception(&ui), surgery(&ui);
    QCOMPARE(reception.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(surgery.Open(), DataStore::OpenResult::Opened);
    RefreshListener receptionListener, surgeryListener;
    QVERIFY(receptionListener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    const quint16 port = receptionListener.port();
    QVERIFY(surgeryListener.listen(QHostAddress(QStringLiteral("127.0.0.3")), port));

    Workstations receptionDesk(&reception, {{QStringLiteral("127.0.0.2")}});
    Workstations surgeryDesk(&surgery, {{QStringLiteral("127.0.0.3")}});
    receptionDesk.registerThis();
    surgeryDesk.registerThis();
    QCOMPARE(systemRows(surgery), (QStringList{"127.0.0.2", "127.0.0.3"}));

    RefreshSender receptionSender(QStringLiteral("recepcja"), port);
    QTimer surgeryTimer;
    surgeryTimer.setInterval(500);
    surgeryTimer.setSingleShot(true);
    Refresher receptionRefresher(&reception, &receptionDesk, &receptionSender, nullptr);
    Refresher surgeryRefresher(&surgery, &surgeryDesk, nullptr, &surgeryTimer);
    connect(&surgeryListener, &RefreshListener::messageReceived, &surgeryRefresher, &Refresher::MsgServMSG);

    QSqlQueryModel *surgeryBook = surgery.dataset(QStringLiteral("Terminy"))->model();
    QCOMPARE(surgeryBook->rowCount(), 0);
    QSqlQuery book(reception.database());
    QVERIFY(book.exec(QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) "
                                     "values (1, 1, 1, current_date, '10:00', 'Kowalska Anna')")));
    QSignalSpy delivered(&receptionSender, &RefreshSender::delivered);
    receptionRefresher.TRefresh(QStringLiteral("TERMINY"));
    QTRY_COMPARE_WITH_TIMEOUT(surgeryBook->rowCount(), 1, 2000); // no one touched the surgery's screen
    QCOMPARE(delivered.count(), 1);

    reception.Close();
    QCOMPARE(systemRows(surgery), QStringList{QStringLiteral("127.0.0.3")});

    // A stale row of a workstation that crashed, cleared from the connected-users window.
    QVERIFY(QSqlQuery(surgery.database()).exec(QStringLiteral("insert into system (IP) values ('10.9.9.9')")));
    QVERIFY(surgeryDesk.clearOthers());
    QCOMPARE(systemRows(surgery), QStringList{QStringLiteral("127.0.0.3")});
}

QTEST_MAIN(TstRefresh)
#include "tst_refresh.moc"
