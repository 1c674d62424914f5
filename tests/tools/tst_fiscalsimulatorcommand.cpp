#include "billing/fiscal/fiscalprinter.h"
#include "billing/fiscal/receipt.h"
#include "billing/fiscal/thermalprinter.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace vortan;
using namespace vortan::billing;

// The simulator a practice runs to try receipts without a printer.
class TstFiscalSimulatorCommand : public QObject
{
    Q_OBJECT
private slots:
    void servesAReceiptUntilStopped();
};

void TstFiscalSimulatorCommand::servesAReceiptUntilStopped()
{
    QProcess admin;
    admin.start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-admin"),
                {QStringLiteral("fiscal-simulator")});
    QVERIFY(admin.waitForStarted());
    QString device;
    QByteArray shown;
    for (int i = 0; i < 50 && device.isEmpty(); ++i) {
        admin.waitForReadyRead(100);
        shown += admin.readAllStandardOutput();
        for (const QByteArray &line : shown.split('\n'))
            if (line.startsWith("/dev/"))
                device = QString::fromUtf8(line.trimmed());
    }
    QVERIFY2(!device.isEmpty(), shown.constData());

    ThermalPrinter printer;
    printer.setTimeout(2000);
    QString error;
    QVERIFY2(printer.open(device, 9600, &error), qPrintable(error));
    QSignalSpy replies(&printer, &FiscalPrinter::replied);
    ReceiptLine line;
    line.number = 1;
    line.name = QStringLiteral("Przegląd");
    line.rateLetter = QStringLiteral("A");
    line.price = Money::fromDouble(80);
    line.quantity = Money::fromDouble(1);
    line.value = ReceiptAmounts::valueOf(line.price, line.quantity);
    printer.beginReceipt();
    printer.sendLine(line);
    printer.endReceipt(QStringLiteral("CD4"), line.value, line.value);
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 3, 5000);
    for (const QList<QVariant> &reply : replies)
        QCOMPARE(reply.first().value<FiscalReply>().code, 0);
    printer.close();

    ::kill(pid_t(admin.processId()), SIGTERM);
    QVERIFY(admin.waitForFinished(5000));
    QCOMPARE(admin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(admin.exitCode(), 0);
    const QString rest = QString::fromUtf8(admin.readAllStandardOutput());
    QVERIFY2(rest.contains(QStringLiteral("Paragon: 1 poz., razem 80.00, wpłata 80.00, kasa CD4")), qPrintable(rest));
    QVERIFY(rest.contains(QStringLiteral("Symulator zakończył pracę.")));
}

QTEST_GUILESS_MAIN(TstFiscalSimulatorCommand)
#include "tst_fiscalsimulatorcommand.moc"
