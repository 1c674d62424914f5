#include "reports/reportrenderer.h"
#include "reports/schedulereport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;
using Row = schedule::SchedulePrintout::Row;

namespace {

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The height of the silver fill of the row whose time is `time`, or 0.
double rowHeight(const RenderedReport &report, const QString &time)
{
    for (const Page &page : report.pages) {
        for (const PageCommand &command : page.commands) {
            const auto *text = std::get_if<TextCommand>(&command);
            if (!text || text->text != time)
                continue;
            for (const PageCommand &other : page.commands) {
                const auto *fill = std::get_if<FillCommand>(&other);
                if (fill && fill->rect.top() <= text->rect.top() + 1 && fill->rect.bottom() > text->rect.top() + 1)
                    return fill->rect.height();
            }
        }
    }
    return 0;
}

} // namespace

class TestScheduleReport : public QObject
{
    Q_OBJECT

private slots:
    void longNoteGrowsItsRowAndPrintsWhole();
};

// A note longer than the day column is wrapped: its row grows, the other rows keep one line, and
// every word reaches the paper.
void TestScheduleReport::longNoteGrowsItsRowAndPrintsWhole()
{
    const config::DaySettings day; // 08:00-22:00 by 30 minutes
    QList<Row> rows = schedule::SchedulePrintout::slotRows(QDate(2026, 12, 9), 1, day);
    QCOMPARE(rows.size(), 56);
    const QString note = QStringLiteral("Kowalska Anna - kontrola po ekstrakcji, pacjentka prosi o znieczulenie "
                                        "miejscowe i o zaświadczenie do pracy, zadzwonić dzień wcześniej");
    rows[1].texts[1] = note; // 08:30, a silver row
    rows[3].texts[0] = QStringLiteral("Nowak Jan - przegląd"); // 09:30

    const RenderedReport report = scheduleReport(rows, QStringLiteral("dr Lis"), Practice{}, QDate(2026, 12, 9));
    QCOMPARE(report.pages.size(), 2); // still a page per three days
    const double oneLine = rowHeight(report, QStringLiteral("09:30"));
    QVERIFY(oneLine > 0);
    QVERIFY2(rowHeight(report, QStringLiteral("08:30")) > 1.5 * oneLine,
             qPrintable(QString::number(rowHeight(report, QStringLiteral("08:30")))));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terminarz.pdf"));
    QString error;
    QVERIFY2(writePdf(report, path, &error), qPrintable(error));
    const QString text = pdfText(path).simplified();
    QVERIFY2(text.contains(note), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Nowak Jan - przegląd")));
}

QTEST_MAIN(TestScheduleReport)
#include "tst_schedulereport.moc"
