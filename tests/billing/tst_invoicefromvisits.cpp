/*
 * Tests how a patient's open cost lines from visits become an invoice, and how InvoiceRepository
 * keeps invoice totals when single lines change. The Practice fixture writes visits (WIZYTY) and
 * cost lines (KOSZTY) straight into a fresh store. InvoiceFromVisits::make then gathers the
 * patient's lines whose TMP mark is '-', writes the invoice with its lines and marks each gathered
 * line 'V'. The detailed form 'W' gives one invoice line per cost line and the summary form 'S'
 * one line in all; the tests also cover refusal on mixed rates and the difference between
 * abandoning and deleting an invoice.
 */
#include "openstore.h"
#include "sqltest.h"

#include "billing/invoicefromvisits.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;

namespace {

// Parses Polish-style text such as "185,1852"; the optional is dereferenced as is, so only
// literals that parse belong here.
Money zl(const char *text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// Patients with visits and cost lines, written straight into the tables.
struct Practice
{
    // Declared before db, which is initialised from it; members are built in declaration order, so
    // swapping the two would read a store not yet built.
    OpenStore open;
    QSqlDatabase db = open.database();
    // One counter serves both tables, so each visit and cost line gets its own id, starting at 1.
    int nextId = 1;

    // Adds a visit with FAKTUROWANA 'F' and returns its id; the date goes in as month/day/year
    // text, so "3/10/2026" is the March visit.
    int visit(int patient, const char *date, int number)
    {
        const int id = nextId++;
        exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, FAKTUROWANA) values (%1, %2, %3, '%4', 'F')")
                     .arg(id).arg(patient).arg(number).arg(QString::fromLatin1(date)));
        return id;
    }
    // Adds a cost line stamped with the current time and returns its id; mark '-' leaves it open
    // for invoicing, 'V' means it is already on an invoice, and a null owed makes it unpriced.
    int line(int visit, int patient, int number, const char *owed, const char *vat, const char *mark = "-")
    {
        const int id = nextId++;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP, STAMP) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, current_timestamp)"));
        q.addBindValue(id);
        q.addBindValue(visit);
        q.addBindValue(patient);
        q.addBindValue(number);
        q.addBindValue(QStringLiteral("Usługa %1").arg(id));
        // A null owed binds a typed null double, so WINIEN is stored as NULL rather than zero.
        q.addBindValue(owed ? QVariant(zl(owed).toDouble()) : QVariant(QMetaType(QMetaType::Double)));
        q.addBindValue(QString::fromLatin1(vat));
        q.addBindValue(QString::fromLatin1(mark));
        if (!q.exec())
            qWarning() << q.lastError().text();
        return id;
    }
    QString mark(int line) const
    {
        return scalar(db, QStringLiteral("select TMP from KOSZTY where ID = %1").arg(line)).toString();
    }
    // The table name is pasted into the SQL, so only the fixed table names used below go in.
    int rows(const char *table) const
    {
        return scalar(db, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toInt();
    }
};

// Settings for the given form and preferred VAT rate, 23 unless stated, with dental services as
// the line name and Łódź as the place.
FromVisitsSettings settings(const char *form, const char *preferred = "23")
{
    FromVisitsSettings s;
    s.form = QString::fromLatin1(form);
    s.preferredVat = QString::fromLatin1(preferred);
    s.position = StandardNames::DentalServices;
    s.place = QStringLiteral("Łódź");
    return s;
}

} // namespace

class TstInvoiceFromVisits : public QObject
{
    Q_OBJECT
private slots:
    void detailedFormOneLinePerCostLine();
    void summaryFormUsesTheLinesOwnRate();
    void summaryOfDifferentRatesMakesNothing();
    void abandonedInvoiceLeavesNothingBehind();
    void deletedInvoiceLeavesCostLinesInvoiced();
    void linesSavedAndRemovedKeepTotals();
};

