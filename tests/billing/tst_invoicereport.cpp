#include "invoicefixture.h"
#include "openstore.h"

#include "billing/invoiceprintout.h"
#include "billing/invoicereport.h"
#include "reports/reportrenderer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

namespace {

QString pdfText(const RenderedReport &report, int page, bool layout = true)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faktura.pdf"));
    QString error;
    if (!writePdf(report, path, &error))
        return error;
    QStringList arguments{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first text command with this text on the page.
const TextCommand *textOn(const Page &page, const QString &text)
{
    for (const PageCommand &command : page.commands)
        if (const auto *t = std::get_if<TextCommand>(&command); t && t->text == text)
            return t;
    return nullptr;
}

bool hasPicture(const RenderedReport &report)
{
    for (const Page &page : report.pages)
        for (const PageCommand &command : page.commands)
            if (std::holds_alternative<PictureCommand>(command))
                return true;
    return false;
}

billing::InvoiceLine line(const QString &rate, double net, double vat, double gross)
{
    billing::InvoiceLine l;
    l.rate = rate;
    l.netValue = Money::fromDouble(net);
    l.vat = Money::fromDouble(vat);
    l.grossValue = Money::fromDouble(gross);
    return l;
}

} // namespace

class TestInvoiceReport : public QObject
{
    Q_OBJECT

private slots:
    void printedInvoiceText();
    void originalThenCopy();
    void rateRows_data();
    void rateRows();
    void missingBuyerIsRefused();
    void marksLogoAndStamp();
    void longInvoiceRunsOver();
};

void TestInvoiceReport::printedInvoiceText()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::fillInvoice(practice.database());
    QString error;
    const auto printout = billing::InvoicePrintout::read(&practice.store, 1, &error);
    QVERIFY2(printout, qPrintable(error));
    const RenderedReport job = invoicePrintJob(*printout, false, printout->wasPrinted(), QDate(2026, 3, 2));
    QCOMPARE(job.pages.size(), 2);

