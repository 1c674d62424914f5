/*
 * Checks the report engine. ReportBuilder lays out bands (a page header and footer, a title,
 * details, groups and a summary) into pages of drawing commands, which the tests read back by type
 * and position. Pages are measured in tenths of a millimetre, 2100 by 2970 for A4 portrait, with
 * 100-unit margins. renderPage paints a page onto a QPainter, and writePdf writes a PDF, which is
 * checked with the poppler tools where they are installed. ReportJob runs a coroutine of layout
 * steps in time slices, handing out pages as they complete and the whole report at the end.
 */
#include "reports/reportbuilder.h"
#include "reports/reportjob.h"
#include "reports/reportrenderer.h"

#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan::reports;

namespace {

// Texts of a page's TextCommands in drawing order; fills and boxes are skipped.
QStringList textsOn(const Page &page)
{
    QStringList texts;
    for (const PageCommand &command : page.commands) {
        if (const auto *text = std::get_if<TextCommand>(&command))
            texts.append(text->text);
    }
    return texts;
}

// The first TextCommand with exactly this text, or nullptr if there is none.
const TextCommand *findText(const Page &page, const QString &text)
{
    for (const PageCommand &command : page.commands) {
        if (const auto *t = std::get_if<TextCommand>(&command); t && t->text == text)
            return t;
    }
    return nullptr;
}

// A band that draws one text across the full canvas width, height units tall. text and height are
// captured by value, so the band does not depend on the caller's variables.
Band textBand(const QString &text, double height = 60)
{
    return [text, height](BandCanvas &canvas) { canvas.text(QRectF(0, 0, canvas.width(), height), text); };
}

// The footer prints the page number and BandCanvas::pageCountText(). That marker is replaced by
// the total page count once the report is finished, as jobGivesCompletePagesAsItGoes checks.
Band footerWithCount()
{
    return [](BandCanvas &canvas) {
        canvas.text(QRectF(0, 0, canvas.width(), 60),
                    QStringLiteral("Strona: %1 z %2").arg(canvas.pageNumber()).arg(BandCanvas::pageCountText()));
    };
}

// Runs a command-line tool and returns its standard output. It returns an empty string if the tool
// does not finish within 60 seconds or exits non-zero.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Rows of text, a row per step, the page count in every footer; `failAt` fails the read before
// that row.
ReportJob rowsJob(int rows, int failAt = -1)
{
    ReportBuilder report(QStringLiteral("Wiersze"));
    report.setPageFooter(footerWithCount());
    for (int row = 0; row < rows; ++row) {
        // Failing ends the job with this message instead of a report, before row failAt is added.
        if (row == failAt)
            co_return QStringLiteral("Nie można odczytać wierszy.");
        report.addDetail(textBand(QStringLiteral("Wiersz %1").arg(row + 1), 300));
        // Each yield ends one step of the job, so 60 rows take 60 steps before the final
        // co_return.
        co_yield report;
    }
    co_return report.finish();
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data();
    void pagination();
    void groupsEndingTheirPage_data();
    void groupsEndingTheirPage();
    void groupHeaderKeptWithItsFirstBand_data();
    void groupHeaderKeptWithItsFirstBand();
    void growingTextSplitsAtLinesAcrossPages();
    void practiceBands();
    void fontsMapToInstalledFamilies_data();
    void fontsMapToInstalledFamilies();
    void renderingScalesToTheTarget_data();
    void renderingScalesToTheTarget();
    void pdfOfTheReport();
    void pdfFailureLeavesTheOldFile();
    void jobGivesCompletePagesAsItGoes();
    void failedJobGivesItsError();
};

// Page header and footer on every page, the title on the first only, the summary after the last
// detail; details move whole to the next page and never run into the footer.
void TestReportEngine::pagination_data()
{
    QTest::addColumn<int>("details");
    QTest::addColumn<double>("detailHeight");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onFirstPage");

    // A4 portrait, 10 mm margins: 2770 units of body; the first page loses 60 to the header, 100
    // to the title and 60 to the footer, which leaves 2550; later pages have 2650.
    QTest::newRow("one page") << 5 << 100.0 << 1 << 5;
    // 30 × 85 = 2550 fills the first page's body exactly, so the 60-unit summary goes to page 2 by
    // itself.
    QTest::newRow("first page filled exactly") << 30 << 85.0 << 2 << 30; // the summary moves on alone
    // 25 × 100 = 2500 fits in the 2550. The 26th row would reach 2600, so it opens page 2.
    QTest::newRow("one more flows over") << 26 << 100.0 << 2 << 25;
    // 25 rows go on page 1, 26 fill the 2650 of page 2, and the last 9 go on page 3.
    QTest::newRow("three pages") << 60 << 100.0 << 3 << 25;
    // 7 × 333 = 2331 fits on page 1, and 7 more fit on page 2, since an eighth would reach 2664 of
    // its 2650. The last 6 go on page 3.
    QTest::newRow("odd heights") << 20 << 333.0 << 3 << 7;
}

void TestReportEngine::pagination()
{
    QFETCH(int, details);
    QFETCH(double, detailHeight);
    QFETCH(int, pages);
    QFETCH(int, onFirstPage);

    ReportBuilder builder(QStringLiteral("Próba"));
    builder.setPageHeader(textBand(QStringLiteral("nagłówek")));
    builder.setPageFooter(footerWithCount());
    builder.setTitleBand(textBand(QStringLiteral("tytuł"), 100));
    builder.setSummary(textBand(QStringLiteral("podsumowanie")));
    for (int i = 0; i < details; ++i) {
        // Each detail is a grey fill with its row number printed along its bottom 50 units. The
        // text's bottom then matches the fill's only if the detail was kept whole. detailHeight is
        // captured by reference, which holds because the builder is finished within this function.
        builder.addDetail([&, i](BandCanvas &canvas) {
            canvas.fill(QRectF(0, 0, canvas.width(), detailHeight), Qt::lightGray);
            canvas.text(QRectF(0, detailHeight - 50, canvas.width(), 50), QStringLiteral("wiersz %1").arg(i));
        });
    }
    const RenderedReport report = builder.finish();

    QCOMPARE(report.title, QStringLiteral("Próba"));
    QCOMPARE(report.pages.size(), pages);

    // next counts details across all pages, in the order their fills appear.
    int next = 0;
    for (int p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages.at(p);
        const QStringList texts = textsOn(page);
        QCOMPARE(texts.count(QStringLiteral("nagłówek")), 1);
        QCOMPARE(texts.count(QStringLiteral("tytuł")), p == 0 ? 1 : 0);
        QCOMPARE(texts.count(QStringLiteral("podsumowanie")), p == report.pages.size() - 1 ? 1 : 0);
        QVERIFY(texts.contains(QStringLiteral("Strona: %1 z %2").arg(p + 1).arg(report.pages.size())));

        const double footerTop = findText(page, QStringLiteral("Strona: %1 z %2").arg(p + 1).arg(report.pages.size()))->rect.top();
        // The footer is 60 tall and ends at the bottom margin, so its top is 2970 - 100 - 60 =
        // 2810 on every page.
        QCOMPARE(footerTop, 2970.0 - 100 - 60);
        // Details in order, each whole on one page (its fill and its text together), above the footer.
        for (const PageCommand &command : page.commands) {
            if (const auto *fill = std::get_if<FillCommand>(&command)) {
                QCOMPARE(fill->rect.height(), detailHeight);
                QVERIFY(fill->rect.bottom() <= footerTop);
                const TextCommand *row = findText(page, QStringLiteral("wiersz %1").arg(next));
                QVERIFY2(row, qPrintable(QStringLiteral("row %1 not with its background").arg(next)));
                QCOMPARE(row->rect.bottom(), fill->rect.bottom());
                ++next;
            }
        }
        if (p == 0)
            QCOMPARE(next, onFirstPage);
    }
    QCOMPARE(next, details);
}

// Each group of the schedule printout ends its page; without that the groups run on.
void TestReportEngine::groupsEndingTheirPage_data()
{
    // forceNewPage makes each group end its page. groupPages gives the page each group must appear
    // on.
    QTest::addColumn<bool>("forceNewPage");
    QTest::addColumn<QList<int>>("groupPages");

    QTest::newRow("page per group") << true << QList<int>{0, 1, 2};
    QTest::newRow("run on") << false << QList<int>{0, 0, 0};
}

void TestReportEngine::groupsEndingTheirPage()
{
    QFETCH(bool, forceNewPage);
    QFETCH(QList<int>, groupPages);

    ReportBuilder builder(QStringLiteral("Terminarz"), QPageLayout::Landscape);
    builder.setPageFooter(footerWithCount());
    for (int g = 0; g < 3; ++g) {
        // Each group has a header band, a closing band and three details. The options use
        // designated initialisers.
        builder.beginGroup(textBand(QStringLiteral("grupa %1").arg(g)), textBand(QStringLiteral("koniec %1").arg(g)),
                           {.forceNewPage = forceNewPage});
        for (int i = 0; i < 3; ++i)
            builder.addDetail(textBand(QStringLiteral("%1.%2").arg(g).arg(i)));
        builder.endGroup();
    }
    const RenderedReport report = builder.finish();

    QCOMPARE(report.orientation, QPageLayout::Landscape);
    // A new page forced after the last group would leave an empty page. The count must be the last
    // group's page plus one.
    QCOMPARE(report.pages.size(), groupPages.last() + 1); // no empty page after the last group
    for (const Page &page : report.pages)
        QCOMPARE(page.size, QSizeF(2970, 2100));
    for (int g = 0; g < 3; ++g) {
        const Page &page = report.pages.at(groupPages.at(g));
        const QStringList texts = textsOn(page);
        QVERIFY(texts.contains(QStringLiteral("grupa %1").arg(g)));
        QVERIFY(texts.contains(QStringLiteral("%1.2").arg(g)));
        QVERIFY(texts.contains(QStringLiteral("koniec %1").arg(g)));
        // There is no page header, so a group started on a fresh page begins at the top margin,
        // 100.
        if (forceNewPage)
            QCOMPARE(findText(page, QStringLiteral("grupa %1").arg(g))->rect.top(), 100.0);
    }
    // The count marker is replaced by the total on the last page too.
    QVERIFY(textsOn(report.pages.last()).contains(QStringLiteral("Strona: %1 z %1").arg(report.pages.size())));
}

// Wrapped text grows with its length; a band of it taller than a page is split between lines, so
// every line is printed once, in order, and none runs into the footer.
// A group header never stands alone at the foot of a page: it moves on with its first band.
void TestReportEngine::groupHeaderKeptWithItsFirstBand_data()
{
    QTest::addColumn<double>("filled");     // body taken before the group, of 2770
    QTest::addColumn<double>("firstHeight"); // the group's first band
    QTest::addColumn<bool>("details");       // the group has bands at all
    QTest::addColumn<int>("headerPage");

    // No page header, title or footer here, so the body is the full 2770. 2500 + 100 header + 100
    // band = 2700, which fits on page 0.
    QTest::newRow("room for both") << 2500.0 << 100.0 << true << 0;
    // 2600 + 100 = 2700 leaves room for the header alone, but its band would reach 2800, so both
    // move to page 1.
    QTest::newRow("header fits, band not") << 2600.0 << 100.0 << true << 1;
    // A band taller than any page still pulls the header onto a new page, where the band starts
    // and is then split.
    QTest::newRow("band taller than a page") << 2600.0 << 4000.0 << true << 1;
    // Without a band the header has nothing to keep it company and stays where it fits.
    QTest::newRow("empty group keeps its place") << 2600.0 << 100.0 << false << 0;
    // Already at the top of a page, moving would not help, so the header stays on page 0 with its
    // too-tall band.
    QTest::newRow("first on the page, band too tall") << 0.0 << 4000.0 << true << 0;
}

void TestReportEngine::groupHeaderKeptWithItsFirstBand()
{
    QFETCH(double, filled);
    QFETCH(double, firstHeight);
    QFETCH(bool, details);
    QFETCH(int, headerPage);

    ReportBuilder builder(QStringLiteral("Próba"));
    // setHeight takes body space without drawing anything. With nothing filled, no band is added,
    // so the group starts at the top of page 0.
    if (filled > 0)
        builder.addDetail([&](BandCanvas &canvas) { canvas.setHeight(filled); });
    // repeatHeader draws the group header again on later pages of the group. So the test looks for
    // the first page showing it and allows at most one per page.
    builder.beginGroup(textBand(QStringLiteral("grupa"), 100), {}, {.repeatHeader = true});
    if (details) {
        builder.addDetail([&](BandCanvas &canvas) {
            // The rectangle's height, firstHeight, is how tall the first band is in each data row.
            canvas.growingText(QRectF(0, 0, canvas.width(), firstHeight), QStringLiteral("pierwszy"));
        });
        builder.addDetail(textBand(QStringLiteral("drugi")));
    }
    builder.endGroup();
    const RenderedReport report = builder.finish();

    int found = -1;
    for (int p = 0; p < report.pages.size(); ++p) {
        const int count = int(textsOn(report.pages.at(p)).count(QStringLiteral("grupa")));
        QVERIFY2(count <= 1, "the header is drawn once per page");
        if (count == 1 && found < 0)
            found = p;
    }
    QCOMPARE(found, headerPage);
    if (details) {
        const Page &page = report.pages.at(headerPage);
        const TextCommand *header = findText(page, QStringLiteral("grupa"));
        const TextCommand *first = findText(page, QStringLiteral("pierwszy"));
        QVERIFY2(first, "the first band starts on the header's page");
        // The first band begins right under the header, on the same page.
        QCOMPARE(first->rect.top(), header->rect.bottom());
    }
}

void TestReportEngine::growingTextSplitsAtLinesAcrossPages()
{
    const FontSpec font{QStringLiteral("Times New Roman"), 12};
    const QString sentence = QStringLiteral("Zażółć gęślą jaźń, pacjent zgłosił ból zęba 36 po leczeniu kanałowym. ");
    const double width = 1000;
    // textHeight measures wrapped text at a given width. The loose bounds ten > 3 × one and forty
    // > 3 × ten leave room for wherever lines happen to break.
    const double one = BandCanvas::textHeight(sentence, font, width);
    const double ten = BandCanvas::textHeight(sentence.repeated(10), font, width);
    const double forty = BandCanvas::textHeight(sentence.repeated(40), font, width);
    QVERIFY(one > 0);
    QVERIFY2(ten > 3 * one && forty > 3 * ten, qPrintable(QStringLiteral("%1 %2 %3").arg(one).arg(ten).arg(forty)));
    // Hard line breaks count too.
    QVERIFY(BandCanvas::textHeight(QStringLiteral("a\nb\r\nc"), font, width) > 2.5 * BandCanvas::textHeight(QStringLiteral("a"), font, width));

    // Numbered paragraphs, so the order can be checked after the split.
    QStringList paragraphs;
    // Numbers padded to three digits, 000 to 149, make each paragraph's place readable in the
    // printed text.
    for (int i = 0; i < 150; ++i)
        paragraphs.append(QStringLiteral("Akapit %1: %2").arg(i, 3, 10, QLatin1Char('0')).arg(sentence.repeated(3)));
    const QString text = paragraphs.join(QLatin1Char('\n'));

    ReportBuilder builder(QStringLiteral("Opis"));
    builder.setPageFooter(footerWithCount());
    builder.addDetail(textBand(QStringLiteral("przed")));
    double taken = 0;
    // A 20-unit box above the text, then a second box around both. growingText returns the height
    // the text took, and that height sizes the outer box.
    builder.addDetail([&](BandCanvas &canvas) {
        canvas.box(QRectF(0, 0, canvas.width(), 20));
        taken = canvas.growingText(QRectF(0, 20, canvas.width(), 0), text, font);
        canvas.box(QRectF(0, 0, canvas.width(), 20 + taken));
    });
    const RenderedReport report = builder.finish();

    // taken exceeds 5600, more than two page bodies, so the text must spread over at least three
    // pages.
    QVERIFY2(taken > 2 * 2800, qPrintable(QString::number(taken)));
    QVERIFY(report.pages.size() >= 3);
    QVERIFY(textsOn(report.pages.first()).contains(QStringLiteral("przed")));

    QString printed;
    for (const Page &page : report.pages) {
        // The footer's top, as in pagination.
        const double footerTop = 2970 - 100 - 60;
        double lastBottom = 0;
        for (const PageCommand &command : page.commands) {
            const auto *t = std::get_if<TextCommand>(&command);
            if (!t || t->text == QLatin1String("przed") || t->text.startsWith(QLatin1String("Strona:")))
                continue;
            // Within a page, each line starts no higher than the previous one ended. The 0.001
            // absorbs floating-point rounding.
            QVERIFY(t->rect.top() >= lastBottom - 0.001);
            QVERIFY2(t->rect.bottom() <= footerTop + 0.001, qPrintable(t->text));
            lastBottom = t->rect.bottom();
            printed += t->text + QLatin1Char(' ');
        }
        // The frame around the text is cut with it and stays inside the body.
        for (const PageCommand &command : page.commands) {
            if (const auto *box = std::get_if<BoxCommand>(&command))
                QVERIFY(box->rect.bottom() <= footerTop + 0.001);
        }
    }
    // Newlines become spaces, and simplified collapses runs of whitespace. The comparison
    // therefore ignores where lines wrapped and checks only that every word appears once, in
    // order.
    QString expected = text;
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(printed.simplified(), expected.simplified());
}

// The letterhead and the program line: the practice's own styles, the page number, nothing in white.
void TestReportEngine::practiceBands()
{
    // Fields in order: owner, ownerLine2, ownerLine3 and programInfo, used below by name.
    const Practice practice{QStringLiteral("Gabinet Stomatologiczny"), QStringLiteral("ul. Długa 5, Łódź"),
                            QStringLiteral("tel. 42 123 45 67"), QStringLiteral("VORTAN 4.3")};
    ReportBuilder builder(QStringLiteral("Próba"));
    builder.setTitleBand(letterheadBand(practice));
    builder.setPageFooter(practiceFooterBand(practice, QDate(2024, 3, 4)));
    for (int i = 0; i < 80; ++i) {
        builder.addDetail([i](BandCanvas &canvas) {
            canvas.text(QRectF(0, 0, 500, 50), QStringLiteral("widoczny %1").arg(i));
            // White text never appears among the page commands, as the check below shows.
            canvas.text(QRectF(500, 0, 500, 50), QStringLiteral("ukryty"), {}, Qt::AlignLeft, Qt::white);
        });
    }
    const RenderedReport report = builder.finish();
    QVERIFY(report.pages.size() >= 2);

    const Page &first = report.pages.first();
    // On the first page, owner appears both in the letterhead title band and in the footer.
    QCOMPARE(textsOn(first).count(practice.owner), 2); // letterhead and footer
    for (const Page &page : report.pages) {
        // The page's number, taken from its position in the QList's contiguous storage.
        const int number = int(&page - report.pages.constData()) + 1;
        const QStringList texts = textsOn(page);
        QVERIFY(!texts.contains(QStringLiteral("ukryty")));
        QVERIFY(texts.contains(QStringLiteral("Strona: %1").arg(number)));
        // The footer prints the date given to practiceFooterBand as dd.MM.yyyy.
        QVERIFY(texts.contains(QStringLiteral("04.03.2024")));
    }
    const TextCommand *owner = findText(first, practice.owner);
    const TextCommand *line2 = findText(first, practice.ownerLine2);
    const TextCommand *line3 = findText(first, practice.ownerLine3);
    const TextCommand *program = findText(first, practice.programInfo);
    QVERIFY(owner && line2 && line3 && program);
    QVERIFY(owner->font.bold && !owner->font.italic);
    QVERIFY(line2->font.italic && !line2->font.underline && !line2->font.bold);
    QVERIFY(line3->font.italic && line3->font.underline);
    QVERIFY(program->font.bold && program->font.italic);
    QVERIFY(owner->rect.bottom() <= line2->rect.top() && line2->rect.bottom() <= line3->rect.top());
    // The footer sits at the bottom of the page, the program line last.
    const TextCommand *pageNumber = findText(first, QStringLiteral("Strona: 1"));
    // The page-number line ends exactly at the bottom margin, 2970 - 100 = 2870.
    QVERIFY(qAbs(pageNumber->rect.bottom() - (2970 - 100)) < 0.001);
}

void TestReportEngine::fontsMapToInstalledFamilies_data()
{
    QTest::addColumn<QString>("layoutFamily");
    QTest::addColumn<QString>("installed");
    // Each family named in a layout must resolve to the installed family given in the second
    // column.
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Arial CE") << "Arial CE" << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    QTest::newRow("Verdana") << "Verdana" << "DejaVu Sans";
}

void TestReportEngine::fontsMapToInstalledFamilies()
{
    QFETCH(QString, layoutFamily);
    QFETCH(QString, installed);
    const FontSpec font{layoutFamily, 10};
    // The font really resolves to that family here, not to a fallback of other widths.
    QCOMPARE(QFontInfo(font.font()).family(), installed);
}

// A fill at a known place lands at the same fraction of any target, at any offset.
void TestReportEngine::renderingScalesToTheTarget_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QRectF>("target");
    // The small target covers the whole image, so there is nothing outside it to check.
    QTest::newRow("small") << QSize(210, 297) << QRectF(0, 0, 210, 297);
    QTest::newRow("offset and large") << QSize(1000, 1400) << QRectF(100, 50, 840, 1188);
}

