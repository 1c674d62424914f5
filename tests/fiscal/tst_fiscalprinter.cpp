#include "openstore.h"
#include "sqltest.h"

#include "billing/fiscal/receiptjob.h"
#include "billing/fiscal/serialports.h"
#include "billing/fiscal/thermalprinter.h"
#include "billing/fiscal/thermalprotocol.h"
#include "billing/fiscalsim/printersimulator.h"
#include "billing/invoicerepository.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;


namespace {

constexpr int ShortTimeoutMs = 300;

// A printer on the simulator's terminal that gives up quickly.
struct Bench
{
    PrinterSimulator simulator;
    ThermalPrinter printer;

    Bench()
    {
        printer.setTimeout(ShortTimeoutMs);
        QString error;
        if (!simulator.isReady() || !printer.open(simulator.devicePath(), 9600, &error))
            qWarning() << "no simulated printer:" << simulator.errorString() << error;
    }

    // Waits for the next answer of the printer.
    FiscalReply next()
    {
        QSignalSpy spy(&printer, &FiscalPrinter::replied);
        if (!spy.wait(5000))
            return {FiscalCall::StatusText, -100, {}};
        return spy.first().first().value<FiscalReply>();
    }
};

ReceiptLine sale(int number, const QString &name, double price, double quantity, const QString &letter)
{
    ReceiptLine line;
    line.number = number;
    line.name = name;
    line.rateLetter = letter;
    line.price = Money::fromDouble(price);
    line.quantity = Money::fromDouble(quantity);
    line.value = ReceiptAmounts::valueOf(line.price, line.quantity);
    return line;
}

// An invoice of three lines at three rates (22 % → A, 7 % → B, 23 % is programmed nowhere → Z).
void fillInvoice(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Żak', 'Ewa', 'F')"));
    exec(db, QStringLiteral("insert into FAKTURY (ID, PACJENT, NRFAKTURY, ZAPLACONO, STAMP) "
                            "values (7, 1, '3/2026', 'T', current_timestamp)"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, CENABRUTTO, STAWKAVAT) "
                            "values (1, '7', 1, 'Usługi stomatologiczne', '2', 12.5, '22')"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, CENABRUTTO, STAWKAVAT) "
                            "values (2, '7', 2, 'Proteza dentystyczna', '1', 1200, '7')"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, CENABRUTTO, STAWKAVAT) "
                            "values (3, '7', 3, 'Szczoteczka', '1,5', 19.99, '23')"));
}

struct Loaded
{
    Receipt receipt;
    QVariant stamp;
};

std::optional<Loaded> receiptOf(store::RecordStore *store)
{
    InvoiceRepository invoices(store);
    const std::optional<Invoice> invoice = invoices.load(7);
    if (!invoice)
        return std::nullopt;
    QString error;
    const std::optional<Receipt> receipt = Receipt::of(*invoice, invoices.lines(7), RateLetters::defaults(), &error);
    if (!receipt)
        return std::nullopt;
    return Loaded{*receipt, invoice->stamp};
}

// Runs the job to its end.
ReceiptJob::Outcome run(ReceiptJob &job, const Loaded &loaded, QStringList *progress = nullptr)
{
    ReceiptJob::Outcome outcome;
    bool done = false;
    QObject::connect(&job, &ReceiptJob::finished, [&](const ReceiptJob::Outcome &o) {
        outcome = o;
        done = true;
    });
    if (progress)
        QObject::connect(&job, &ReceiptJob::progress, [progress](const QString &text) { *progress << text; });
    job.start(loaded.receipt, QStringLiteral("CD4"), Money::fromDouble(1300), loaded.stamp);
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 10000)
        QTest::qWait(10);
    return outcome;
}

} // namespace

// The printer's protocol against the simulated printer, and whole receipts of an invoice.
class TstFiscalPrinter : public QObject
{
    Q_OBJECT
private slots:
    void eachCallSendsItsSequence_data();
    void eachCallSendsItsSequence();
    void simulatorChecksTheControlByte();
    void openingTheOpenPortAgainKeepsIt();
    void statusTextAndSilence();
    void fullReceiptMarksTheInvoice();
    void failureCancelsAndLeavesTheInvoiceUnmarked_data();
    void failureCancelsAndLeavesTheInvoiceUnmarked();
    void markSurvivesAChangeByAnotherWorkstation();
};