void TstInvoiceFromVisits::detailedFormOneLinePerCostLine()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    // The later visit was entered first: the lines still follow the visits' dates.
    const int march = p.visit(1, "3/10/2026", 2);
    const int february = p.visit(1, "2/10/2026", 1);
    const int late = p.line(march, 1, 1, "100", "8");
    const int early = p.line(february, 1, 1, "200", "8");
    const int unpriced = p.line(february, 1, 2, nullptr, "");
    const int alreadyInvoiced = p.line(february, 1, 3, "50", "8", "V");
    const int otherPatient = p.line(p.visit(2, "2/10/2026", 1), 2, 1, "70", "8");

    InvoiceFromVisits make(&p.open.store);
    const auto made = make.make(1, settings("W", "zw"), QDate(2026, 3, 12));
    QVERIFY2(made.outcome == InvoiceFromVisits::Outcome::Created, qPrintable(made.error));
    // Lines come in visit-date order, then by line number within a visit: February's 200 and
    // unpriced line, then March's 100; the line already marked 'V' and patient 2's line are left
    // out.
    QCOMPARE(made.capturedCostLines, (QList<int>{early, unpriced, late}));

    const QList<InvoiceLine> lines = InvoiceRepository(&p.open.store).lines(made.invoice.id);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].number, 1);
    QCOMPARE(lines[0].grossValue, zl("200"));
    // 200 gross at 8%: 200 / 1,08 = 185,1852 net to four places, leaving 14,8148 VAT.
    QCOMPARE(lines[0].netValue, zl("185,1852"));
    QCOMPARE(lines[0].vat, zl("14,8148"));
    QCOMPARE(lines[0].quantity, QStringLiteral("1"));
    QCOMPARE(lines[0].unit, QStringLiteral("szt."));
    QCOMPARE(lines[1].rate, QStringLiteral("zw")); // no rate of its own: the preferred one, as written
    QCOMPARE(lines[1].grossValue, Money());
    QCOMPARE(lines[2].number, 3);
    QCOMPARE(lines[2].netValue, zl("92,5926"));
    // The totals are there at once.
    QCOMPARE(made.invoice.gross, zl("300"));
    // 185,1852 + 0 + 92,5926 net; the unpriced line adds nothing to either total.
    QCOMPARE(made.invoice.net, zl("277,7778"));
    QCOMPARE(made.invoice.place, QStringLiteral("Łódź"));

    for (int line : {early, unpriced, late, alreadyInvoiced})
        QCOMPARE(p.mark(line), QStringLiteral("V"));
    QCOMPARE(p.mark(otherPatient), QStringLiteral("-"));

    // Nothing is taken twice.
    const auto next = make.make(1, settings("W"), QDate(2026, 3, 12));
    QVERIFY(next.outcome == InvoiceFromVisits::Outcome::Created);
    QVERIFY(next.capturedCostLines.isEmpty());
    QVERIFY(next.invoice.number != made.invoice.number);
}

void TstInvoiceFromVisits::summaryFormUsesTheLinesOwnRate()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    const int a = p.line(p.visit(1, "2/10/2026", 1), 1, 1, "200", "8");
    const int b = p.line(p.visit(1, "3/10/2026", 2), 1, 1, "100", "8");
    const int unpriced = p.line(p.visit(1, "3/11/2026", 3), 1, 1, nullptr, "23");

    const auto made = InvoiceFromVisits(&p.open.store).make(1, settings("S", "23"));
    QVERIFY2(made.outcome == InvoiceFromVisits::Outcome::Created, qPrintable(made.error));
    const QList<InvoiceLine> lines = InvoiceRepository(&p.open.store).lines(made.invoice.id);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].name, StandardNames::DentalServices);
    QCOMPARE(lines[0].pkwiu, QStringLiteral("ex 85"));
    // Rate 8 comes from the priced lines; neither the preferred 23 nor the unpriced line's own 23
    // changes it.
    QCOMPARE(lines[0].rate, QStringLiteral("8"));
    QCOMPARE(lines[0].grossValue, zl("300"));
    // 300 / 1,08 = 277,7778 net, leaving 22,2222 VAT.
    QCOMPARE(lines[0].netValue, zl("277,7778"));
    QCOMPARE(lines[0].vat, zl("22,2222"));
    QCOMPARE(made.invoice.gross, zl("300"));
    QCOMPARE(made.invoice.vat, zl("22,2222"));
    for (int line : {a, b, unpriced})
        QCOMPARE(p.mark(line), QStringLiteral("V"));
}

void TstInvoiceFromVisits::summaryOfDifferentRatesMakesNothing()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    const int a = p.line(p.visit(1, "2/10/2026", 1), 1, 1, "200", "8");
    const int b = p.line(p.visit(1, "3/10/2026", 2), 1, 1, "100", "23");
    const auto made = InvoiceFromVisits(&p.open.store).make(1, settings("S"));
    // Rates 8 and 23 cannot share one summary line, so make refuses with the fixed message and
    // writes nothing: no invoice, no lines, and both marks still '-'.
    QVERIFY(made.outcome == InvoiceFromVisits::Outcome::DifferentRates);
    QCOMPARE(made.error, InvoiceFromVisits::DifferentRatesMessage);
    QCOMPARE(p.rows("FAKTURY"), 0);
    QCOMPARE(p.rows("FPOZYCJE"), 0);
    QCOMPARE(p.mark(a), QStringLiteral("-"));
    QCOMPARE(p.mark(b), QStringLiteral("-"));
}

