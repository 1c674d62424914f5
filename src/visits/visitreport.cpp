#include "visitreport.h"

#include "reports/reportbuilder.h"
#include "reports/reporttable.h"

#include "core/dates.h"

#include <QPainter>

#include <algorithm>

namespace vortan::reports {

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Grey(0x80, 0x80, 0x80);

QString amountText(const std::optional<Money> &amount)
{
    return amount ? moneyText(*amount, true) : QString();
}

// The small flourish under the heading: a rule with a diamond in its middle.
QImage ornament()
{
    QImage image(300, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(10, 15), QPointF(125, 15));
    painter.drawLine(QPointF(175, 15), QPointF(290, 15));
    painter.setBrush(Silver);
    const QPointF diamond[] = {{150, 3}, {165, 15}, {150, 27}, {135, 15}};
    painter.drawPolygon(diamond, 4);
    return image;
}

Band headingBand(const visits::VisitSheet &sheet, const QDateTime &printed, const FontSpec &font)
{
    return [&sheet, printed, font](BandCanvas &c) {
        const FontSpec big = font.withSize(12).withBold();
        const double titleWidth = BandCanvas::textWidth(QStringLiteral("WIZYTA"), big) + 40;
        c.fill(QRectF(12, 12, titleWidth, 64), Silver);
        c.text(QRectF(0, 0, titleWidth, 70), QStringLiteral("WIZYTA"), big, Qt::AlignCenter);
        c.picture(QRectF(0, 78, 300, 30), ornament());

        // The time of printing on a silver box with a grey shadow. The old sheet wrote it in white,
        // which the engine keeps for hidden text: black stays legible on silver and on paper.
        const QRectF stamp(0, 120, 500, 60);
        c.fill(stamp.translated(8, 8), Grey);
        c.fill(stamp, Silver);
        c.text(stamp, printed.toString(QStringLiteral("dd.MM.yyyy HH:mm")), font.withBold().withItalic(), Qt::AlignCenter);

        const QString doctor = QString(sheet.doctorTitle + QLatin1Char(' ') + sheet.doctorName).trimmed();
        c.text(QRectF(0, 200, 1050, 55), doctor, font);
        c.text(QRectF(0, 255, 1050, 45), sheet.programInfo, font.withSize(7).withBold().withItalic());

        // The practice, centred in a frame over a silver shadow.
        const double left = 1100;
        const double width = c.width() - left - 10;
        const struct
        {
            QString text;
            FontSpec font;
        } lines[] = {{sheet.owner, font.withBold()},
                     {sheet.ownerLine2, font.withItalic()},
                     {sheet.ownerLine3, font.withItalic().withUnderline()}};
        double height = 20;
        for (const auto &line : lines)
            if (!line.text.isEmpty())
                height += BandCanvas::textHeight(line.text, line.font, width - 40);
        height = std::max(height + 20, 160.0);
        const QRectF frame(left, 0, width, height);
        c.fill(frame.translated(10, 10), Silver);
        c.fill(frame, Qt::white);
        c.box(frame, 3);
        double y = 20;
        for (const auto &line : lines) {
            if (line.text.isEmpty())
                continue;
            y += c.growingText(QRectF(left + 20, y, width - 40, 0), line.text, line.font, Qt::AlignHCenter);
        }
        c.setHeight(std::max(height + 10, 300.0) + 30);
    };
}

Band visitBlockBand(const visits::VisitSheet &sheet, const FontSpec &font)
{
    return [&sheet, font](BandCanvas &c) {
        const FontSpec caption = font.withSize(8).withItalic().withUnderline();
        const FontSpec value = font.withBold();
        const struct
        {
            QString caption;
            QString value;
            double left;
            double width;
        } fields[] = {
            {QStringLiteral("Numer"), sheet.number >= 1 ? QString::number(sheet.number) : QString(), 0, 200},
            {QStringLiteral("Pacjent"), sheet.patientInfo, 200, 1100},
            {QStringLiteral("Data"), sheet.date.isValid() ? DateText::of(sheet.date) : QString(), 1300, 300},
            {QStringLiteral("Godzina"), sheet.time.isValid() ? sheet.time.toString(QStringLiteral("HH:mm")) : QString(),
             1600, 300},
        };
        for (const auto &field : fields) {
            c.text(QRectF(field.left, 0, field.width, 40), field.caption, caption);
            c.text(QRectF(field.left, 40, field.width - 20, 55), field.value, value);
        }
        c.fill(QRectF(0, 110, c.width(), 20), Silver);
        c.text(QRectF(0, 145, c.width(), 55), QStringLiteral("Przebieg wizyty"), font.withBold().withUnderline());
    };
}

} // namespace

