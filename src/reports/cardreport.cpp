#include "reports/cardreport.h"

#include "core/dates.h"

#include <QList>

namespace vortan::reports {

namespace {

const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);

QString textOf(const QVariantMap &row, const QString &column)
{
    return DateText::ofValue(row.value(column));
}

QString textOf(const QVariantMap &row, const char *column)
{
    return textOf(row, QString::fromLatin1(column));
}

QString insuredText(const QVariantMap &patient)
{
    return patient.value(QStringLiteral("UBEZPIECZONY")).toString() == QLatin1String("T") ? QStringLiteral("TAK")
                                                                                          : QStringLiteral("NIE");
}

// The layouts were drawn in their own units (the card 890 wide, the questionnaire 646); they are
// scaled to the page's body so the arrangement stays as drawn.
struct Scaled
{
    double s;
    QRectF r(double x, double y, double w, double h) const { return QRectF(x * s, y * s, w * s, h * s); }
    QPointF p(double x, double y) const { return QPointF(x * s, y * s); }
};

} // namespace

QString cardReportTitle(const QVariantMap &patient)
{
    QString title = QStringLiteral("Karta Pacjenta: ");
    const QVariant surname = patient.value(QStringLiteral("NAZWISKO"));
    const QVariant name = patient.value(QStringLiteral("IMIE"));
    if (!surname.isNull())
        title += surname.toString();
    title += QLatin1Char(' ');
    if (!name.isNull())
        title += name.toString();
    return title;
}