void TstInvoiceFromVisits::abandonedInvoiceLeavesNothingBehind()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    const int visit = p.visit(1, "2/10/2026", 1);
    const int earlier = p.line(visit, 1, 1, "40", "8", "V"); // on an invoice made before
    const int taken = p.line(visit, 1, 2, "200", "8");
    const int other = p.line(p.visit(2, "2/10/2026", 1), 2, 1, "70", "8");

    InvoiceFromVisits make(&p.open.store);
    const auto abandoned = make.make(1, settings("W"));
    QVERIFY2(abandoned.outcome == InvoiceFromVisits::Outcome::Created, qPrintable(abandoned.error));
    InvoiceRepository invoices(&p.open.store);
    QString error;
    // abandon takes the captured ids and resets only those to '-', so the line invoiced earlier
    // keeps its 'V'; the invoice and its lines are deleted.
    QVERIFY2(invoices.abandon(abandoned.invoice.id, abandoned.capturedCostLines, &error), qPrintable(error));
    QCOMPARE(p.rows("FAKTURY"), 0);
    QCOMPARE(p.rows("FPOZYCJE"), 0);
    QCOMPARE(p.mark(taken), QStringLiteral("-"));
    QCOMPARE(p.mark(earlier), QStringLiteral("V"));

    // Another patient's invoice reuses the ID and adopts nothing.
    const auto next = make.make(2, settings("W"));
    QVERIFY(next.outcome == InvoiceFromVisits::Outcome::Created);
    // With the row gone its id is free again, and the new invoice holds only patient 2's 70, none
    // of the old lines.
    QCOMPARE(next.invoice.id, abandoned.invoice.id);
    const QList<InvoiceLine> lines = invoices.lines(next.invoice.id);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].grossValue, zl("70"));
    QCOMPARE(p.mark(other), QStringLiteral("V"));
    QCOMPARE(p.mark(taken), QStringLiteral("-"));
}

void TstInvoiceFromVisits::deletedInvoiceLeavesCostLinesInvoiced()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    const int line = p.line(p.visit(1, "2/10/2026", 1), 1, 1, "200", "8");
    const auto made = InvoiceFromVisits(&p.open.store).make(1, settings("W"));
    QVERIFY(made.outcome == InvoiceFromVisits::Outcome::Created);
    QString error;
    // Unlike abandon, remove deletes the invoice and its lines but leaves the cost line marked
    // 'V', so it is not offered again.
    QVERIFY2(InvoiceRepository(&p.open.store).remove(made.invoice.id, &error), qPrintable(error));
    QCOMPARE(p.rows("FAKTURY"), 0);
    QCOMPARE(p.rows("FPOZYCJE"), 0);
    QCOMPARE(p.mark(line), QStringLiteral("V"));
}

void TstInvoiceFromVisits::linesSavedAndRemovedKeepTotals()
{
    Practice p;
    QVERIFY(p.open.isOpen());
    InvoiceRepository invoices(&p.open.store);
    QString error;
    std::optional<Invoice> invoice = invoices.create({1, QDate(2026, 3, 1), QString(), true}, &error);
    QVERIFY2(invoice, qPrintable(error));

    InvoiceLine line;
    line.invoice = invoice->id;
    line.name = StandardNames::Denture;
    line.quantity = QStringLiteral("2");
    line.rate = QStringLiteral("23");
    line.status = Lines::statusOf(AmountKind::GrossPrice);
    // Gross price 100 for two pieces at 23%: gross value 200 and net 2 × 81,3008 = 162,6016.
    Lines::apply(line, *Lines::compute(AmountKind::GrossPrice, zl("100"), line.quantity, line.rate, &error));
    auto written = invoices.saveLine(line, &error);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(line.number, 1);
    QCOMPARE(written->gross, zl("200"));
    QCOMPARE(written->net, zl("162,6016"));

    line.quantity = QStringLiteral("0");
    // A quantity of 0 is refused with Lines::BadQuantityMessage.
    QVERIFY(!invoices.saveLine(line, &error));
    QCOMPARE(error, Lines::BadQuantityMessage);

    // A copy with id 0 and no stamp, so saveLine inserts a new row, numbered 2, instead of
    // updating the first.
    InvoiceLine second = line;
    second.id = 0;
    second.stamp = QVariant();
    second.quantity = QStringLiteral("1");
    // Net price 10 at 23% for one piece: gross 12,3 and VAT 2,3.
    Lines::apply(second, *Lines::compute(AmountKind::NetPrice, zl("10"), second.quantity, second.rate, &error));
    QVERIFY(invoices.saveLine(second, &error));
    QCOMPARE(second.number, 2);

    // Removing the first line leaves only the second, so both the returned and the stored totals
    // are 12,3 gross and 2,3 VAT.
    written = invoices.removeLine(line.id, invoice->id, &error);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(written->gross, zl("12,3"));
    const std::optional<Invoice> stored = invoices.load(invoice->id);
    QCOMPARE(stored->gross, zl("12,3"));
    QCOMPARE(stored->vat, zl("2,3"));

    // The window's own save still works after the totals moved the stamp on.
    Invoice edited = *stored;
    edited.paid = QStringLiteral("F");
    QVERIFY(invoices.save(edited).ok());
    QCOMPARE(invoices.load(invoice->id)->paid, QStringLiteral("F"));
}

QTEST_GUILESS_MAIN(TstInvoiceFromVisits)
#include "tst_invoicefromvisits.moc"
