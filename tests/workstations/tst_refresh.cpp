/*
 * Tests how workstations tell each other to re-read data. RefreshListener takes framed messages
 * over TCP, answers each complete frame with a fixed 16-byte reply and emits the prefix it
 * carried. Refresher re-reads the DataStore datasets whose names start with a prefix, either at
 * once or by queueing prefixes until its timer ends a period. Workstations keeps this
 * workstation's address in the system table, and RefreshSender notifies the others. The last case
 * joins all of these across two DataStores on one server database.
 */
#include "fakestoreui.h"
#include "firebirdserver.h"
#include "testfolder.h"

#include "app/workstations/refresher.h"
#include "app/workstations/refreshlistener.h"
#include "app/workstations/refreshmessage.h"
#include "app/workstations/refreshsender.h"
#include "app/workstations/workstationaddresses.h"
#include "app/workstations/workstations.h"
#include "core/applog.h"
#include "core/workstationsettings.h"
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
    // Collects the name of each dataset that emits refreshed while the action runs; sorting makes
    // the result independent of refresh order.
    QStringList names;
    QList<QMetaObject::Connection> connections;
    for (store::Dataset *dataset : td.datasets())
        connections << QObject::connect(dataset, &store::Dataset::refreshed, [&names, dataset] { names << dataset->name(); });
    action();
    // Disconnecting matters because the lambdas capture the local list by reference and would
    // write into a dead stack frame on a later refresh.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    names.sort();
    return names;
}

// The expected result for a prefix: only datasets that are open, in sorted order so it matches
// refreshedDuring.
QStringList openDatasetsStartingWith(DataStore &td, const QString &prefix)
{
    QStringList names;
    for (store::Dataset *dataset : td.datasetsStartingWith(prefix))
        if (dataset->isOpen())
            names << dataset->name();
    names.sort();
    return names;
}

// Reads the registered workstation addresses in IP order; trimming keeps comparisons independent
// of trailing spaces in the stored value.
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
    // True once the listener has closed the connection; false if it is still open after ms
    // milliseconds.
    bool closedWithin(int ms)
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
};

} // namespace

// Needed so QFETCH and addColumn can carry QList<NetworkInterfaceView> in the address-rule data
// table.
Q_DECLARE_METATYPE(NetworkInterfaceView)

class TstRefresh : public QObject
{
    Q_OBJECT
private slots:
    void listenerAnswersAndReportsTheMessage();
    void listenerIgnoresWhatIsNotAPlainPrefix();
    void listenerDropsBadLengths();
    void listenerDropsSilentConnections();
    void whenFullTheOldestOwingConnectionMakesRoom();
    void idleConnectionsDoNotShutOutRealMessages();
    void localRefreshMatchesPrefixesWithoutCase_data();
    void localRefreshMatchesPrefixesWithoutCase();
    void localRefreshMarksTheStatusPanel();
    void messagesOfOnePeriodAreAllApplied();
    void workstationAddressRule_data();
    void workstationAddressRule();
    void unreadableRegisterIsLogged();
    void twoWorkstationsOnOneServer();
};

// The frame arrives in two writes split inside a length field ("0004RECE00" then "08PACJENCI",
// together "0004RECE0008PACJENCI"), so the listener must buffer partial input; it answers "OK"
// padded to 16 bytes, emits only the prefix, then closes.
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

// A complete frame whose prefix holds quotes and spaces still gets the normal reply, but no
// messageReceived is emitted, so the text never reaches a refresh.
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