RenderedReport cardReport(const CardSheet &sheet, const QDateTime &printed)
{
    ReportBuilder report(cardReportTitle(sheet.patient));
    report.setPageFooter(practiceFooterBand(sheet.practice, printed, FontSpec{}.withSize(8)));
    const Scaled u{report.bodyWidth() / 890.0};
    const FontSpec caption = FontSpec{}.withSize(7).withItalic();
    const FontSpec value = FontSpec{}.withSize(9).withBold();
    const FontSpec heading = FontSpec{}.withSize(9).withBold();
    const FontSpec small = FontSpec{}.withSize(8);

    report.setTitleBand([&](BandCanvas &c) {
        const FontSpec title = FontSpec{}.withSize(14).withBold();
        c.text(u.r(9, 1, 400, 20), QStringLiteral("Karta Pacjenta"), title, Qt::AlignLeft | Qt::AlignVCenter, Silver);
        c.text(u.r(8, 0, 400, 20), QStringLiteral("Karta Pacjenta"), title);
        c.line(u.p(0, 22), u.p(790, 22));
        const struct
        {
            const char *caption;
            QString value;
            double x, y, w;
        } fields[] = {
            {"Numer", textOf(sheet.patient, "ID"), 8, 26, 60},
            {"Nazwisko", textOf(sheet.patient, "NAZWISKO"), 70, 26, 220},
            {"Imię", textOf(sheet.patient, "IMIE"), 292, 26, 150},
            {"Data urodzenia", textOf(sheet.patient, "URODZONY"), 444, 26, 100},
            {"PESEL", textOf(sheet.patient, "PESEL"), 546, 26, 120},
            {"Ubezpieczony ?", insuredText(sheet.patient), 668, 26, 110},
            {"Kod", textOf(sheet.patient, "KOD"), 8, 52, 60},
            {"Miejscowość", textOf(sheet.patient, "MIASTO"), 70, 52, 220},
            {"Adres", textOf(sheet.patient, "ADRES"), 292, 52, 486},
            {"Telefon 1", textOf(sheet.patient, "TELEFON1"), 8, 78, 180},
            {"Telefon 2", textOf(sheet.patient, "TELEFON2"), 190, 78, 180},
            {"Zawód wykonywany", textOf(sheet.patient, "ZAWOD"), 372, 78, 406},
        };
        for (const auto &field : fields) {
            c.text(u.r(field.x, field.y, field.w, 10), QString::fromUtf8(field.caption), caption);
            c.text(u.r(field.x, field.y + 10, field.w, 13), field.value, value);
        }
        c.text(u.r(790, 0, 100, 10), QStringLiteral("Fotografia Pacjenta"), caption.withSize(6), Qt::AlignHCenter | Qt::AlignVCenter);
        if (!sheet.photo.isNull()) {
            QSizeF size = sheet.photo.size();
            size.scale(QSizeF(80, 89), Qt::KeepAspectRatio);
            c.picture(u.r(800 + (80 - size.width()) / 2, 12, size.width(), size.height()), sheet.photo);
        }
        c.line(u.p(0, 104), u.p(890, 104));
        c.setHeight(110 * u.s);
    });

    report.addDetail([&](BandCanvas &c) {
        // A box is grey for "T" (or the letter given), white for anything else, and stays as
        // drawn, a plain frame, for a column that holds nothing.
        const auto box = [&](double x, double y, const QString &label, const QVariant &column, const QString &yes) {
            const QRectF rect = u.r(x, y, 10, 10);
            if (!column.isNull())
                c.fill(rect, column.toString() == yes ? Grey : QColor(Qt::white));
            c.box(rect, 1.5);
            c.text(u.r(x + 13, y - 2, 110, 14), label, small);
        };
        const auto flag = [&](double x, double y, const char *label, const char *column, const char *yes = "T") {
            box(x, y, QString::fromUtf8(label), sheet.chart.value(QLatin1String(column)), QLatin1String(yes));
        };
        const auto caption = [&](double x, double y, double w, const QString &text) { c.text(u.r(x, y, w, 14), text, heading); };
        const auto labelled = [&](double x, double y, double w, const char *label, const char *column) {
            c.text(u.r(x, y, 90, 14), QString::fromUtf8(label), small.withItalic());
            c.text(u.r(x + 90, y, w - 90, 14), textOf(sheet.chart, column), small.withBold());
        };

        caption(8, 4, 200, QStringLiteral("Staw skroniowo-żuchwowy"));
        flag(210, 6, "Trzaski", "TRZASKI");
        flag(320, 6, "Trzeszczenia", "TRZESZCZENIA");
        flag(430, 6, "Bóle", "BOLE");
        flag(540, 6, "Jednostronne", "JEDNOOBUSTRONNE", "J");
        flag(650, 6, "Obustronne", "JEDNOOBUSTRONNE", "O");

        caption(8, 24, 200, QStringLiteral("Parafunkcje zwarciowe"));
        flag(210, 26, "Zgrzytanie", "ZGRZYTANIE");
        flag(320, 26, "Zaciskanie", "ZACISKANIE");
        caption(430, 24, 200, QStringLiteral("Parafunkcje niezwarciowe"));
        c.text(u.r(632, 24, 258, 14), textOf(sheet.chart, "PARAFUNKCJE"), small.withBold());

        caption(8, 44, 200, QStringLiteral("Błona śluzowa"));
        flag(210, 46, "Bez zmian", "BLONASLUZOWA", "B");
        flag(320, 46, "Ze zmianami", "BLONASLUZOWA", "Z");
        labelled(8, 62, 440, "wargi", "WARGI");
        labelled(450, 62, 440, "policzki", "POLICZKI");
        labelled(8, 77, 440, "dno jamy ust.", "DNOJAMYUSTNEJ");
        labelled(450, 77, 440, "język", "JEZYK");
        labelled(8, 92, 440, "podniebienie", "PODNIEBIENIE");

        caption(8, 108, 200, QStringLiteral("Przyjmowane leki"));
        c.text(u.r(210, 108, 680, 24), textOf(sheet.chart, "PRZYJMOWANELEKI"), small.withBold(), Qt::AlignLeft | Qt::AlignTop, Qt::black,
               true);
        caption(8, 134, 120, QStringLiteral(" Uczulenia"));
        box(130, 136, QString(), sheet.chart.value(QStringLiteral("UCZULENIA")), QStringLiteral("T"));
        flag(210, 136, "obrzęki", "OBRZEKI");
        flag(320, 136, "pokrzywka", "POKRZYWKA");
        flag(430, 136, "swędzenie", "SWEDZENIE");
        flag(540, 136, "duszności", "DUSZNOSCI");

        c.line(u.p(0, 154), u.p(890, 154));
        double bottom = 396;
        for (int quadrant = 1; quadrant <= 4; ++quadrant) {
            for (int d = 1; d <= 8; ++d) {
                const int tooth = quadrant * 10 + d;
                const bool upper = quadrant <= 2;
                const double x = quadrant == 1 || quadrant == 4 ? 40 + 50 * (8 - d) : 452 + 50 * (d - 1);
                // Each picture at its own size: a 48 x 69 glyph is not squeezed into 48 x 66.
                const QImage glyph = sheet.glyphs.value(tooth);
                if (!glyph.isNull()) {
                    const double top = upper ? 160 : 328;
                    c.picture(u.r(x, top, glyph.width(), glyph.height()), glyph);
                    bottom = std::max(bottom, top + glyph.height() + 1);
                }
                const QImage diagram = sheet.diagrams.value(tooth);
                if (!diagram.isNull())
                    c.picture(u.r(x, upper ? 232 : 279, diagram.width(), diagram.height()), diagram);
                c.text(u.r(x + 36, upper ? 221 : 318, 12, 10), textOf(sheet.chart, QStringLiteral("Z%1TYP").arg(tooth)),
                       small.withSize(6).withBold(), Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        c.line(u.p(0, bottom), u.p(890, bottom));
        c.setHeight((bottom + 4) * u.s);
    });

    // The patient's notes and the chart's notes, each under its own heading.
    const struct
    {
        const char *heading;
        QString text;
    } notes[] = {
        {"Uwagi", textOf(sheet.patient, "UWAGI")},
        {"Uwagi do karty", textOf(sheet.chart, "UWAGI")},
    };
    for (const auto &note : notes) {
        if (note.text.isEmpty())
            continue;
        report.addDetail([&](BandCanvas &c) {
            c.text(u.r(8, 4, 400, 14), QString::fromUtf8(note.heading), heading);
            c.growingText(QRectF(8 * u.s, 20 * u.s, c.width() - 16 * u.s, 0), note.text, small);
            c.setHeight(c.height() + 4 * u.s);
        });
    }
    return report.finish();
}

RenderedReport questionnaireReport(const QuestionnaireSheet &sheet, const QDateTime &printed)
{
    ReportBuilder report(QStringLiteral("WYWIAD CHOROBOWY"));
    report.setPageFooter(practiceFooterBand(sheet.practice, printed.date(), FontSpec{}.withSize(8)));
    const Scaled u{report.bodyWidth() / 646.0};
    const FontSpec caption = FontSpec{}.withSize(8).withItalic();
    const FontSpec value = FontSpec{}.withSize(9).withBold();
    const FontSpec normal = FontSpec{}.withSize(9);
    const QVariantMap &p = sheet.patient;

    report.setTitleBand([&](BandCanvas &c) {
        const FontSpec title = FontSpec{}.withSize(14).withBold();
        c.text(u.r(2, 2, 400, 20), QStringLiteral("WYWIAD CHOROBOWY"), title, Qt::AlignLeft | Qt::AlignVCenter, Silver);
        c.text(u.r(0, 0, 400, 20), QStringLiteral("WYWIAD CHOROBOWY"), title);
        c.text(u.r(470, 2, 40, 14), QStringLiteral("Data"), caption);
        c.text(u.r(510, 2, 136, 14), textOf(p, "DATAWYWIADU"), value);
        const QString sex = p.value(QStringLiteral("PLEC")).toString();
        const QString form = sex == QLatin1String("M")   ? QStringLiteral("Pan")
                             : sex == QLatin1String("K") ? QStringLiteral("Pani")
                                                         : QStringLiteral("Pan / Pani");
        c.text(u.r(0, 26, 60, 14), form, caption);
        c.text(u.r(60, 26, 330, 14), textOf(p, "NAZWISKO") + QStringLiteral(", ") + textOf(p, "IMIE"), value);
        c.text(u.r(400, 26, 90, 14), QStringLiteral("Data urodzenia"), caption);
        c.text(u.r(490, 26, 156, 14), textOf(p, "URODZONY"), value);
        c.text(u.r(0, 42, 60, 14), QStringLiteral("Zawód"), caption);
        c.text(u.r(60, 42, 200, 14), textOf(p, "ZAWOD"), value);
        c.text(u.r(270, 42, 60, 14), QStringLiteral("tel. pryw."), caption);
        c.text(u.r(330, 42, 110, 14), textOf(p, "TELEFON1"), value);
        c.text(u.r(450, 42, 60, 14), QStringLiteral("tel. służb."), caption);
        c.text(u.r(510, 42, 136, 14), textOf(p, "TELEFON2"), value);
        c.text(u.r(0, 58, 60, 14), QStringLiteral("Adres"), caption);
        c.text(u.r(60, 58, 586, 14), textOf(p, "ADRES"), value);
        c.text(u.r(60, 73, 586, 14), textOf(p, "KOD") + QStringLiteral("  ") + textOf(p, "MIASTO"), value);
        c.line(u.p(0, 92), u.p(646, 92));
        c.text(u.r(0, 98, 20, 14), QStringLiteral("Tak"), caption.withBold(), Qt::AlignCenter);
        c.text(u.r(22, 98, 20, 14), QStringLiteral("Nie"), caption.withBold(), Qt::AlignCenter);
        c.text(u.r(420, 98, 100, 14), QStringLiteral("Uwagi"), caption.withBold());
        c.text(u.r(446, 98, 200, 14), QStringLiteral("Dane objęte są tajemnicą lekarską"), caption, Qt::AlignRight | Qt::AlignVCenter);
        c.setHeight(119 * u.s);
    });

    for (const QuestionnaireAnswer &answer : sheet.answers) {
        report.addDetail([&](BandCanvas &c) {
            for (const auto &[x, mark] : {std::pair{1.0, QStringLiteral("TAK")}, std::pair{23.0, QStringLiteral("NIE")}}) {
                const QRectF rect = u.r(x, 0, 17, 17);
                c.box(rect, 1.5);
                // The mark of the other answer is not printed at all.
                if (answer.answer.trimmed() == mark)
                    c.text(rect, QStringLiteral("X"), value, Qt::AlignCenter);
            }
            c.text(u.r(46, 0, 370, 18), answer.question, normal, Qt::AlignLeft | Qt::AlignVCenter, Qt::black, true);
            c.text(u.r(420, 0, 226, 18), answer.remarks, normal.withItalic(), Qt::AlignLeft | Qt::AlignVCenter, Qt::black, true);
            c.setHeight(18 * u.s);
        });
    }

    report.setSummary([&](BandCanvas &c) {
        c.text(u.r(0, 14, 300, 16), QStringLiteral("ZGODNOŚĆ DANYCH POTWIERDZAM"), value);
        c.text(u.r(330, 34, 316, 16),
               QStringLiteral("podpis . . . . . . . . . . . . . . . . . . . . . . . . . . . "), normal, Qt::AlignRight | Qt::AlignVCenter);
        c.setHeight(63 * u.s);
    });
    return report.finish();
}

} // namespace vortan::reports