RenderedReport visitReport(const visits::VisitSheet &sheet, const QDateTime &printed)
{
    ReportBuilder report(sheet.title());
    const FontSpec font{QStringLiteral("Verdana"), 10};
    report.setTitleBand(headingBand(sheet, printed, font));
    report.addDetail(visitBlockBand(sheet, font));
    // The course on its own, so that a long one breaks between pages at a line.
    report.addDetail([&sheet, font](BandCanvas &c) {
        c.growingText(QRectF(0, 0, c.width(), 0), sheet.description, font);
        c.setHeight(c.height() + 40);
    });

    const ReportTable table({{QStringLiteral("Lp"), 1}, {QStringLiteral("Opis"), 8}, TableColumn::money(QStringLiteral("Winien"), 2.5)},
                            report.bodyWidth(), font);
    const FontSpec heading = font.withBold().withItalic().withUnderline();
    report.beginGroup(
        [&table, heading](BandCanvas &c) {
            for (int column = 0; column < table.columnCount(); ++column)
                c.text(QRectF(table.left(column) + ReportTable::Padding, 0, table.width(column) - 2 * ReportTable::Padding, 60),
                       table.column(column).title, heading, table.column(column).alignment | Qt::AlignVCenter);
            c.setHeight(70);
        },
        {}, {.repeatHeader = true});
    for (const visits::VisitSheet::Line &line : sheet.lines) {
        report.addDetail([&table, &line, font](BandCanvas &c) {
            const double pad = ReportTable::Padding;
            const double textHeight =
                c.growingText(QRectF(table.left(1) + pad, 5, table.width(1) - 2 * pad, 50), line.description, font);
            // The number and the amount stand level with the description's first line.
            c.text(QRectF(table.left(0) + pad, 5, table.width(0) - 2 * pad, 50), QString::number(line.number), font,
                   Qt::AlignLeft | Qt::AlignTop);
            c.text(QRectF(table.left(2) + pad, 5, table.width(2) - 2 * pad, 50), amountText(line.owed), font.withBold(),
                   Qt::AlignRight | Qt::AlignTop);
            const double bottom = 5 + std::max(textHeight, 50.0) + 5;
            c.line(QPointF(0, bottom), QPointF(c.width(), bottom), 2, Silver);
            c.setHeight(bottom + 2);
        });
    }
    report.endGroup();

    report.setSummary([&sheet, font, heading](BandCanvas &c) {
        const double columnWidth = 400;
        const double first = c.width() - 3 * columnWidth;
        const QString titles[] = {QStringLiteral("Winien"), QStringLiteral("Wpłata"), QStringLiteral("Saldo")};
        const QString values[] = {amountText(sheet.owed), amountText(sheet.paid), amountText(sheet.balance)};
        for (int i = 0; i < 3; ++i)
            c.text(QRectF(first + i * columnWidth, 40, columnWidth - 10, 55), titles[i], heading,
                   Qt::AlignRight | Qt::AlignVCenter);
        const QRectF bar(0, 100, c.width(), 65);
        c.fill(bar, Silver);
        c.text(QRectF(10, bar.top(), first - 20, bar.height()), QStringLiteral("RAZEM:"), font.withBold());
        for (int i = 0; i < 3; ++i)
            c.text(QRectF(first + i * columnWidth, bar.top(), columnWidth - 10, bar.height()), values[i], font.withBold(),
                   Qt::AlignRight | Qt::AlignVCenter);

        c.text(QRectF(0, 210, 250, 55), QStringLiteral("Uwaga!"), font.withBold());
        const double note = c.growingText(
            QRectF(250, 210, c.width() - 250, 55),
            QStringLiteral("Warunkiem udzielenia gwarancji na usługi medyczne są wizyty kontrolne co sześć miesięcy."),
            font.withUnderline());
        const double signature = 210 + note + 200;
        const QRectF place(c.width() - 800, signature, 800, 50);
        c.text(place, QStringLiteral(". . . . . . . . . . . . . . . . . . . . . . . "), font, Qt::AlignCenter);
        c.text(place.translated(0, 50), QStringLiteral("czytelny podpis Pacjenta"), font.withSize(8), Qt::AlignCenter);
    });
    return report.finish();
}

} // namespace vortan::reports