void TstFiscalPrinter::eachCallSendsItsSequence_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("sequence");
    // Control bytes worked out by hand: 0xFF XOR every byte between "ESC P" and the control byte.
    QTest::newRow("begin") << 0 << QByteArray("\x1bP0$h83\x1b\\");
    QTest::newRow("line") << 1
                          << QByteArray("\x1bP1$lUs\x92ugi stomatologiczne\r2.00\rA/12.500/25.00/4A\x1b\\");
    QTest::newRow("line of Polish letters") << 2 << QByteArray("\x1bP2$l\x8f\xa7\xa1\r1.50\rZ/10.000/15.00/56\x1b\\");
    QTest::newRow("end") << 3 << QByteArray("\x1bP1;0$eCD4\r30.00/25.00/BE\x1b\\");
    QTest::newRow("cancel") << 4 << QByteArray("\x1bP0$e8E\x1b\\");
    QTest::newRow("display") << 5 << QByteArray("\x1bP2$dDzie\xa4 dobry\rRazem 25,00\r13\x1b\\");
}

void TstFiscalPrinter::eachCallSendsItsSequence()
{
    QFETCH(int, call);
    QFETCH(QByteArray, sequence);
    Bench bench;
    QVERIFY(bench.printer.isOpen());
    // Every printer is put into "errors are read by the host" first.
    QTRY_VERIFY(!bench.simulator.sequences().isEmpty());
    QCOMPARE(bench.simulator.sequences().first(), QByteArray("\x1bP1#e88\x1b\\"));
    if (call >= 1 && call <= 3) { // lines and the end need an open receipt
        bench.printer.beginReceipt();
        QVERIFY(bench.next().ok());
    }
    if (call == 3) {
        bench.printer.sendLine(sale(1, QStringLiteral("Usługi stomatologiczne"), 12.5, 2, QStringLiteral("A")));
        QVERIFY(bench.next().ok());
    }
    switch (call) {
    case 0: bench.printer.beginReceipt(); break;
    case 1: bench.printer.sendLine(sale(1, QStringLiteral("Usługi stomatologiczne"), 12.5, 2, QStringLiteral("A"))); break;
    case 2: bench.printer.sendLine(sale(2, QStringLiteral("ĄżŻ"), 10, 1.5, QStringLiteral("Z"))); break;
    case 3: bench.printer.endReceipt(QStringLiteral("CD4"), Money::fromDouble(30), Money::fromDouble(25)); break;
    case 4: bench.printer.cancelReceipt(); break;
    case 5: bench.printer.showOnDisplay(QStringLiteral("Dzień dobry"), QStringLiteral("Razem 25,00")); break;
    }
    const FiscalReply reply = bench.next();
    QCOMPARE(reply.code, 0); // the simulator found the control byte and the fields right
    QCOMPARE(bench.simulator.sequences().last(), sequence);
    if (call == 5)
        QCOMPARE(bench.simulator.display(), (QStringList{QStringLiteral("Dzień dobry"), QStringLiteral("Razem 25,00")}));
}

void TstFiscalPrinter::simulatorChecksTheControlByte()
{
    PrinterSimulator simulator;
    QSerialPort port;
    port.setPortName(simulator.devicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    const auto exchange = [&port](const QByteArray &bytes) {
        port.readAll();
        port.write(bytes);
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000 && !(answer.size() == 1 && bytes.endsWith(Thermal::Enq))
               && !answer.endsWith('\\')) {
            QTest::qWait(10);
            answer += port.readAll();
        }
        return answer;
    };
    QByteArray answer = exchange(QByteArray("\x1bP0$h84\x1b\\") + Thermal::Enq);
    QCOMPARE(answer.size(), 1);
    QVERIFY(!(answer[0] & Thermal::StatusCommandDone));
    QCOMPARE(exchange(Thermal::errorNumberRequest()), QByteArray("\x1bP1#E2\x1b\\"));
    QVERIFY(!simulator.inTransaction());
    // A line outside a receipt is refused with the printer's number for it.
    Thermal::Sequence parsed = Thermal::parseBody("0$h83");
    QVERIFY(parsed.checked && parsed.checkOk);
    exchange(Thermal::lineFrame(sale(1, QStringLiteral("A"), 1, 1, QStringLiteral("A"))) + Thermal::Enq);
    QCOMPARE(exchange(Thermal::errorNumberRequest()), QByteArray("\x1bP1#E21\x1b\\"));
}