// A length field that is not a number gets no reply at all: the connection is simply closed.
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
    // headerMs is the time a connection may stay without sending anything; once a frame has
    // started, messageMs applies instead.
    RefreshListener listener({.headerMs = 200, .messageMs = 1000, .maxConnections = 32});
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    Client silent(listener.port());
    Client halfway(listener.port());
    // The four bytes are a length header with no body, so this connection has started a message.
    halfway.send("0009"); // starts a message and never finishes it
    QTRY_COMPARE(listener.openConnections(), 2);
    // The silent one goes after about 200 ms while the one that began a message keeps its longer
    // allowance of 1000 ms.
    QVERIFY(silent.closedWithin(2000));
    QCOMPARE(halfway.socket.state(), QAbstractSocket::ConnectedState); // it has started: more time
    QVERIFY(halfway.closedWithin(2000));
    QTRY_COMPARE(listener.openConnections(), 0);
}

void TstRefresh::whenFullTheOldestOwingConnectionMakesRoom()
{
    // Timeouts of a minute keep idle connections alive for the whole case, so only the connection
    // limit of 4 can close one.
    RefreshListener listener({.headerMs = 60000, .messageMs = 60000, .maxConnections = 4});
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<Client>(listener.port()));
        // Waiting for each count before opening the next fixes the age order, so front() is surely
        // the oldest.
        QTRY_COMPARE(listener.openConnections(), i + 1); // in this order
    }
    QSignalSpy received(&listener, &RefreshListener::messageReceived);
    Client real(listener.port());
    // Lengths may be space-padded: a sender of length 0 and a 7-character prefix.
    real.send("   0   7TERMINY");
    // The fifth connection finds the limit reached; the oldest one that still owes a message is
    // closed to make room, and the three newer idle ones stay connected.
    QVERIFY(idle.front()->closedWithin(2000));
    QVERIFY(QTest::qWaitFor([&] { return real.socket.bytesAvailable() >= 16; }, 2000));
    QCOMPARE(real.socket.readAll(), RefreshMessage::Reply);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("TERMINY"));
    for (size_t i = 1; i < idle.size(); ++i)
        QCOMPARE(idle[i]->socket.state(), QAbstractSocket::ConnectedState);
}

// Checks that a stream of idle connections, cut off after 150 ms and reopened at once, cannot
// starve genuine senders.
void TstRefresh::idleConnectionsDoNotShutOutRealMessages()
{
    // Eight idle connections held open, a new idle one every 20 ms, and real messages in between.
    RefreshListener listener({.headerMs = 150, .messageMs = 1000, .maxConnections = 32});
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const auto openIdle = [&] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, listener.port());
        held.push_back(std::move(socket));
    };
    for (int i = 0; i < 8; ++i)
        openIdle();
    QTimer flood;
    flood.setInterval(20);
    connect(&flood, &QTimer::timeout, this, [&] {
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                   held.end());
        // Keeps at least eight idle sockets alive and adds one more each tick, so the listener
        // always has fresh idle work.
        while (held.size() < 8)
            openIdle(); // the ones the listener dropped come back at once
        openIdle();
    });
    flood.start();

    const int total = 40;
    int answered = 0;
    QElapsedTimer clock;
    clock.start();
    // The 20 s cap bounds the case even if many messages time out at 1000 ms each.
    for (int i = 0; i < total && clock.elapsed() < 20000; ++i) {
        QTcpSocket real;
        real.connectToHost(QHostAddress::LocalHost, listener.port());
        real.write(RefreshMessage::encode(QStringLiteral("recepcja"), QStringLiteral("TERMINY")));
        if (QTest::qWaitFor([&] { return real.bytesAvailable() >= 16; }, 1000) && real.readAll() == RefreshMessage::Reply)
            ++answered;
        QTest::qWait(20);
    }
    flood.stop();
    // At least 95 percent must be answered: 38 of 40 passes, 37 fails.
    QVERIFY2(answered * 100 >= total * 95, qPrintable(QStringLiteral("%1 of %2 answered").arg(answered).arg(total)));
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
    // Both lists get a statement before Open so they open too and a prefix like "pac" matches more
    // than one dataset.
    for (const char *list : {"PacjenciQ", "Pacjenci2Q"}) // the register gives its lists their statement
        td.dataset(QString::fromLatin1(list))->setSql(QStringLiteral("select ID from PACJENCI"));
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    Refresher refresher(&td, nullptr, nullptr, nullptr);
    const QStringList expected = openDatasetsStartingWith(td, prefix);
    // Remote messages and a local refresh must re-read exactly the same datasets, matched
    // case-insensitively by prefix.
    QCOMPARE(refreshedDuring(td, [&] { refresher.refreshFromMessages({prefix}); }), expected);
    QCOMPARE(refreshedDuring(td, [&] { refresher.refreshLocally(prefix); }), expected);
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
    refresher.refreshLocally(QStringLiteral("Terminy")); // a table dataset
    refresher.refreshLocally(QStringLiteral("FAKTURYQ")); // a query dataset
    // The status panel shows "*" while a table dataset re-reads and "**" for a query dataset, each
    // cleared with an empty text afterwards.
    QCOMPARE(marks, (QStringList{"*", "", "**", ""}));

    QList<bool> caption;
    connect(&refresher, &Refresher::remoteRefreshRunning, this, [&caption](bool on) { caption << on; });
    marks.clear();
    // A remote refresh shows the prefix itself instead of stars and brackets the work with
    // remoteRefreshRunning true then false.
    refresher.refreshFromMessages({QStringLiteral("TERMINY")});
    QCOMPARE(marks, (QStringList{"TERMINY", ""}));
    QCOMPARE(caption, (QList<bool>{true, false}));
}

