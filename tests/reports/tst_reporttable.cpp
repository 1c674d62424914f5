#include "reports/csvfile.h"
#include "reports/reportfile.h"
#include "reports/reportprinter.h"
#include "reports/reporttable.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

namespace {

QList<const TextCommand *> textsOn(const Page &page, const QString &text)
{
    QList<const TextCommand *> found;
    for (const PageCommand &command : page.commands) {
        if (const auto *t = std::get_if<TextCommand>(&command); t && t->text == text)
            found.append(t);
    }
    return found;
}

} // namespace

// The table helper, the footer's time, strike-out text, printing on other paper and the CSV files.
class TestReportTable : public QObject
{
    Q_OBJECT

private slots:
    void columnsShareTheWidthAndRowsGrowForLongText()
    {
        ReportBuilder report(QStringLiteral("Tabela"));
        const ReportTable table({{QStringLiteral("Nazwisko"), 3}, TableColumn::money(QStringLiteral("Kwota"))},
                                report.bodyWidth());
        QCOMPARE(table.width(0) + table.width(1), report.bodyWidth());
        QCOMPARE(table.width(0), 3 * table.width(1));

        const QString longName = QStringLiteral("Bardzo długie nazwisko pacjenta ").repeated(8);
        table.begin(report);
        report.addDetail(table.row({QStringLiteral("Kowalski"), moneyText(Money::fromRaw(-1050 * 100))}));
        report.addDetail(table.row({longName, QStringLiteral("1,00")}));
        table.end(report);
        const RenderedReport pages = report.finish();

        const TextCommand *shortRow = textsOn(pages.pages.first(), QStringLiteral("Kowalski")).value(0);
        const TextCommand *longRow = textsOn(pages.pages.first(), longName).value(0);
        const TextCommand *amount = textsOn(pages.pages.first(), moneyText(Money::fromRaw(-1050 * 100))).value(0);
        QVERIFY(shortRow && longRow && amount);
        QVERIFY(longRow->wrap);
        QVERIFY2(longRow->rect.height() > 2 * shortRow->rect.height(), "a long cell makes its row taller");
        QVERIFY(amount->alignment & Qt::AlignRight);
        QVERIFY(amount->rect.left() >= table.left(1));
    }

    void headerRepeatsOnEveryPageOfTheTable()
    {
        ReportBuilder report(QStringLiteral("Tabela"));
        const ReportTable table({{QStringLiteral("Pacjent"), 1}, {QStringLiteral("Data"), 1}}, report.bodyWidth());
        table.begin(report);
        for (int i = 0; i < 200; ++i)
            report.addDetail(table.row({QStringLiteral("Wiersz %1").arg(i), QStringLiteral("01.12.2026")}));
        table.end(report);
        const RenderedReport pages = report.finish();
        QVERIFY(pages.pages.size() >= 2);
        for (const Page &page : pages.pages)
            QCOMPARE(textsOn(page, QStringLiteral("Pacjent")).size(), 1);
    }

    void footerCanShowTheTimeOfPrinting()
    {
        ReportBuilder report(QStringLiteral("Karta"));
        const Practice practice{QStringLiteral("Gabinet"), {}, {}, QStringLiteral("VORTAN")};
        report.setPageFooter(practiceFooterBand(practice, QDateTime(QDate(2026, 12, 13), QTime(9, 5))));
        report.addDetail([](BandCanvas &c) { c.text(QRectF(0, 0, 100, 50), QStringLiteral("x")); });
        const RenderedReport pages = report.finish();
        QCOMPARE(textsOn(pages.pages.first(), QStringLiteral("13.12.2026 09:05")).size(), 1);
    }

    void struckOutTextSurvivesASavedReport()
    {
        RenderedReport report;
        report.title = QStringLiteral("Faktura");
        Page page;
        page.commands.append(TextCommand{QRectF(0, 0, 300, 60), QStringLiteral("kopia"), FontSpec{}.withStrikeOut()});
        report.pages.append(page);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.qrp"));
        QString error;
        QVERIFY2(saveReport(report, path, &error), qPrintable(error));
        const std::optional<RenderedReport> loaded = loadReport(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QVERIFY(std::get<TextCommand>(loaded->pages.first().commands.first()).font.strikeOut);
        QVERIFY(FontSpec{}.withStrikeOut().font().strikeOut());
    }

    void pagesKeepTheirShapeOnOtherPaper_data()
    {
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("A4") << QSizeF(2100, 2970);
        QTest::newRow("Letter") << QSizeF(2159, 2794);
        QTest::newRow("A5") << QSizeF(1480, 2100);
    }

    void pagesKeepTheirShapeOnOtherPaper()
    {
        QFETCH(QSizeF, paper);
        const QSizeF page(2100, 2970);
        const QRectF placed = fittedRect(page, paper);
        QVERIFY(qAbs(placed.width() / placed.height() - page.width() / page.height()) < 1e-9);
        QVERIFY(QRectF(QPointF(0, 0), paper).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(placed));
        QVERIFY(qFuzzyCompare(placed.width(), paper.width()) || qFuzzyCompare(placed.height(), paper.height()));
    }

    void aPrintThatFailsIsReported()
    {
        RenderedReport report;
        report.pages.append(Page{});
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/wydruk.pdf"));
        QString error;
        QVERIFY(!printReport(report, printer, &error));
        QVERIFY(!error.isEmpty());

        QTemporaryDir dir;
        printer.setOutputFileName(dir.filePath(QStringLiteral("wydruk.pdf")));
        report.pages.append(Page{});
        QVERIFY2(printReport(report, printer, &error), qPrintable(error));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("wydruk.pdf"))).size() > 0);
    }

    void csvQuotesWhatItMustAndKeepsAmountsPlain()
    {
        QCOMPARE(csvLine({QStringLiteral("a;b"), QStringLiteral("\"x\""), QStringLiteral("Łódź")}),
                 QStringLiteral("\"a;b\";\"\"\"x\"\"\";Łódź\r\n"));
        QCOMPARE(csvAmount(Money::fromRaw(-123456 * 100)), QStringLiteral("-1234,56"));
        QCOMPARE(csvAmount(Money::fromRaw(5 * 100)), QStringLiteral("0,05"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        QString error;
        QVERIFY(writeCsv(path, {QStringLiteral("Nazwisko")}, {{QStringLiteral("Żak")}}, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFNazwisko\r\n\xC5\xBB" "ak\r\n"));
        QVERIFY(!writeCsv(QStringLiteral("/nonexistent-folder/t.csv"), {}, {}, &error));
    }
};

QTEST_MAIN(TestReportTable)
#include "tst_reporttable.moc"
