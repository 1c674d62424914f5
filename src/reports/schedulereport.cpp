#include "schedulereport.h"

#include "core/dates.h"

#include <algorithm>

namespace vortan::reports {

RenderedReport scheduleReport(const QList<schedule::SchedulePrintout::Row> &rows, const QString &doctorName,
                              const Practice &practice, const QDate &printed)
{
    ReportBuilder report(QStringLiteral("Terminarz"), QPageLayout::Landscape);
    const FontSpec plain{QStringLiteral("Arial"), 9};
    const double timeWidth = 150;
    report.setTitleBand([&](BandCanvas &c) {
        c.text(QRectF(0, 0, c.width(), 80), QStringLiteral("Terminarz"), plain.withSize(14).withBold(), Qt::AlignCenter);
        c.text(QRectF(0, 80, c.width(), 60), QStringLiteral("Terminarz dla Lekarza: ") + doctorName, plain.withSize(11),
               Qt::AlignCenter);
    });
    report.setPageFooter(practiceFooterBand(practice, printed, plain));

    const double dayWidth = (report.bodyWidth() - timeWidth) / 3;
    int index = 0;
    for (qsizetype at = 0; at < rows.size();) {
        const schedule::SchedulePrintout::Row &first = rows.at(at);
        report.beginGroup(
            [&, first](BandCanvas &c) {
                c.text(QRectF(0, 0, timeWidth, 70), QStringLiteral("godzina"), plain.withBold(), Qt::AlignCenter);
                for (int day = 0; day < 3; ++day)
                    c.text(QRectF(timeWidth + day * dayWidth, 0, dayWidth, 70),
                           first.dayNames[day] + QStringLiteral("  ") + DateText::of(first.dates[day]), plain.withBold(),
                           Qt::AlignCenter);
                c.text(QRectF(0, 70, c.width(), 50), QStringLiteral("Tydzień nr: ") + QString::number(first.week),
                       plain.withItalic(), Qt::AlignRight | Qt::AlignVCenter);
                c.line(QPointF(0, 120), QPointF(c.width(), 120));
            },
            {}, {.forceNewPage = true, .repeatHeader = true});
        // The rows of one three-day group: they share its first date.
        for (; at < rows.size() && rows.at(at).dates[0] == first.dates[0]; ++at) {
            const schedule::SchedulePrintout::Row &row = rows.at(at);
            const bool silver = index++ % 2 == 1;
            report.addDetail([&, row, silver](BandCanvas &c) {
                // A row is one line high and grows for a long note, wrapped inside its day.
                const double oneLine = 42;
                const double padding = 3;
                double height = oneLine;
                for (const QString &text : row.texts)
                    height = std::max(height, BandCanvas::textHeight(text, plain, dayWidth - 20) + 2 * padding);
                if (silver)
                    c.fill(QRectF(0, 0, c.width(), height), QColor(0xC0, 0xC0, 0xC0));
                c.text(QRectF(10, 0, timeWidth - 10, oneLine), row.time.toString(QStringLiteral("HH:mm")), plain.withBold());
                for (int day = 0; day < 3; ++day) {
                    const QRectF cell(timeWidth + day * dayWidth + 10, 0, dayWidth - 20, height);
                    if (BandCanvas::textHeight(row.texts[day], plain, cell.width()) + 2 * padding <= oneLine)
                        c.text(QRectF(cell.left(), 0, cell.width(), oneLine), row.texts[day], plain);
                    else
                        c.growingText(cell.adjusted(0, padding, 0, -padding), row.texts[day], plain);
                }
                c.setHeight(height);
            });
        }
        report.endGroup();
    }
    return report.finish();
}

RenderedReport scheduleReport(const schedule::SchedulePrintout::Printout &printout, const QDate &printed)
{
    return scheduleReport(printout.rows, printout.doctorName,
                          {printout.owner, printout.ownerLine2, printout.ownerLine3, printout.programInfo}, printed);
}

} // namespace vortan::reports