void TstRefresh::messagesOfOnePeriodAreAllApplied()
{
    TestDatabase folder;
    FakeStoreUi ui;
    DataStore td(&ui);
    QCOMPARE(td.Open(), DataStore::OpenResult::Opened);
    QTimer refTimer;
    refTimer.setInterval(500);
    refTimer.setSingleShot(true);
    // The timer is only started by the refresher; the case fires its timeout by hand so the period
    // ends deterministically.
    Refresher refresher(&td, nullptr, nullptr, &refTimer);
    QStringList panel;
    connect(&refresher, &Refresher::statusText, this, [&panel](const QString &text) { panel << text; });
    QStringList order;
    for (store::Dataset *dataset : td.datasets())
        connect(dataset, &store::Dataset::refreshed, this, [&order, dataset] { order << dataset->name(); });

    refresher.queueRemoteRefresh(QStringLiteral("TERMINY"));
    QVERIFY(refTimer.isActive());
    refresher.queueRemoteRefresh(QStringLiteral("FAKTURY"));
    // Duplicates are detected without case and the first spelling is kept, so the list stays
    // TERMINY, FAKTURY.
    refresher.queueRemoteRefresh(QStringLiteral("terminy")); // named again: still once
    QCOMPARE(refresher.pendingPrefixes(), (QStringList{"TERMINY", "FAKTURY"}));
    QVERIFY(order.isEmpty()); // never inside the receipt
    // Emitting timeout directly ends the period; every queued prefix is applied in the order it
    // was queued and the queue empties.
    QVERIFY(QMetaObject::invokeMethod(&refTimer, "timeout")); // the period ends
    QVERIFY(!refTimer.isActive());
    QCOMPARE(order, openDatasetsStartingWith(td, "TERMINY") + openDatasetsStartingWith(td, "FAKTURY"));
    QVERIFY(order.contains(QStringLiteral("FakturyQ")) && order.contains(QStringLiteral("Terminy")));
    // One panel text per prefix while it is applied, then one empty text when the period ends.
    QCOMPARE(panel, (QStringList{"TERMINY", "FAKTURY", ""}));
    QVERIFY(refresher.pendingPrefixes().isEmpty());

    // A flood of distinct prefixes re-reads everything once.
    for (int i = 0; i <= Refresher::MaxPendingPrefixes; ++i)
        refresher.queueRemoteRefresh(QStringLiteral("X%1").arg(i));
    // One prefix over MaxPendingPrefixes collapses the queue to a single empty prefix, which
    // matches every open dataset, so everything re-reads once.
    QCOMPARE(refresher.pendingPrefixes(), QStringList{QString()});
}