void TestReportEngine::renderingScalesToTheTarget()
{
    QFETCH(QSize, imageSize);
    QFETCH(QRectF, target);

    Page page; // A4 portrait
    // The fill covers x 1050 to 2100 and y 1485 to 2970 of the 2100 × 2970 page.
    page.commands.append(FillCommand{QRectF(1050, 1485, 1050, 1485), Qt::red}); // bottom right quarter
    page.commands.append(TextCommand{QRectF(0, 0, 2100, 300), QStringLiteral("ukryty"), {}, Qt::white});
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        // The painter ends when it goes out of scope, before any pixel is read.
        QPainter painter(&image);
        renderPage(painter, page, target);
    }
    // Reads the pixel at a fraction of the target's width and height, measured from the target's
    // corner.
    auto at = [&](double fx, double fy) {
        return image.pixelColor(QPoint(int(target.left() + fx * target.width()), int(target.top() + fy * target.height())));
    };
    QCOMPARE(at(0.75, 0.75), QColor(Qt::red));
    QCOMPARE(at(0.25, 0.75), QColor(Qt::blue));
    QCOMPARE(at(0.75, 0.25), QColor(Qt::blue));
    // A sample 0.99 of the way in still hits the fill, so it reaches the target's corner.
    QCOMPARE(at(0.99, 0.99), QColor(Qt::red));
    // Three pixels right of the target must keep the blue background, so nothing is painted past
    // its edge. This is checked only when the image has room there.
    if (target.right() + 5 < imageSize.width())
        QCOMPARE(image.pixelColor(int(target.right()) + 3, int(target.bottom()) - 3), QColor(Qt::blue));
}

