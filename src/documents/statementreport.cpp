/*
 * Builds the one-page patient statement printout with the report builder. The title band holds the
 * print time, the practice letterhead, a heading and the patient's name and address. One detail
 * band holds the statement text, and a summary holds a signature line and the program info.
 * statementReport reads nothing and takes all its data as arguments. statementPrintout first reads
 * the patient, then the configuration row, and passes the current time. The band lambdas capture
 * by reference values that live until finish returns.
 */
#include "statementreport.h"

#include "config/cfgstore.h"
#include "store/recordstore.h"

namespace vortan::documents {

reports::RenderedReport statementReport(const Statement &statement, const StatementPatient &patient,
                                        const reports::Practice &practice, const QDateTime &printed)
{
    using reports::BandCanvas;
    using reports::FontSpec;
    reports::ReportBuilder report(QStringLiteral("OŚWIADCZENIE PACJENTA"));
    const FontSpec plain{QStringLiteral("Verdana"), 10};
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor grey(0x80, 0x80, 0x80);

    report.setTitleBand([&](BandCanvas &c) {
        // Left: the date and time, white on silver over a grey shadow; right: the practice.
        const QRectF stamp(0, 40, 520, 70);
        // The shadow is filled first, so the silver stamp drawn over it leaves only its 8-unit
        // offset edge showing.
        c.fill(stamp.translated(8, 8), grey);
        c.fill(stamp, silver);
        // Pure white marks hidden text in the engine; this one is meant to be seen.
        c.text(stamp, printed.toString(QStringLiteral("dd.MM.yyyy hh:mm")), plain.withBold().withItalic(),
               Qt::AlignCenter, QColor(0xFF, 0xFF, 0xFE));
        // The letterhead box is 860 wide, set against the band's right edge, and its silver shadow
        // is offset 10 right and 10 down.
        const QRectF box(c.width() - 860, 0, 860, 220);
        c.fill(box.translated(10, 10), silver);
        c.fill(box, Qt::white);
        c.box(box, 2);
        c.text(QRectF(box.left(), 20, box.width(), 60), practice.owner, plain.withBold(), Qt::AlignCenter);
        c.text(QRectF(box.left(), 80, box.width(), 60), practice.ownerLine2, plain.withItalic(), Qt::AlignCenter);
        c.text(QRectF(box.left(), 140, box.width(), 60), practice.ownerLine3, plain.withItalic().withUnderline(),
               Qt::AlignCenter);
        const QRectF heading(0, 300, c.width(), 90);
        // The shadow covers only the middle half: adjusted cuts a quarter of the width from each
        // side and shifts what remains 8 right and 8 down. On a band 2000 wide it runs from 508 to
        // 1508.
        c.fill(heading.adjusted(c.width() / 4 + 8, 8, -c.width() / 4 + 8, 8), silver);
        c.text(heading, QStringLiteral("OŚWIADCZENIE PACJENTA"), plain.withSize(12).withBold(), Qt::AlignCenter);

        const double label = 260;
        // There are four rows of 60 from y 450: first name, surname, address, then postcode and
        // city with no label under the address.
        const double top = 450, row = 60;
        c.text(QRectF(0, top, label, row), QStringLiteral("Imię:"), plain);
        c.text(QRectF(label, top, c.width() - label, row), patient.firstName, plain.withBold());
        c.text(QRectF(0, top + row, label, row), QStringLiteral("Nazwisko:"), plain);
        c.text(QRectF(label, top + row, c.width() - label, row), patient.surname, plain.withBold());
        c.text(QRectF(0, top + 2 * row, label, row), QStringLiteral("Adres:"), plain);
        c.text(QRectF(label, top + 2 * row, c.width() - label, row), patient.address, plain.withBold());
        c.text(QRectF(label, top + 3 * row, c.width() - label, row), patient.postcode + u' ' + patient.city,
               plain.withBold());
        // The band ends 40 below the fourth row: 450 + 4 × 60 + 40 = 730.
        c.setHeight(top + 4 * row + 40);
    });
    report.addDetail([&](BandCanvas &c) {
        c.growingText(QRectF(0, 0, c.width(), 60), statement.text, plain);
    });
    report.setSummary([&](BandCanvas &c) {
        // The dotted line and its caption sit in a 900-wide column against the right edge.
        const double right = c.width() - 900;
        c.text(QRectF(right, 120, 900, 50), QStringLiteral(". . . . . . . . . . . . . . . . . . . . . . . . . . ."), plain,
               Qt::AlignCenter);
        c.text(QRectF(right, 170, 900, 50), QStringLiteral("Data i czytelny podpis Pacjenta"), plain.withSize(8),
               Qt::AlignCenter);
        c.text(QRectF(0, 240, c.width(), 40), practice.programInfo, plain.withSize(7).withBold().withItalic());
        // The fixed height of 290 ends the band 10 below the program info line, which ends at 280.
        c.setHeight(290);
    });
    return report.finish();
}

std::optional<reports::RenderedReport> statementPrintout(store::RecordStore *store, const Statement &statement,
                                                         int patientId, QString *error)
{
    const auto patient = readStatementPatient(store->database(), patientId, error);
    // A missing patient whose read left no message gets "Nie wybrano Pacjenta."; a failed read
    // keeps its own message.
    if (!patient) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Nie wybrano Pacjenta.");
        return std::nullopt;
    }
    // The configuration row is read only once the patient is known; if that read fails, nullopt
    // comes back with *error from the read.
    const auto cfg = config::CfgStore(store).read(error);
    if (!cfg)
        return std::nullopt;
    return statementReport(statement, *patient, reports::Practice::fromCfg(*cfg), QDateTime::currentDateTime());
}

} // namespace vortan::documents