void TstRefresh::workstationAddressRule_data()
{
    QTest::addColumn<QString>("serverSees");
    QTest::addColumn<QList<NetworkInterfaceView>>("interfaces");
    QTest::addColumn<QString>("address");

    // Builds an up interface view with the given addresses; loopback marks the interface itself as
    // loopback.
    const auto up = [](std::initializer_list<const char *> addresses, bool loopback = false) {
        NetworkInterfaceView view{true, loopback, {}};
        for (const char *address : addresses)
            view.addresses << QHostAddress(QString::fromLatin1(address));
        return view;
    };
    const NetworkInterfaceView lo = up({"127.0.0.1", "::1"}, true);
    NetworkInterfaceView down = up({"10.0.0.9"});
    down.up = false;
    using L = QList<NetworkInterfaceView>;
    QTest::newRow("loopback only") << "" << L{lo} << "127.0.0.1";
    QTest::newRow("one interface") << "" << L{lo, up({"fe80::1", "192.168.1.20"})} << "192.168.1.20";
    QTest::newRow("several: first up, not loopback")
        << "" << L{lo, down, up({"::2"}), up({"192.168.1.20"}), up({"10.1.1.1"})} << "192.168.1.20";
    QTest::newRow("host name's 127.0.1.1 is never taken") << "" << L{up({"127.0.1.1"}), up({"10.1.1.1"})} << "10.1.1.1";
    // A usable address seen by the server wins over local interfaces; a port suffix after the
    // slash is dropped.
    QTest::newRow("server attachment given") << "192.168.1.33/50412" << L{lo, up({"10.1.1.1"})} << "192.168.1.33";
    QTest::newRow("server attachment without port") << "192.168.1.33" << L{lo} << "192.168.1.33";
    QTest::newRow("server attachment IPv4-mapped") << "::ffff:192.168.1.34/3050" << L{lo} << "192.168.1.34";
    // A loopback address seen by the server falls back to the interface rule, as does text that is
    // not an address at all.
    QTest::newRow("server attachment loopback") << "127.0.0.1/50412" << L{lo, up({"10.1.1.1"})} << "10.1.1.1";
    QTest::newRow("server attachment IPv6 loopback") << "::1/50412" << L{lo, up({"10.1.1.1"})} << "10.1.1.1";
    QTest::newRow("server attachment not an address") << "<unknown>" << L{lo, up({"10.1.1.1"})} << "10.1.1.1";
}

void TstRefresh::workstationAddressRule()
{
    QFETCH(QString, serverSees);
    QFETCH(QList<NetworkInterfaceView>, interfaces);
    QTEST(workstationAddress(serverSees, interfaces), "address");
}