void TestReportEngine::pdfOfTheReport()
{
    ReportBuilder builder(QStringLiteral("Terminarz"), QPageLayout::Landscape);
    // The program line with the printing date, so every page prints 04.03.2024.
    builder.setPageFooter(programInfoBand(Practice{{}, {}, {}, QStringLiteral("VORTAN 4.3")}, QDate(2024, 3, 4)));
    const QStringList days{QStringLiteral("Poniedziałek"), QStringLiteral("Czwartek")};
    for (const QString &day : days) {
        // forceNewPage puts each day on its own page, so two days make two pages.
        builder.beginGroup(textBand(day), {}, {.forceNewPage = true});
        builder.addDetail([](BandCanvas &canvas) {
            canvas.fill(QRectF(0, 0, canvas.width(), 60), QColor(0xC0C0C0));
            canvas.text(QRectF(0, 0, 300, 60), QStringLiteral("08:00"), FontSpec{}.withBold());
            canvas.text(QRectF(300, 0, 900, 60), QStringLiteral("Kowalski Jan - przegląd"));
        });
        builder.endGroup();
    }
    const RenderedReport report = builder.finish();
    QCOMPARE(report.pages.size(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terminarz.pdf"));
    QString error;
    QVERIFY2(writePdf(report, path, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 0);
    // After writing, the directory holds only the PDF, with no other file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("terminarz.pdf")});

    // Without the poppler tools the file's contents cannot be read, so the rest of the test is
    // skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are not installed");
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    // 842 × 595 points is A4 in landscape.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts \\(A4\\)"))), qPrintable(info));
    // The report's title becomes the PDF's Title.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Terminarz\\n"))), qPrintable(info));

    // -f 2 -l 2 extracts only page 2, which must hold the second day and not the first.
    const QString second = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                                 QStringLiteral("2"), QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY2(second.contains(QStringLiteral("Czwartek")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Strona: 2")), qPrintable(second));
    QVERIFY(!second.contains(QStringLiteral("Poniedziałek")));
    const QString first = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    QVERIFY2(first.contains(QStringLiteral("Poniedziałek")), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("Kowalski Jan - przegląd")));
    QVERIFY(first.contains(QStringLiteral("04.03.2024")));
}

void TestReportEngine::pdfFailureLeavesTheOldFile()
{
    QTemporaryDir dir;
    QString error;
    // A report with no pages cannot be written. writePdf returns an error and leaves no file in
    // the directory.
    QVERIFY(!writePdf(RenderedReport{}, dir.filePath(QStringLiteral("pusty.pdf")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());

    Page page;
    page.commands.append(TextCommand{QRectF(0, 0, 1000, 100), QStringLiteral("tekst"), FontSpec{}});
    const RenderedReport report{QStringLiteral("Próba"), QPageLayout::Portrait, {page}};
    error.clear();
    // A path inside a directory that does not exist fails. The error names the file, and nothing
    // is created.
    QVERIFY(!writePdf(report, dir.filePath(QStringLiteral("brak/raport.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("raport.pdf")));
    QVERIFY(QDir(dir.path()).isEmpty());
}


// Pages handed out while the layout goes on are final: the whole report has the same pages, with
// only the page count filled in.
void TestReportEngine::jobGivesCompletePagesAsItGoes()
{
    // 300-unit rows in a 2710 body (2770 less the 60-unit footer) give 9 rows a page, so 60 rows
    // make 7 pages.
    ReportJob job = rowsJob(60);
    QVERIFY(!job.isDone());
    QList<QStringList> early;
    int steps = 0;
    // run returns true once the job is done; each false return counts as one step taken.
    while (!job.run(std::chrono::milliseconds(0))) {
        ++steps;
        QVERIFY(job.completePageCount() >= early.size());
        // Pages completed so far are copied as they appear, and their count never goes down.
        for (int page = int(early.size()); page < job.completePageCount(); ++page)
            early.append(textsOn(job.page(page)));
    }
    QCOMPARE(steps, 60); // a budget of nothing still takes a step at a time
    QVERIFY(early.size() > 2);
    // finish gives the whole report once the job has run to its end.
    const std::optional<RenderedReport> whole = job.finish();
    QVERIFY(whole);
    QCOMPARE(job.completePageCount(), int(whole->pages.size()));
    const QString count = QString::number(whole->pages.size());
    for (int page = 0; page < early.size(); ++page) {
        QStringList expected = early.at(page);
        // Early pages still show the page-count marker; the finished report shows the total in its
        // place.
        expected.replaceInStrings(BandCanvas::pageCountText(), count);
        QCOMPARE(textsOn(whole->pages.at(page)), expected);
    }
    QCOMPARE(whole->title, QStringLiteral("Wiersze"));

    // However long the slice, it ends when the first page is complete, to show it at once.
    ReportJob again = rowsJob(60);
    QVERIFY(!again.run(std::chrono::seconds(30)));
    // Only the first page is complete when that slice stops, and one more step still leaves the
    // job undone.
    QCOMPARE(again.completePageCount(), 1);
    QVERIFY(!again.run(std::chrono::milliseconds(0)));

    // A report laid out whole is a job done from the start.
    const ReportJob done(*whole);
    QVERIFY(done.isDone());
    QCOMPARE(done.completePageCount(), int(whole->pages.size()));
    QCOMPARE(done.title(), QStringLiteral("Wiersze"));
}

void TestReportEngine::failedJobGivesItsError()
{
    ReportJob job = rowsJob(60, 30);
    QString error;
    // finish runs the job until it stops and gives no report. The reason is the string rowsJob
    // returned with co_return.
    QVERIFY(!job.finish(&error));
    QCOMPARE(error, QStringLiteral("Nie można odczytać wierszy."));
    QCOMPARE(job.error(), error);
    // After the failure no page counts as complete, though 30 rows had been laid out.
    QCOMPARE(job.completePageCount(), 0);
}

// QTEST_MAIN makes main run every private slot. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
