#include "reports/historyreport.h"

#include "core/dates.h"

namespace vortan::reports {

namespace {

const QColor Silver(192, 192, 192);
const QColor Hidden(Qt::white); // drawn as nothing, keeping its room

QString field(const QVariantMap &row, const char *column)
{
    return DateText::ofValue(row.value(QLatin1String(column)));
}

// Draws in its colour, or only takes the room when the colour is the hidden one.
struct Pen
{
    BandCanvas &c;
    bool visible;

    QColor ink(const QColor &color = Qt::black) const { return visible ? color : Hidden; }
    void fill(const QRectF &rect, const QColor &color) const
    {
        if (visible)
            c.fill(rect, color);
        else
            c.setHeight(rect.bottom());
    }
    void box(const QRectF &rect, double width = 2) const
    {
        if (visible)
            c.box(rect, width);
        else
            c.setHeight(rect.bottom());
    }
};

// Columns: description, date of the visit, date of printing, status, signature.
constexpr double ColumnLeft[] = {0, 960, 1200, 1440, 1520};
constexpr double ColumnWidth[] = {950, 235, 235, 75, 380};

} // namespace

QString historyPatientName(const QVariantMap &patient)
{
    const QString surname = patient.value(QStringLiteral("NAZWISKO")).toString();
    const QString name = patient.value(QStringLiteral("IMIE")).toString();
    if (surname.isEmpty())
        return name;
    return name.isEmpty() ? surname : surname + QLatin1Char(' ') + name;
}

QString historyReportTitle(const QVariantMap &patient, HistoryPrintMode mode)
{
    return QStringLiteral("Historia Pacjenta: ") + historyPatientName(patient)
           + (mode == HistoryPrintMode::Whole ? QStringLiteral(" (całość) - ") : QStringLiteral(" (tylko nowe) - "))
           + QStringLiteral("VORTAN DEMO");
}

RenderedReport historyReport(const HistorySheet &sheet, HistoryPrintMode mode, const QDate &printed)
{
    ReportBuilder report(historyReportTitle(sheet.patient, mode));
    const bool whole = mode == HistoryPrintMode::Whole;
    const FontSpec normal; // Arial 10 pt
    const FontSpec caption = normal.withSize(7).withItalic().withUnderline();
    const FontSpec value = normal.withSize(9).withBold();
    const Practice practice = sheet.practice;

    report.setPageFooter([practice, printed, whole](BandCanvas &c) {
        const Band footer = programInfoBand(practice, printed, FontSpec{}.withSize(8));
        if (whole) {
            footer(c);
            return;
        }
        // The same room as on a whole printout, with nothing in it.
        BandCanvas measure(c.width(), c.pageNumber());
        footer(measure);
        c.setHeight(measure.height());
    });

    report.setTitleBand([&](BandCanvas &c) {
        const Pen pen{c, whole};
        const FontSpec title = normal.withSize(12).withBold();
        c.text(QRectF(6, 6, 900, 60), QStringLiteral("Historia Pacjenta"), title, Qt::AlignLeft | Qt::AlignVCenter, pen.ink(Silver));
        c.text(QRectF(0, 0, 900, 60), QStringLiteral("Historia Pacjenta"), title, Qt::AlignLeft | Qt::AlignVCenter, pen.ink());
        c.text(QRectF(0, 62, 900, 40), sheet.practice.programInfo, normal.withSize(7).withBold().withItalic(),
               Qt::AlignLeft | Qt::AlignVCenter, pen.ink());
        // The practice in a framed box over its silver shadow.
        const QRectF frame(900, 0, c.width() - 915, 150);
        pen.fill(frame.translated(15, 15), Silver);
        pen.fill(frame, Qt::white);
        pen.box(frame);
        const struct
        {
            QString text;
            FontSpec font;
        } lines[] = {{sheet.practice.owner, normal.withBold()},
                     {sheet.practice.ownerLine2, normal.withItalic()},
                     {sheet.practice.ownerLine3, normal.withItalic().withUnderline()}};
        double y = 10;
        for (const auto &line : lines) {
            // A long name is made smaller rather than cut off.
            FontSpec font = line.font;
            const double oneLine = BandCanvas::textHeight(QStringLiteral("Ag"), font, frame.width() - 20);
            while (font.pointSize > 6 && BandCanvas::textHeight(line.text.trimmed(), font, frame.width() - 20) > oneLine * 1.5)
                font = font.withSize(font.pointSize - 0.5);
            c.text(QRectF(frame.left() + 10, y, frame.width() - 20, 43), line.text.trimmed(), font, Qt::AlignCenter,
                   pen.ink());
            y += 45;
        }
        pen.fill(QRectF(0, 180, c.width(), 16), Silver);

        const struct
        {
            const char *caption;
            QString value;
            double x, y, w;
        } fields[] = {
            {"Numer", field(sheet.patient, "ID"), 0, 205, 180},
            {"Nazwisko", field(sheet.patient, "NAZWISKO"), 190, 205, 600},
            {"Imię", field(sheet.patient, "IMIE"), 800, 205, 420},
            {"Data urodzenia", field(sheet.patient, "URODZONY"), 1230, 205, 300},
            {"PESEL", field(sheet.patient, "PESEL"), 1540, 205, 360},
            {"Adres", field(sheet.patient, "ADRES"), 0, 285, 1000},
            {"Kod", field(sheet.patient, "KOD"), 1010, 285, 210},
            {"Miejscowość", field(sheet.patient, "MIASTO"), 1230, 285, 670},
            {"Zawód wykonywany", field(sheet.patient, "ZAWOD"), 0, 365, 790},
            {"Telefon 1", field(sheet.patient, "TELEFON1"), 800, 365, 420},
            {"Telefon 2", field(sheet.patient, "TELEFON2"), 1230, 365, 300},
            {"Ubezpieczony ?",
             sheet.patient.value(QStringLiteral("UBEZPIECZONY")).toString() == QLatin1String("T") ? QStringLiteral("TAK")
                                                                                                   : QStringLiteral("NIE"),
             1540, 365, 360},
        };
        for (const auto &f : fields) {
            c.text(QRectF(f.x, f.y, f.w, 30), QString::fromUtf8(f.caption), caption, Qt::AlignLeft | Qt::AlignVCenter, pen.ink());
            c.text(QRectF(f.x, f.y + 30, f.w, 40), f.value, value, Qt::AlignLeft | Qt::AlignVCenter, pen.ink());
        }
        pen.fill(QRectF(0, 445, c.width(), 16), Silver);
        const char *headings[] = {"Opis", "Data Zabiegu", "Data Wydruku", "Sts", "Podpis"};
        for (int i = 0; i < 5; ++i)
            c.text(QRectF(ColumnLeft[i], 470, ColumnWidth[i], 40), QString::fromUtf8(headings[i]), normal.withBold(),
                   Qt::AlignLeft | Qt::AlignVCenter, pen.ink());
        c.setHeight(520);
    });

    // Room for two lines of the description, whatever it holds.
    const double rowHeight = BandCanvas::textHeight(QStringLiteral("Ag\nAg"), normal, ColumnWidth[0]) + 12;
    for (const HistoryEntry &entry : sheet.entries) {
        const bool shown = whole || entry.isNew();
        report.addDetail([&](BandCanvas &c) {
            const QColor ink = shown ? QColor(Qt::black) : Hidden;
            c.text(QRectF(ColumnLeft[0], 6, ColumnWidth[0], rowHeight - 12), entry.course.trimmed(), normal,
                   Qt::AlignLeft | Qt::AlignTop, ink, true);
            c.text(QRectF(ColumnLeft[1], 6, ColumnWidth[1], rowHeight - 12), DateText::of(entry.date), normal,
                   Qt::AlignLeft | Qt::AlignTop, ink);
            c.text(QRectF(ColumnLeft[2], 6, ColumnWidth[2], rowHeight - 12), DateText::of(printed), normal,
                   Qt::AlignLeft | Qt::AlignTop, ink);
            c.text(QRectF(ColumnLeft[3], 6, ColumnWidth[3], rowHeight - 12), entry.status, normal.withSize(7).withBold(),
                   Qt::AlignLeft | Qt::AlignTop, ink);
            c.text(QRectF(ColumnLeft[4], 6, ColumnWidth[4], rowHeight - 12), QStringLiteral(". . . . . . . . . ."), normal,
                   Qt::AlignLeft | Qt::AlignBottom, ink);
            c.setHeight(rowHeight);
        });
    }
    return report.finish();
}

} // namespace vortan::reports