void TstFiscalPrinter::openingTheOpenPortAgainKeepsIt()
{
    Bench bench;
    QString error;
    QVERIFY(bench.printer.open(bench.simulator.devicePath(), 19200, &error));
    QVERIFY2(bench.printer.open(bench.simulator.devicePath(), 9600, &error), qPrintable(error));
    QVERIFY(bench.printer.isOpen());
    bench.printer.beginReceipt();
    QVERIFY(bench.next().ok());
    QVERIFY(!bench.printer.open(QStringLiteral("/dev/vortan-no-such-port"), 9600, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!bench.printer.isOpen());
    bench.printer.beginReceipt();
    QCOMPARE(bench.next().code, int(FiscalPrinter::PortNotOpen));
    QCOMPARE(SerialPorts::devicePath(QStringLiteral("com1")), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(SerialPorts::devicePath(QStringLiteral("COM4")), QStringLiteral("/dev/ttyS3"));
    QCOMPARE(SerialPorts::offered().mid(0, 4), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
}

void TstFiscalPrinter::statusTextAndSilence()
{
    Bench bench;
    bench.printer.requestStatusText();
    FiscalReply reply = bench.next();
    QCOMPARE(reply.call, FiscalCall::StatusText);
    QCOMPARE(reply.text, QStringLiteral("Drukarka: gotowa, tryb niefiskalny"));
    bench.simulator.setSilent(true);
    bench.printer.requestStatusText();
    reply = bench.next();
    QCOMPARE(reply.code, int(FiscalPrinter::NoAnswer));
    QCOMPARE(FiscalPrinter::messageFor(reply.code), QStringLiteral("Drukarka fiskalna nie odpowiada."));
    QCOMPARE(FiscalPrinter::messageFor(18).left(34), QStringLiteral("Błędne oznaczenie stawki PTU (lub "));
    QCOMPARE(FiscalPrinter::messageFor(10), QStringLiteral("Błąd drukarki fiskalnej nr 10"));
}

void TstFiscalPrinter::fullReceiptMarksTheInvoice()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    Bench bench;
    const std::optional<Loaded> loaded = receiptOf(&practice.store);
    QVERIFY(loaded);
    ReceiptJob job(&practice.store, &bench.printer);
    QSignalSpy answered(&job, &ReceiptJob::callAnswered);
    QStringList progress;
    const ReceiptJob::Outcome outcome = run(job, *loaded, &progress);
    QVERIFY2(outcome.printed && outcome.marked, qPrintable(outcome.message));
    QVERIFY(outcome.message.isEmpty());
    QCOMPARE(progress, (QStringList{"Nagłówek transkacji", "Paragon - linia nr: 1", "Paragon - linia nr: 2",
                                    "Paragon - linia nr: 3", "Koniec paragonu"}));
    QCOMPARE(answered.size(), 5);

    QCOMPARE(bench.simulator.receipts().size(), 1);
    const PrinterSimulator::ClosedReceipt receipt = bench.simulator.receipts().first();
    QCOMPARE(receipt.lines.size(), 3);
    QStringList letters, values;
    for (const PrinterSimulator::SoldLine &line : receipt.lines) {
        letters << line.letter;
        values << line.value;
    }
    QCOMPARE(letters, (QStringList{"A", "B", "Z"}));
    QCOMPARE(values, (QStringList{"25.00", "1200.00", "29.99"}));
    QCOMPARE(receipt.lines.at(2).quantity, QStringLiteral("1.50"));
    QCOMPARE(receipt.total, QStringLiteral("1254.99"));
    QCOMPARE(receipt.paid, QStringLiteral("1300.00"));
    QCOMPARE(receipt.till, QStringLiteral("CD4"));
    QCOMPARE(scalar(practice.database(), QStringLiteral("select STATUS from FAKTURY where ID = 7")).toString(),
             QStringLiteral("T"));
}

void TstFiscalPrinter::failureCancelsAndLeavesTheInvoiceUnmarked_data()
{
    QTest::addColumn<QByteArray>("fault");   // "error", "silence", "garble", "off"
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<int>("linesSent");      // lines that reached the printer
    QTest::addColumn<bool>("wasOpen");       // a receipt was open on the printer to cancel
    QTest::addColumn<QString>("message");

    QTest::newRow("header refused") << QByteArray("error") << QByteArray("$h") << 1 << 95 << 0 << false
                                    << "Próba ponownego rozpoczęcia transakcji (drukarka w trybie transakcji)";
    QTest::newRow("second line refused") << QByteArray("error") << QByteArray("$l") << 2 << 18 << 2 << true
                                         << "Błędne oznaczenie stawki PTU (lub brak), próba sprzedaży w stawce "
                                            "nieaktywnej lub próba sprzedaży towaru zablokowanego";
    QTest::newRow("end refused") << QByteArray("error") << QByteArray("$e") << 1 << 26 << 3 << true
                                 << "Błąd kwoty 'WPŁATA'";
    QTest::newRow("no answer to a line") << QByteArray("silence") << QByteArray("$l") << 1 << 0 << 1 << true
                                         << "Drukarka fiskalna nie odpowiada.";
    QTest::newRow("no answer to the end")
        << QByteArray("silence") << QByteArray("$e") << 1 << 0 << 3 << true
        << "Drukarka fiskalna nie odpowiada.\nSprawdź wydruk: drukarka mogła zakończyć paragon.";
    QTest::newRow("garbled answer to a line") << QByteArray("garble") << QByteArray("$l") << 2 << 0 << 2 << true
                                              << "Niezrozumiała odpowiedź drukarki fiskalnej.";
    QTest::newRow("printer switched off") << QByteArray("off") << QByteArray() << 0 << 0 << 0 << false
                                          << "Drukarka fiskalna nie odpowiada.";
}

void TstFiscalPrinter::failureCancelsAndLeavesTheInvoiceUnmarked()
{
    QFETCH(QByteArray, fault);
    QFETCH(QByteArray, command);
    QFETCH(int, occurrence);
    QFETCH(int, errorNumber);
    QFETCH(int, linesSent);
    QFETCH(bool, wasOpen);
    QFETCH(QString, message);

    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    Bench bench;
    const std::optional<Loaded> loaded = receiptOf(&practice.store);
    QVERIFY(loaded);
    QTRY_VERIFY(!bench.printer.isBusy()); // the error mode is set
    if (fault == "error")
        bench.simulator.failCommand(command, errorNumber, occurrence);
    else if (fault == "silence")
        bench.simulator.silenceCommand(command, occurrence);
    else if (fault == "garble")
        bench.simulator.garbleCommand(command, occurrence);
    else
        bench.simulator.setSilent(true);

    ReceiptJob job(&practice.store, &bench.printer);
    const ReceiptJob::Outcome outcome = run(job, *loaded);
    QVERIFY(!outcome.printed);
    QVERIFY(!outcome.marked);
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.cancelled, fault != "off");
    int lines = 0;
    for (const QByteArray &sequence : bench.simulator.sequences())
        lines += sequence.mid(2).contains("$l") ? 1 : 0;
    QCOMPARE(lines, linesSent);
    QVERIFY(!bench.simulator.inTransaction());
    QVERIFY(bench.simulator.receipts().isEmpty());
    QCOMPARE(bench.simulator.cancelledReceipts(), wasOpen ? 1 : 0);
    QVERIFY(scalar(practice.database(), QStringLiteral("select STATUS from FAKTURY where ID = 7")).toString().isEmpty());
}

void TstFiscalPrinter::markSurvivesAChangeByAnotherWorkstation()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    const std::optional<Loaded> loaded = receiptOf(&practice.store);
    QVERIFY(loaded);
    // Meanwhile the reception marks the invoice unpaid.
    OpenStore::Second reception(practice);
    QVERIFY(reception.isOpen());
    InvoiceRepository theirs(&reception.store);
    std::optional<Invoice> invoice = theirs.load(7);
    QVERIFY(invoice);
    invoice->paid = QStringLiteral("F");
    invoice->saleDate = QDate::currentDate();
    QVERIFY(theirs.save(*invoice).ok());

    QVERIFY(ReceiptJob::markFiscalised(&practice.store, 7, loaded->stamp).ok());
    QCOMPARE(scalar(practice.database(), QStringLiteral("select STATUS || ZAPLACONO from FAKTURY where ID = 7")).toString(),
             QStringLiteral("TF"));
    QVERIFY(!ReceiptJob::markFiscalised(&practice.store, 99, loaded->stamp).ok());
}

QTEST_GUILESS_MAIN(TstFiscalPrinter)
#include "tst_fiscalprinter.moc"