void TstRefresh::unreadableRegisterIsLogged()
{
    TestFolder folder;
    FakeStoreUi ui;
    // With the store never opened, reading the system table fails; the log then holds exactly one
    // line naming the last configured address, 10.1.1.2.
    DataStore td(&ui); // never opened
    Workstations workstations(&td, {{QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.2")}});
    Refresher refresher(&td, &workstations, nullptr, nullptr);
    refresher.refreshLocally(QStringLiteral("TERMINY"));
    QFile log(AppLog::fileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The comparison covers the whole log file, so any other line written during this case would
    // fail it.
    QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("Błąd otwarcia tabeli System - odczytany IP: 10.1.1.2\n"));
}

void TstRefresh::twoWorkstationsOnOneServer()
{
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    TestFolder folder;
    QVERIFY(WorkstationSettings::setText(Setting::SqlDatabase, server.iniValue()));

    // Reception at 127.0.0.2, surgery at 127.0.0.3, both on one port as on a real network.
    FakeStoreUi ui;
    // Two DataStores on one server database play the two workstations; each keeps its own
    // connection.
    DataStore reception(&ui), surgery(&ui);
    QCOMPARE(reception.Open(), DataStore::OpenResult::Opened);
    QCOMPARE(surgery.Open(), DataStore::OpenResult::Opened);
    RefreshListener receptionListener, surgeryListener;
    QVERIFY(receptionListener.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    const quint16 port = receptionListener.port();
    // Distinct loopback addresses let both listeners share one port, as workstations on different
    // machines would.
    QVERIFY(surgeryListener.listen(QHostAddress(QStringLiteral("127.0.0.3")), port));

    // Both connect through localhost: the server sees a loopback address, which the rule passes over.
    const QString seen = Workstations::serverSeenAddress(&reception);
    QVERIFY2(QHostAddress(ipv4Of(seen)).isLoopback(), qPrintable(seen));
    // Because the seen address is loopback, detecting with it must give the same addresses as
    // detecting without it.
    QCOMPARE(WorkstationAddresses::detect(seen).all, WorkstationAddresses::detect().all);

    Workstations receptionDesk(&reception, {{QStringLiteral("127.0.0.2")}});
    Workstations surgeryDesk(&surgery, {{QStringLiteral("127.0.0.3")}});
    // Each registration adds the workstation's own address as a row of the system table, visible
    // from either connection.
    receptionDesk.registerThis();
    surgeryDesk.registerThis();
    QCOMPARE(systemRows(surgery), (QStringList{"127.0.0.2", "127.0.0.3"}));

    RefreshSender receptionSender(QStringLiteral("recepcja"), port);
    QTimer surgeryTimer;
    surgeryTimer.setInterval(500);
    surgeryTimer.setSingleShot(true);
    Refresher receptionRefresher(&reception, &receptionDesk, &receptionSender, nullptr);
    Refresher surgeryRefresher(&surgery, &surgeryDesk, nullptr, &surgeryTimer);
    // The surgery queues received prefixes; its single-shot 500 ms timer then applies them, well
    // within the 2000 ms wait below.
    connect(&surgeryListener, &RefreshListener::messageReceived, &surgeryRefresher, &Refresher::queueRemoteRefresh);

    QSqlQueryModel *surgeryBook = surgery.dataset(QStringLiteral("Terminy"))->model();
    QCOMPARE(surgeryBook->rowCount(), 0);
    QSqlQuery book(reception.database());
    QVERIFY(book.exec(QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) "
                                     "values (1, 1, 1, current_date, '10:00', 'Kowalska Anna')")));
    QSignalSpy delivered(&receptionSender, &RefreshSender::delivered);
    // A local refresh at reception re-reads its own datasets and also sends the prefix to the
    // other registered workstation.
    receptionRefresher.refreshLocally(QStringLiteral("TERMINY"));
    QTRY_COMPARE_WITH_TIMEOUT(surgeryBook->rowCount(), 1, 2000); // no one touched the surgery's screen
    // Exactly one delivery: reception does not send to its own registered address.
    QCOMPARE(delivered.count(), 1);

    // Closing the store removes this workstation's own row from the system table.
    reception.Close();
    QCOMPARE(systemRows(surgery), QStringList{QStringLiteral("127.0.0.3")});

    // A stale row of a workstation that crashed, cleared from the connected-users window.
    QVERIFY(QSqlQuery(surgery.database()).exec(QStringLiteral("insert into system (IP) values ('10.9.9.9')")));
    // clearOthers deletes every row except this workstation's own address, including the stale one
    // just inserted.
    QVERIFY(surgeryDesk.clearOthers());
    QCOMPARE(systemRows(surgery), QStringList{QStringLiteral("127.0.0.3")});
}

QTEST_MAIN(TstRefresh)
#include "tst_refresh.moc"
