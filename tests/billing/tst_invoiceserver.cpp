#include "fakestoreui.h"
#include "firebirdserver.h"
#include "testfolder.h"

#include "core/inifile.h"
#include "store/datastore.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;

// Two workstations issuing invoices at once through the Firebird server.
class TstInvoiceServer : public QObject
{
    Q_OBJECT
private slots:
    void twoWorkstationsNeverShareIdOrNumber();
};

void TstInvoiceServer::twoWorkstationsNeverShareIdOrNumber()
{
    QString why;
    QVERIFY2(FirebirdServer::ensureRunning(&why), qPrintable(why));
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));

    constexpr int each = 50;
    std::vector<std::unique_ptr<TestFolder>> homes;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < 2; ++i) {
        homes.push_back(std::make_unique<TestFolder>());
        processes.push_back(std::make_unique<QProcess>());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTAN_HOME"), homes.back()->path());
        processes.back()->setProcessEnvironment(env);
        processes.back()->start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-invoice-worker"),
                                {server.iniValue(), QString::number(each)});
    }
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(180000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }

    TestFolder folder;
    IniFile::inFolder(folder.path(), QStringLiteral("VORTAN.INI"))
        .setValue(QStringLiteral("SQL"), QStringLiteral("Database"), server.iniValue());
    FakeStoreUi ui;
    store::DataStore reader(&ui);
    QVERIFY(reader.Open() == store::DataStore::OpenResult::Opened);
    QSqlQuery query(reader.database());
    QVERIFY(query.exec(QStringLiteral("select ID, CODENUMBER, NRFAKTURY from FAKTURY")));
    QSet<int> ids;
    QSet<QString> codes, numbers;
    while (query.next()) {
        ids << query.value(0).toInt();
        codes << query.value(1).toString();
        numbers << query.value(2).toString();
    }
    QCOMPARE(ids.size(), 2 * each);
    QCOMPARE(codes.size(), 2 * each);
    QCOMPARE(numbers.size(), 2 * each);
}

QTEST_GUILESS_MAIN(TstInvoiceServer)
#include "tst_invoiceserver.moc"