    const QString text = pdfText(job, 1);
    for (const char *expected :
         {"Faktura VAT", "Sprzedawca", "Gabinet Stomatologiczny Uśmiech", "NIP: 525-000-00-00", "Nabywca", "Kowalska",
          "Żaneta", "ul. Długa 5", "80-001 Gdańsk", "NIP: 584-000-00-01", "7/2026", "01.03.2026", "Gotówka",
          "11 2222 3333 4444 5555 6666 7777", "Usługi stomatologiczne", "Proteza dentystyczna", "-12,30", "387,20",
          "trzysta osiemdziesiąt siedem zł dwadzieścia gr.", "ZAPŁACONO", "Anna Wystawna", "Dziękujemy za wizytę",
          "Konto w PKO.", "Wydruk z dnia: 02.03.2026", "Strona 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY2(!text.contains(QStringLiteral("Nowak")), "another patient's data");
    QVERIFY(!text.contains(QStringLiteral("DUPLIKAT")));
    QVERIFY(!text.contains(QStringLiteral("\\par")) && !text.contains(QStringLiteral("rtf1")));

    // "W tym": one row per rate on the invoice, highest first, "zw" last; 23 % holds the
    // correction, its VAT taken from its gross.
    const QStringList wanted{QStringLiteral("90,00 23 20,70 110,70"), QStringLiteral("200,00 8 16,00 216,00"),
                             QStringLiteral("10,00 5 0,50 10,50"), QStringLiteral("50,00 zw 0,00 50,00")};
    QString flat = text;
    flat.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    qsizetype at = flat.indexOf(QStringLiteral("W tym"));
    QVERIFY(at > 0);
    for (const QString &row : wanted) {
        const qsizetype found = flat.indexOf(row, at);
        QVERIFY2(found > at, qPrintable(row + QStringLiteral("\n") + flat.mid(at)));
        at = found;
    }
    QVERIFY(!flat.contains(QStringLiteral(" 22 ")) && !flat.contains(QStringLiteral(" 7 0,00")));
    QVERIFY(flat.contains(QStringLiteral("Razem 350,00 X 37,20 387,20")));

    // The amount due, in figures and in words, is the invoice's one stored total.
    test::exec(practice.database(), QStringLiteral("update FAKTURY set SUMABRUTTO = 400"));
    const auto stored = billing::InvoicePrintout::read(&practice.store, 1, &error);
    QVERIFY(stored);
    QString due = pdfText(invoiceReport(*stored, {}, QDate(2026, 3, 2)), 1);
    due.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    QVERIFY2(due.contains(QStringLiteral("Do zapłaty: 400,00")), qPrintable(due));
    QVERIFY(due.contains(QStringLiteral("czterysta zł zero gr.")));
}

void TestInvoiceReport::originalThenCopy()
{
    billing::InvoicePrintout printout;
    const RenderedReport job = invoicePrintJob(printout, false, false, QDate(2026, 3, 2));
    QCOMPARE(job.pages.size(), 2);
    const auto struck = [](const Page &page, const char *mark) {
        const TextCommand *t = textOn(page, QString::fromUtf8(mark));
        return t && t->font.strikeOut && t->color != QColor(Qt::black);
    };
    QVERIFY(!struck(job.pages[0], "oryginał") && struck(job.pages[0], "kopia"));
    QVERIFY(struck(job.pages[1], "oryginał") && !struck(job.pages[1], "kopia"));
    QVERIFY(textOn(job.pages[1], QStringLiteral("Strona 1"))); // each pass numbers its own pages

    const RenderedReport neutral = invoicePrintJob(printout, true, false, QDate(2026, 3, 2));
    for (const Page &page : neutral.pages)
        QVERIFY(!struck(page, "oryginał") && !struck(page, "kopia"));
    const RenderedReport preview = invoiceReport(printout, {}, QDate(2026, 3, 2));
    QCOMPARE(preview.pages.size(), 1);
    QVERIFY(!textOn(preview.pages[0], QStringLiteral("kopia"))->font.bold);
}

void TestInvoiceReport::rateRows_data()
{
    QTest::addColumn<QList<billing::InvoiceLine>>("lines");
    QTest::addColumn<QStringList>("rows"); // rate net vat gross

    QTest::newRow("zw in any case is one rate, last")
        << QList{line("zw", 10, 0, 10), line("23", 100, 23, 123), line("Zw", 5, 0, 5), line("ZW", 1, 0, 1)}
        << QStringList{"23 100,00 23,00 123,00", "zw 16,00 0,00 16,00"};
    QTest::newRow("blank around a rate and decimals written out")
        << QList{line("8 ", 100, 8, 108), line("8,0", 10, 0.8, 10.8), line("22", 10, 2.2, 12.2)}
        << QStringList{"22 10,00 2,20 12,20", "8 110,00 8,80 118,80"};
    QTest::newRow("VAT from the rate's gross, not the sum of rounded lines")
        << QList{line("23", 0.0813, 0.0187, 0.1), line("23", 0.0813, 0.0187, 0.1), line("23", 0.0813, 0.0187, 0.1)}
        << QStringList{"23 0,24 0,06 0,30"};
    QTest::newRow("a word rate counts as 0 %") << QList{line("np", 40, 0, 40), line("zw", 2, 0, 2)}
                                               << QStringList{"np 40,00 0,00 40,00", "zw 2,00 0,00 2,00"};
    QTest::newRow("no lines, no rows") << QList<billing::InvoiceLine>{} << QStringList{};
}

void TestInvoiceReport::rateRows()
{
    QFETCH(QList<billing::InvoiceLine>, lines);
    QFETCH(QStringList, rows);
    billing::InvoicePrintout printout;
    printout.lines = lines;
    QStringList got;
    for (const billing::RateRow &row : printout.rateRows())
        got << QStringList{row.rate, moneyText(row.net), moneyText(row.vat), moneyText(row.gross)}.join(u' ');
    QCOMPARE(got, rows);
}

void TestInvoiceReport::missingBuyerIsRefused()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::fillInvoice(practice.database());
    test::exec(practice.database(), QStringLiteral("update FAKTURY set PACJENT = 99"));
    QString error;
    QVERIFY(!billing::InvoicePrintout::read(&practice.store, 1, &error));
    QVERIFY2(error.contains(QStringLiteral("Nie można znaleźć nabywcy")), qPrintable(error));
    QVERIFY(!billing::InvoicePrintout::read(&practice.store, 5, &error));
    QVERIFY(!error.isEmpty());
}

void TestInvoiceReport::marksLogoAndStamp()
{
    billing::InvoicePrintout printout;
    printout.invoice.paid = QStringLiteral("T");
    printout.invoice.paymentForm = QStringLiteral("Przelew");
    printout.seller.printLogo = true; // but no logo stored
    printout.invoice.kind = QStringLiteral("R");
    RenderedReport report = invoiceReport(printout, {InvoicePass::Preview, true}, QDate(2026, 3, 2));
    QVERIFY(!hasPicture(report));
    QString text = pdfText(report, 1);
    QVERIFY(text.contains(QStringLiteral("Rachunek")) && !text.contains(QStringLiteral("Faktura VAT")));
    QVERIFY(text.contains(QStringLiteral("DUPLIKAT")));
    QVERIFY(text.contains(QStringLiteral("Przelew")));
    QVERIFY(!text.contains(QStringLiteral("ZAPŁACONO")));
    QVERIFY(text.contains(QStringLiteral("zero zł zero gr.")));

    QImage logo(210, 60, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    printout.seller.logo = png;
    QVERIFY(hasPicture(invoiceReport(printout, {}, QDate(2026, 3, 2))));
    printout.seller.printLogo = false;
    QVERIFY(!hasPicture(invoiceReport(printout, {}, QDate(2026, 3, 2))));
}

void TestInvoiceReport::longInvoiceRunsOver()
{
    billing::InvoicePrintout printout;
    for (int i = 1; i <= 70; ++i) {
        billing::InvoiceLine l = line(QStringLiteral("23"), 100, 23, 123);
        l.name = QStringLiteral("Pozycja %1").arg(i);
        printout.lines << l;
    }
    printout.invoice.gross = Money::fromDouble(70 * 123);
    printout.seller.extraText = QStringLiteral("Stopka praktyki");
    const RenderedReport report = invoiceReport(printout, {}, QDate(2026, 3, 2));
    QVERIFY(report.pages.size() >= 2);
    int totals = 0;
    for (int i = 0; i < report.pages.size(); ++i) {
        const Page &page = report.pages[i];
        QVERIFY2(textOn(page, QStringLiteral("Nazwa towaru lub usługi")), "column headings on every page");
        QVERIFY(textOn(page, QStringLiteral("Strona %1").arg(i + 1)));
        QCOMPARE(bool(textOn(page, QStringLiteral("Sprzedawca"))), i == 0); // the title block once
        totals += textOn(page, QStringLiteral("Do zapłaty:")) ? 1 : 0;
    }
    QCOMPARE(totals, 1);
    QVERIFY(textOn(report.pages.back(), QStringLiteral("Pozycja 70")) || textOn(report.pages.back(), QStringLiteral("Stopka")));
}

QTEST_MAIN(TestInvoiceReport)
#include "tst_invoicereport.moc"
