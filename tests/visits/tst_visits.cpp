/*
 * Qt Test suite for the visits module, run mostly against a database that each slot opens for
 * itself through OpenStore. Helpers in the anonymous namespace insert patients, count the rows
 * hanging off a visit, and build cost lines and dictionary entries, so a slot can stage rows the
 * way the visit window writes them. Pure checks such as tooth numbers, tagged description lines,
 * VAT arithmetic and payment texts need no database. The other slots work through VisitRepository,
 * VisitSession, DictionaryRepository, CatalogueRepository and VatRateList, then read the results
 * back through the same repositories or through raw SQL with scalar and exec. Data-driven slots
 * pair with a _data slot whose rows QFETCH reads by column name.
 */
#include "openstore.h"
#include "sqltest.h"

#include "store/conflict.h"
#include "visits/codeddictionary.h"
#include "visits/pricecatalogue.h"
#include "visits/vatrates.h"
#include "visits/visitrepository.h"
#include "visits/visitsession.h"

#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

// Turns a literal amount such as "50,50" or "1234,5", written with a comma before the fraction,
// into Money by dereferencing what Money::parse returns.
Money zl(const char *text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// Inserts a PACJENCI row with a fixed first name and UBEZPIECZONY 'F', then returns the id it was
// given so the call can be nested inside others. A failed insert is only logged with qWarning and
// does not fail the test, so a later check on the visit is what notices it. The default surname
// uses Polish letters, so visitNumber's patientInfo check also covers non-ASCII text.
int addPatient(const QSqlDatabase &db, int id, const QString &surname = QStringLiteral("Żółć"))
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, ?, 'F')"));
    query.addBindValue(id);
    query.addBindValue(surname);
    query.addBindValue(QStringLiteral("Łucja"));
    if (!query.exec())
        qWarning() << query.lastError().text();
    return id;
}

int count(const QSqlDatabase &db, const QString &table, int visit)
{
    // Table name and visit id are spliced into the SQL with arg, so only table names and integer
    // ids from these tests belong here.
    return scalar(db, QStringLiteral("select count(*) from %1 where WIZYTA = %2").arg(table).arg(visit)).toInt();
}

int childRows(const QSqlDatabase &db, int visit)
{
    // Sums count over the five tables that giveChildren fills. A fully equipped visit reads 5, and
    // one that kept only its KOSZTY and ZDJECIA rows reads 2, as closingWithoutSaving expects.
    int rows = 0;
    for (const char *table : {"KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY"})
        rows += count(db, QString::fromLatin1(table), visit);
    return rows;
}

CostLine lineOf(const char *owed, const QString &description = QStringLiteral("Wypełnienie"))
{
    // Only the description and the amount owed are set; number, code and VAT stay at CostLine's
    // defaults unless the caller sets them.
    CostLine line;
    line.description = description;
    line.owed = zl(owed);
    return line;
}

DictionaryEntry entry(const QString &description, const QString &code = {})
{
    // Every entry gets the same icd and status; only description and code differ between tests,
    // and code is empty unless it is given.
    DictionaryEntry e;
    e.description = description;
    e.code = code;
    e.icd = QStringLiteral("23.2");
    e.status = QStringLiteral("A");
    return e;
}

// Every row a visit can have below it, written the way the window writes them.
void giveChildren(VisitSession &session, store::RecordStore *store)
{
    QString error;
    // QVERIFY2 returns from this helper only, not from the calling slot, so callers test
    // QTest::currentTestFailed before relying on the rows. The cost line owes 80 and is saved with
    // rate text 23, without catalogue upkeep.
    QVERIFY2(session.saveLine(lineOf("80"), QStringLiteral("23"), false, &error), qPrintable(error));
    // One dictionary entry of each coded kind, each recorded as one row of its own for this visit
    // and patient.
    QVERIFY2(DictionaryRepository(store).record(session.visit().id, session.visit().patient, CodedKind::Diagnosis,
                                                {entry(QStringLiteral("Próchnica"))}, &error),
             qPrintable(error));
    QVERIFY2(DictionaryRepository(store).record(session.visit().id, session.visit().patient, CodedKind::Treatment,
                                                {entry(QStringLiteral("Wypełnienie"))}, &error),
             qPrintable(error));
    QVERIFY2(DictionaryRepository(store).record(session.visit().id, session.visit().patient, CodedKind::Material,
                                                {entry(QStringLiteral("Kompozyt"))}, &error),
             qPrintable(error));
    // The photograph row is written directly through the record store instead of through a
    // repository, and the WriteResult is checked with ok.
    QVERIFY(store->insert(QStringLiteral("ZDJECIA"), {{QStringLiteral("WIZYTA"), session.visit().id},
                                                      {QStringLiteral("PACJENT"), session.visit().patient},
                                                      {QStringLiteral("ZDJECIE"), QStringLiteral("/tmp/P1W1.jpg")}})
                .ok());
}

} // namespace

// One private slot per scenario. QtTest runs the slots in declaration order and calls each
// foo_data before foo to supply its rows.
class TstVisits : public QObject
{
    Q_OBJECT
private slots:
    void toothNumber_data();
    void toothNumber();
    void visitNumber_data();
    void visitNumber();
    void totals_data();
    void totals();
    void paymentTexts();
    void closingWithoutSaving();
    void deletingAVisit();
    void tooLongTextsAreRefused();
    void visitList();
    void twoWorkstationsAddVisitsToOnePatient();

    // These slots check the tagged lines that tie a visit description to its dictionary rows.
    void taggedLines();
    void codedListsMatchWholeEntries();
    void savingDropsUntaggedEntries();

    // These slots cover VAT arithmetic, the price catalogue and the list of VAT rates.
    void prices_data();
    void prices();
    void catalogueUpkeep();
    void catalogueFiltersAndRates();
};

void TstVisits::toothNumber_data()
{
    // Expected results for ToothNumber::isValid: 11 and 48 pass while 19 and 09 fail, text after
    // the first two characters is ignored, and anything short of two digits, or with a blank or a
    // letter among the first two, is refused.
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("valid");
    QTest::newRow("48") << "48" << true;
    QTest::newRow("11") << "11" << true;
    QTest::newRow("only the first two count") << "36 mezjalnie" << true;
    QTest::newRow("19") << "19" << false;
    QTest::newRow("09") << "09" << false;
    QTest::newRow("one digit") << "4" << false;
    QTest::newRow("digit and blank") << "4 " << false;
    QTest::newRow("blank and digit") << " 4" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter") << "3a" << false;
}

void TstVisits::toothNumber()
{
    QFETCH(QString, box);
    QFETCH(bool, valid);
    QCOMPARE(ToothNumber::isValid(box), valid);
}

void TstVisits::visitNumber_data()
{
    QTest::addColumn<QVariantList>("stored"); // LPs of the patient's visits; null = empty LP
    QTest::addColumn<int>("next");
    QTest::newRow("no visits") << QVariantList{} << 1;
    QTest::newRow("only empty numbers") << QVariantList{QVariant(), QVariant()} << 1;
    // With only 0 and -3 stored, no positive LP exists, so numbering starts at 1.
    QTest::newRow("zero and negative skipped") << QVariantList{0, -3} << 1;
    // The next number is one above the largest stored positive LP: stored 1, 2, 5 gives 6, and the
    // free 3 is not reused.
    QTest::newRow("gaps not reused") << QVariantList{1, 2, 5} << 6;
    QTest::newRow("empty among numbers") << QVariantList{2, QVariant(), 1} << 3;
}

void TstVisits::visitNumber()
{
    QFETCH(QVariantList, stored);
    QFETCH(int, next);
    // Each data row builds its own OpenStore and fills it from scratch.
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int patient = addPatient(practice.database(), 7);
    // Patient 8 exists only to own the visit with LP 40 below, which must not raise patient 7's
    // next number.
    addPatient(practice.database(), 8);
    for (const QVariant &lp : stored)
        QVERIFY(practice.store.insert(QStringLiteral("WIZYTY"), {{QStringLiteral("PACJENT"), patient},
                                                                 {QStringLiteral("LP"), lp},
                                                                 {QStringLiteral("FAKTUROWANA"), QStringLiteral("F")}})
                    .ok());
    // Another patient's visits do not count.
    QVERIFY(practice.store.insert(QStringLiteral("WIZYTY"), {{QStringLiteral("PACJENT"), 8},
                                                             {QStringLiteral("LP"), 40},
                                                             {QStringLiteral("FAKTUROWANA"), QStringLiteral("F")}})
                .ok());

    VisitRepository visits(&practice.store);
    QString error;
    // add takes the patient id and a doctor id, 3 here, and writes the WIZYTY row at once, so load
    // finds it before any save.
    const std::optional<Visit> added = visits.add(patient, 3, &error);
    QVERIFY2(added, qPrintable(error));
    QCOMPARE(added->number, next);
    // The row exists from the start, as the window's children need it.
    const std::optional<Visit> stored_ = visits.load(added->id);
    QVERIFY(stored_);
    QCOMPARE(stored_->number, next);
    // patientInfo reads back as surname, a space and first name, taken from the PACJENCI row
    // inserted above.
    QCOMPARE(stored_->patientInfo, QStringLiteral("Żółć Łucja"));
    QCOMPARE(stored_->doctor, 3);
    // A fresh row starts with status N, FAKTUROWANA F and today's date.
    QCOMPARE(stored_->status, QStringLiteral("N"));
    QCOMPARE(stored_->invoiced, QStringLiteral("F"));
    QCOMPARE(stored_->date, QDate::currentDate());

    // Patient id 0 is how the caller says no patient is chosen, and add must then fail.
    QVERIFY(!visits.add(0, 3, &error)); // no current patient, no visit
}

void TstVisits::totals_data()
{
    QTest::addColumn<QStringList>("payments"); // typed into the payment box, then the visit saved
    QTest::addColumn<QStringList>("lines");    // saved one by one afterwards
    QTest::addColumn<int>("deleted");          // index of a line deleted afterwards, -1 for none
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("balance");

    // Balance is paid minus owed: 120 paid against 100 + 50,50 owed gives 120 - 150,50 = -30,50.
    QTest::newRow("lines and a payment") << QStringList{"120"} << QStringList{"100", "50,50"} << -1 << "150,50"
                                         << "120" << "-30,50";
    // Three lines of 0,10 must add up to exactly 0,30 and leave a zero balance, which summing
    // binary doubles would not guarantee.
    QTest::newRow("three tenths paid exactly") << QStringList{"0,30"} << QStringList{"0,10", "0,10", "0,10"} << -1
                                               << "0,30" << "0,30" << "0";
    QTest::newRow("paid ahead, then a line") << QStringList{"100"} << QStringList{"30"} << -1 << "30" << "100"
                                             << "70";
    // Payments typed one after another add up: 20 + 30,25 = 50,25 paid against 80 owed gives
    // -29,75.
    QTest::newRow("payments add up") << QStringList{"20", "30,25"} << QStringList{"80"} << -1 << "80" << "50,25"
                                     << "-29,75";
    // A payment of 0 clears the earlier 80 instead of adding to it, leaving 0 paid and a balance
    // of -80.
    QTest::newRow("zero resets the payment") << QStringList{"80", "0"} << QStringList{"80"} << -1 << "80" << "0"
                                             << "-80";
    // Deleting the first of 100, 50 and 25 leaves 75 owed against 50 paid, so the balance is -25.
    QTest::newRow("a line deleted") << QStringList{"50"} << QStringList{"100", "50", "25"} << 0 << "75" << "50"
                                    << "-25";
    // With no payment and the only line deleted, all three totals must read 0 rather than stay
    // empty.
    QTest::newRow("every line deleted") << QStringList{} << QStringList{"10"} << 0 << "0" << "0" << "0";
}

void TstVisits::totals()
{
    QFETCH(QStringList, payments);
    QFETCH(QStringList, lines);
    QFETCH(int, deleted);
    QFETCH(QString, owed);
    QFETCH(QString, paid);
    QFETCH(QString, balance);

    OpenStore practice;
    QVERIFY(practice.isOpen());
    VisitRepository visits(&practice.store);
    QString error;
    // addNew writes the visit row straight away and wraps it in a session for patient 1 and doctor
    // 1.
    std::optional<VisitSession> session = VisitSession::addNew(&visits, addPatient(practice.database(), 1), 1, &error);
    QVERIFY2(session, qPrintable(error));
    for (const QString &payment : payments)
        QVERIFY(session->pay(payment, &error));
    // The visit is saved before any line exists, so the payments are stored first and every later
    // line save has to bring the totals up to date on its own.
    QVERIFY(session->save().ok());

    QList<int> ids;
    for (int i = 0; i < lines.size(); ++i) {
        CostLine line = lineOf(lines[i].toUtf8().constData());
        // nextLineNumber counts from 1 for each visit, so the line at index i gets number i + 1.
        line.number = visits.nextLineNumber(session->visit().id);
        QCOMPARE(line.number, i + 1);
        // saveLine takes the line, a rate text, a flag for catalogue upkeep and an error
        // out-parameter. On success it returns the saved line, whose new id is kept for the
        // deletion below.
        const auto saved = session->saveLine(line, QStringLiteral("23"), false, &error);
        QVERIFY2(saved, qPrintable(error));
        ids << saved->line.id;
    }
    if (deleted >= 0)
        QVERIFY2(session->removeLine(ids[deleted], &error), qPrintable(error));

    // Written with each line, not only when the visit is saved.
    const std::optional<Visit> stored = visits.load(session->visit().id);
    QVERIFY(stored);
    // Totals compare as optional Money, so an empty value would not equal the expected zero in the
    // last data row.
    QCOMPARE(stored->owed, std::optional(*Money::parse(owed)));
    QCOMPARE(stored->paid, std::optional(*Money::parse(paid)));
    QCOMPARE(stored->balance, std::optional(*Money::parse(balance)));
    // The session's own totals must agree with the values the repository reads back from the row.
    QCOMPARE(session->totals(), (VisitTotals{stored->owed, stored->paid, stored->balance}));
    // Stored exactly: no binary fraction left over.
    QCOMPARE(scalar(practice.database(), QStringLiteral("select SALDO from WIZYTY where ID = %1").arg(stored->id)).toDouble(),
             Money::parse(balance)->toDouble());
    // Saving the visit again keeps the concurrency stamp the line saves left.
    QVERIFY(session->save().ok());
}

void TstVisits::paymentTexts()
{
    // Totals::computed takes the line amounts and the payment. The missing middle amount adds
    // nothing, so 100 + 50,50 owed against 120 paid gives a balance of -30,50.
    const VisitTotals totals = Totals::computed({zl("100"), std::nullopt, zl("50,50")}, zl("120"));
    // The hint carries the balance value -30,50 with a comma and the currency suffix.
    QCOMPARE(Totals::differenceHint(totals), QStringLiteral("Różnica: Winien-Wpłata=-30,50 zł"));
    // What the payment box offers parses back to the amount still owed.
    const QString proposal = Totals::paymentProposal(zl("1234,5"), zl("0,25"));
    QCOMPARE(proposal, QStringLiteral("1234,25"));
    QCOMPARE(Money::parse(proposal), std::optional(zl("1234,25")));

    OpenStore practice;
    QVERIFY(practice.isOpen());
    VisitRepository visits(&practice.store);
    QString error;
    std::optional<VisitSession> session = VisitSession::addNew(&visits, addPatient(practice.database(), 1), 1, &error);
    QVERIFY(session);
    // Blank thousand separators and a trailing currency text are accepted. A word is refused with
    // InvalidPaymentMessage, and the earlier payment of 1000,50 is left as it was.
    QVERIFY(session->pay(QStringLiteral("1 000,50 zł"), &error));
    QVERIFY(!session->pay(QStringLiteral("sto"), &error));
    QCOMPARE(error, VisitSession::InvalidPaymentMessage);
    QCOMPARE(session->visit().paid, std::optional(zl("1000,50")));
    QCOMPARE(session->totals().balance, std::optional(zl("1000,50"))); // paid ahead, nothing owed yet
}

void TstVisits::closingWithoutSaving()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    VisitRepository visits(&practice.store);
    const int patient = addPatient(db, 4);
    QString error;

    // A stored visit: the cost line and the photograph written while the window was open stay;
    // the dictionary entries chosen meanwhile go with the discarded description that named them.
    std::optional<VisitSession> stored = VisitSession::addNew(&visits, patient, 1, &error);
    // save turns the new visit into a stored one, and open then loads it into a second session
    // that is not new.
    QVERIFY(stored && stored->save().ok());
    std::optional<VisitSession> edited = VisitSession::open(&visits, stored->visit().id, &error);
    QVERIFY(edited);
    QVERIFY(!edited->isNew());
    giveChildren(*edited, &practice.store);
    // giveChildren's failed checks only leave the helper, so this stops the slot before counts are
    // taken on half-built rows.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(edited->discard(&error));
    QVERIFY(visits.load(stored->visit().id));
    // Two rows are left, matching KOSZTY plus ZDJECIA, and owed still reads the line's 80.
    QCOMPARE(childRows(db, stored->visit().id), 2);
    QCOMPARE(visits.load(stored->visit().id)->owed, std::optional(zl("80")));

    // A new visit goes with every row written for it.
    std::optional<VisitSession> added = VisitSession::addNew(&visits, patient, 1, &error);
    QVERIFY(added && added->isNew());
    giveChildren(*added, &practice.store);
    if (QTest::currentTestFailed())
        return;
    // All five child rows exist before the discard, so the zero after it shows each of them was
    // deleted.
    QCOMPARE(childRows(db, added->visit().id), 5);
    // Discarding a new session deletes the visit and its rows. The unchanged count of 2 on the
    // first visit shows that rows of other visits are not touched.
    QVERIFY2(added->discard(&error), qPrintable(error));
    QVERIFY(!visits.load(added->visit().id));
    QCOMPARE(childRows(db, added->visit().id), 0);
    QCOMPARE(childRows(db, stored->visit().id), 2);

    // A new visit saved once (closing with "Tak", printing) is a stored one.
    std::optional<VisitSession> savedOnce = VisitSession::addNew(&visits, patient, 1, &error);
    // The line is saved after the visit save, and the discard then keeps it, since the session no
    // longer counts as new.
    QVERIFY(savedOnce && savedOnce->save().ok());
    QVERIFY(savedOnce->saveLine(lineOf("10"), QStringLiteral("23"), false, &error));
    QVERIFY(savedOnce->discard(&error));
    QCOMPARE(count(db, QStringLiteral("KOSZTY"), savedOnce->visit().id), 1);
}

void TstVisits::deletingAVisit()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    VisitRepository visits(&practice.store);
    QString error;
    std::optional<VisitSession> gone = VisitSession::addNew(&visits, addPatient(db, 1), 1, &error);
    // Patient id 1 is written as a literal because addPatient above returned 1, so both visits
    // belong to one patient.
    std::optional<VisitSession> kept = VisitSession::addNew(&visits, 1, 1, &error);
    QVERIFY(gone && kept);
    giveChildren(*gone, &practice.store);
    giveChildren(*kept, &practice.store);
    if (QTest::currentTestFailed())
        return;

    // remove deletes the visit row and its rows in all five child tables, while the other visit
    // keeps its five.
    QVERIFY2(visits.remove(gone->visit().id, &error), qPrintable(error));
    QVERIFY(!visits.load(gone->visit().id));
    QCOMPARE(childRows(db, gone->visit().id), 0);
    QCOMPARE(childRows(db, kept->visit().id), 5);

    // A failure half-way leaves everything as it was.
    exec(db, QStringLiteral("create exception NO_DELETE 'zablokowane'"));
    exec(db, QStringLiteral("create trigger KEEP_VISITS for WIZYTY before delete as begin exception NO_DELETE; end"));
    QVERIFY(!visits.remove(kept->visit().id, &error));
    QVERIFY(error.contains(QLatin1String("zablokowane")));
    QCOMPARE(childRows(db, kept->visit().id), 5);
}

void TstVisits::tooLongTextsAreRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    VisitRepository visits(&practice.store);
    QString error;
    std::optional<VisitSession> session = VisitSession::addNew(&visits, addPatient(practice.database(), 1), 1, &error);
    QVERIFY(session);

    // 256 characters is one over the 255 that the error names for OPIS. The KOSZTY count of 0
    // below shows that neither refused line was written.
    CostLine line = lineOf("10", QString(256, u'x'));
    QVERIFY(!session->saveLine(line, QStringLiteral("23"), false, &error));
    QVERIFY2(error.contains(QLatin1String("OPIS")) && error.contains(QLatin1String("255")), qPrintable(error));
    line = lineOf("10");
    // A code longer than KOD can hold is refused in the same way, with the column named in the
    // error.
    line.code = QStringLiteral("KOD-ZA-DLUGI");
    QVERIFY(!session->saveLine(line, QStringLiteral("23"), false, &error));
    QVERIFY2(error.contains(QLatin1String("KOD")), qPrintable(error));
    QCOMPARE(count(practice.database(), QStringLiteral("KOSZTY"), session->visit().id), 0);

    // A description holding an emoji makes the visit save fail, with a message naming PRZEBIEG.
    session->visit().description = QStringLiteral("Ząb 36 😀");
    const store::WriteResult written = session->save();
    QVERIFY(!written.ok());
    QVERIFY2(written.message.contains(QLatin1String("PRZEBIEG")), qPrintable(written.message));

    // 161 characters against the limit of 160 that the error reports.
    DictionaryEntry tooLong = entry(QString(161, u'a'));
    QVERIFY(!DictionaryRepository(&practice.store)
                 .record(session->visit().id, 1, CodedKind::Treatment, {tooLong}, &error));
    QVERIFY(error.contains(QLatin1String("160")));
}

void TstVisits::visitList()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    VisitRepository visits(&practice.store);
    QString error;
    const int anna = addPatient(db, 1, QStringLiteral("Bąk"));
    // This patient is deleted below, which leaves its visit without an owner for the Orphans
    // scope.
    const int orphanOwner = addPatient(db, 2, QStringLiteral("Adamczyk"));
    std::optional<Visit> first = visits.add(anna, 1, &error);
    std::optional<Visit> second = visits.add(anna, 1, &error);
    std::optional<Visit> orphan = visits.add(orphanOwner, 1, &error);
    QVERIFY(first && second && orphan);
    // Moving the second visit to another day lets the date filters tell it apart from the two
    // visits dated today.
    second->date = QDate(2024, 3, 5);
    QVERIFY(visits.save(*second).ok());
    // A raw delete that goes around the repositories; the visit row stays, as the Orphans check
    // shows.
    exec(db, QStringLiteral("delete from PACJENCI where ID = 2"));

    const auto ids = [&](const VisitFilter &filter) {
        QList<int> result;
        for (const VisitListRow &row : visits.list(filter, &error))
            result << row.id;
        return result;
    };
    using Scope = VisitFilter::Scope;
    // A filter is a scope, a patient id and an optional date, where an empty date applies no date
    // filter. The expected lists are compared in exact order.
    QCOMPARE(ids({Scope::Patient, anna, {}}), (QList<int>{first->id, second->id}));
    QCOMPARE(ids({Scope::Patient, anna, QDate(2024, 3, 5)}), QList<int>{second->id});
    QCOMPARE(ids({Scope::All, 0, {}}), (QList<int>{orphan->id, first->id, second->id}));
    QCOMPARE(ids({Scope::All, 0, QDate::currentDate()}), (QList<int>{orphan->id, first->id}));
    QCOMPARE(ids({Scope::Orphans, 0, {}}), QList<int>{orphan->id});
    // Patient scope with id 0 lists nothing.
    QCOMPARE(ids({Scope::Patient, 0, {}}), QList<int>{});
}

void TstVisits::twoWorkstationsAddVisitsToOnePatient()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    // Second opens another connection to the same practice data and stands for a second
    // workstation.
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    const int patient = addPatient(practice.database(), 1);
    VisitRepository here(&practice.store);
    VisitRepository there(&other.store);

    QSet<int> ids;
    QList<int> numbers;
    QString error;
    // The two repositories take turns for three rounds. Each add must see the rows the other
    // wrote, so the numbers run from 1 to 6 without a repeat.
    for (int round = 0; round < 3; ++round)
        for (VisitRepository *workstation : {&here, &there}) {
            const std::optional<Visit> visit = workstation->add(patient, 1, &error);
            QVERIFY2(visit, qPrintable(error));
            ids << visit->id;
            numbers << visit->number;
        }
    QCOMPARE(ids.size(), 6);
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));

    // Two rows that took one number at the same moment: the later one moves on when it settles.
    exec(practice.database(), QStringLiteral("update WIZYTY set LP = 6 where LP = 5"));
    const int later = scalar(practice.database(), QStringLiteral("select max(ID) from WIZYTY")).toInt();
    const std::optional<Visit> next = there.add(patient, 1, &error);
    QVERIFY(next);
    // The next add gets 7, one above the largest LP, and loading the row with the highest ID still
    // gives 6.
    QCOMPARE(next->number, 7);
    QCOMPARE(here.load(later)->number, 6);
}

void TstVisits::taggedLines()
{
    // A tagged line is "* ", the tooth and a space when one is given, the kind letter between
    // bars, the description and "; ". A blank tooth is left out entirely.
    QCOMPARE(CodedText::taggedLine(CodedKind::Diagnosis, QStringLiteral("36"), QStringLiteral("Próchnica")),
             QStringLiteral("* 36 |R| Próchnica; "));
    QCOMPARE(CodedText::taggedLine(CodedKind::Material, QStringLiteral("  "), QStringLiteral("Kompozyt")),
             QStringLiteral("* |M| Kompozyt; "));

    const QList<DictionaryEntry> three{entry(QStringLiteral("Ekstrakcja")), entry(QStringLiteral("Kiretaż")),
                                       entry(QStringLiteral("Skaling"))};
    // Each entry adds one tagged line after a newline, and an empty description gets no leading
    // newline.
    QCOMPARE(CodedText::withTaggedLines(QStringLiteral("Pacjent bez dolegliwości."), CodedKind::Treatment,
                                        QStringLiteral("11"), three),
             QStringLiteral("Pacjent bez dolegliwości.\n* 11 |L| Ekstrakcja; \n* 11 |L| Kiretaż; \n* 11 |L| Skaling; "));
    QCOMPARE(CodedText::withTaggedLines({}, CodedKind::Treatment, {}, {three.first()}),
             QStringLiteral("* |L| Ekstrakcja; "));

    // carriesTag looks past CRLF line ends and blanks around the description, and it matches only
    // a whole entry of the given kind. So Próchnica does not match the line holding Próchnica
    // głęboka, and a Treatment line does not count as a Diagnosis.
    const QString text = QStringLiteral("Opis\r\n* 36 |R| Próchnica głęboka ; \r\n* |L| Leczenie kanałowe; ");
    QVERIFY(CodedText::carriesTag(text, CodedKind::Treatment, QStringLiteral(" Leczenie kanałowe ")));
    QVERIFY(!CodedText::carriesTag(text, CodedKind::Diagnosis, QStringLiteral("Próchnica")));
    QVERIFY(!CodedText::carriesTag(text, CodedKind::Diagnosis, QStringLiteral("Leczenie kanałowe")));
}

void TstVisits::codedListsMatchWholeEntries()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    DictionaryRepository dictionary(&practice.store);
    VisitRepository visits(&practice.store);
    QString error;
    const std::optional<Visit> visit = visits.add(addPatient(practice.database(), 1), 1, &error);
    QVERIFY(visit);
    // Reads the Diagnosis rows back as description/code pairs, in the order the repository returns
    // them.
    const auto listed = [&] {
        QStringList texts;
        for (const CodedEntry &row : dictionary.codedEntries(visit->id, CodedKind::Diagnosis))
            texts << row.description + QLatin1Char('/') + row.code;
        return texts;
    };

    QVERIFY2(dictionary.record(visit->id, 1, CodedKind::Diagnosis, {entry(QStringLiteral("Próchnica głęboka"), "K02.1")},
                               &error),
             qPrintable(error));
    // A shorter description that is the start of a stored one still gets a row of its own.
    QVERIFY(dictionary.record(visit->id, 1, CodedKind::Diagnosis, {entry(QStringLiteral("Próchnica"), "K02")}, &error));
    QCOMPARE(listed(), (QStringList{"Próchnica głęboka/K02.1", "Próchnica/K02"}));
    // The same entry again, in another letter case: its row is updated, not doubled.
    QVERIFY(dictionary.record(visit->id, 1, CodedKind::Diagnosis, {entry(QStringLiteral("PRÓCHNICA "), "K02.9")}, &error));
    QCOMPARE(listed(), (QStringList{"Próchnica głęboka/K02.1", "PRÓCHNICA /K02.9"}));

    // Several chosen at once: one row each.
    QVERIFY(dictionary.record(visit->id, 1, CodedKind::Diagnosis,
                              {entry(QStringLiteral("Zapalenie miazgi")), entry(QStringLiteral("Ropień")),
                               entry(QStringLiteral("zapalenie miazgi"))},
                              &error));
    QCOMPARE(dictionary.codedEntries(visit->id, CodedKind::Diagnosis).size(), 4);
    QCOMPARE(dictionary.codedEntries(visit->id, CodedKind::Treatment).size(), 0);
    // The patient id passed to record is stored on each row.
    QCOMPARE(dictionary.codedEntries(visit->id, CodedKind::Diagnosis).first().patient, 1);

    // No visit, no rows.
    QVERIFY(!dictionary.record(0, 1, CodedKind::Material, {entry(QStringLiteral("Kompozyt"))}, &error));
    QCOMPARE(error, QStringLiteral("Należy najpierw zapisać wizytę aby móc dodawać Materiały."));

    // The dictionary itself; deleting an entry leaves the lists that copied it.
    const int id = dictionary.add(CodedKind::Diagnosis, entry(QStringLiteral("Ropień")), &error);
    QVERIFY2(id > 0, qPrintable(error));
    const DictionaryEntry asRead = dictionary.entries(CodedKind::Diagnosis).first();
    QCOMPARE(asRead.kind, QStringLiteral("R"));
    DictionaryEntry changed = asRead;
    changed.description = QStringLiteral("Ropień okołowierzchołkowy");
    // update takes the changed entry and the entry as it was read. It succeeds only while the
    // stored row still matches that read, so a second update from the same read fails with
    // ChangedElsewhereMessage.
    QVERIFY(dictionary.update(changed, asRead, &error));
    QVERIFY(!dictionary.update(changed, asRead, &error)); // what was read is no longer there
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QVERIFY(dictionary.remove(id, &error));
    QVERIFY(dictionary.entries(CodedKind::Diagnosis).isEmpty());
    // All four coded rows are still counted after the dictionary entry they came from is removed.
    QCOMPARE(dictionary.codedEntries(visit->id, CodedKind::Diagnosis).size(), 4);
}

void TstVisits::savingDropsUntaggedEntries()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    DictionaryRepository dictionary(&practice.store);
    VisitRepository visits(&practice.store);
    QString error;
    std::optional<VisitSession> session = VisitSession::addNew(&visits, addPatient(practice.database(), 1), 1, &error);
    QVERIFY(session);
    const QList<DictionaryEntry> chosen{entry(QStringLiteral("Próchnica")), entry(QStringLiteral("Próchnica głęboka"))};
    // The description carries one tagged line for each chosen Diagnosis entry, and none for the
    // Material entry recorded below.
    session->visit().description =
        CodedText::withTaggedLines(QStringLiteral("Opis"), CodedKind::Diagnosis, QStringLiteral("36"), chosen);
    QVERIFY(dictionary.record(session->visit().id, 1, CodedKind::Diagnosis, chosen, &error));
    QVERIFY(dictionary.record(session->visit().id, 1, CodedKind::Material, {entry(QStringLiteral("Kompozyt"))}, &error));
    // Saving the visit deletes coded rows whose entry no longer has a tagged line in the
    // description; here that is the Material row.
    QVERIFY(session->save().ok());
    QCOMPARE(dictionary.codedEntries(session->visit().id, CodedKind::Diagnosis).size(), 2);
    QCOMPARE(dictionary.codedEntries(session->visit().id, CodedKind::Material).size(), 0); // never tagged

    // The line of "Próchnica" removed: only its row goes, not the longer entry's.
    session->visit().description = QStringLiteral("Opis\n* 36 |R| Próchnica głęboka; ");
    QVERIFY(session->save().ok());
    const QList<CodedEntry> left = dictionary.codedEntries(session->visit().id, CodedKind::Diagnosis);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().description, QStringLiteral("Próchnica głęboka"));
    // The description is stored exactly as it was given.
    QCOMPARE(visits.load(session->visit().id)->description, session->visit().description);
}

void TstVisits::prices_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("net");   // from this net amount ...
    QTest::addColumn<QString>("gross"); // ... this gross, and back
    QTest::newRow("23") << "23" << "100" << "123";
    // Net amounts here are rounded, so the expected gross at 8% and 5% keeps four or five decimals
    // instead of a round figure.
    QTest::newRow("8") << "8" << "92,5926" << "100,0000";
    QTest::newRow("5") << "5" << "47,619" << "49,99995";
    QTest::newRow("0") << "0" << "100" << "100";
    // For zw, 0 and a blank rate the gross stays equal to the net.
    QTest::newRow("zw") << "zw" << "100" << "100";
    // A rate may hold a comma fraction: 200 at 8,5% gives 200 + 17 = 217.
    QTest::newRow("a decimal rate") << "8,5" << "200" << "217";
    QTest::newRow("blank") << " " << "12,34" << "12,34";
}

void TstVisits::prices()
{
    QFETCH(QString, rate);
    QFETCH(QString, net);
    QFETCH(QString, gross);
    const auto fromNet = Vat::fromNet(*Money::parse(net), rate);
    QVERIFY(fromNet);
    QCOMPARE(fromNet->gross, Money::fromDouble(Money::parse(gross)->toDouble()));
    const auto fromGross = Vat::fromGross(fromNet->gross, rate);
    QVERIFY(fromGross);
    // Back from the gross price to the nearest 1/10 000.
    QCOMPARE(fromGross->net.raw(),
             std::llround(double(fromNet->gross.raw()) / (1 + double(Vat::percentOf(rate)) / 1000000)));
}

void TstVisits::catalogueUpkeep()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    VisitRepository visits(&practice.store);
    CatalogueRepository catalogue(&practice.store);
    QString error;
    std::optional<VisitSession> session = VisitSession::addNew(&visits, addPatient(practice.database(), 1), 1, &error);
    QVERIFY(session);

    // A new code makes an entry with an ID of its own, net from the gross amount.
    exec(practice.database(), QStringLiteral("insert into KATALOG (ID, KOD, OPIS, CENA) values (40, 'X', 'Inne', 1)"));
    CostLine line = lineOf("123", QStringLiteral("Wypełnienie kompozytowe"));
    line.code = QStringLiteral("WYP1");
    // The amount owed is taken as the gross price, so 123 at 23% puts a net of 100 into the
    // catalogue entry made for WYP1.
    const auto saved = session->saveLine(line, QStringLiteral("23"), false, &error);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(saved->line.vat, QStringLiteral("23"));
    QCOMPARE(*saved->line.balance, zl("123"));
    std::optional<CatalogueEntry> made = catalogue.byCode(QStringLiteral("WYP1"));
    QVERIFY(made);
    QCOMPARE(made->id, 41);
    QCOMPARE(made->net, std::optional(zl("100")));
    QCOMPARE(made->gross, std::optional(zl("123")));
    QCOMPARE(made->vat, QStringLiteral("23"));

    // The same code and description: nothing to ask. Another description: asked, and only "Tak" writes.
    QCOMPARE(catalogue.upkeepFor(QStringLiteral("WYP1"), QStringLiteral("Wypełnienie kompozytowe"), nullptr),
             CatalogueRepository::Upkeep::Nothing);
    line.description = QStringLiteral("Wypełnienie glasjonomerowe");
    line.owed = zl("90");
    line.vat = QStringLiteral("zw");
    QCOMPARE(catalogue.upkeepFor(line.code, line.description, nullptr), CatalogueRepository::Upkeep::Ask);
    // With the flag false, the line is saved and the catalogue keeps its old description. With it
    // true, the entry takes the new description and a net of 90 at rate zw.
    QVERIFY(session->saveLine(line, QStringLiteral("23"), false, &error));
    QCOMPARE(catalogue.byCode(QStringLiteral("WYP1"))->description, QStringLiteral("Wypełnienie kompozytowe"));
    QVERIFY(session->saveLine(line, QStringLiteral("23"), true, &error));
    made = catalogue.byCode(QStringLiteral("WYP1"));
    QCOMPARE(made->description, QStringLiteral("Wypełnienie glasjonomerowe"));
    QCOMPARE(made->net, std::optional(zl("90")));
    // Two entries remain, since the existing code was updated rather than added again.
    QCOMPARE(catalogue.entries().size(), 2);

    // A refused rate writes neither the line nor the catalogue.
    line.code = QStringLiteral("NEG");
    // A negative rate is refused before anything is written.
    line.vat = QStringLiteral("-100");
    QVERIFY(!session->saveLine(line, QStringLiteral("23"), true, &error));
    QCOMPARE(error, Vat::NegativeRateMessage);
    QVERIFY(!catalogue.byCode(QStringLiteral("NEG")));
    // Three KOSZTY rows come from the three successful saves, and 123 + 90 + 90 = 303 owed.
    QCOMPARE(count(practice.database(), QStringLiteral("KOSZTY"), session->visit().id), 3);
    QCOMPARE(visits.load(session->visit().id)->owed, std::optional(zl("303")));
}

void TstVisits::catalogueFiltersAndRates()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    CatalogueRepository catalogue(&practice.store);
    QString error;
    // The texts with a quote and a percent sign check that search text is taken literally.
    for (const char *text : {"Korona O'Neila", "korona pełnoceramiczna", "50% rabatu", "Ekstrakcja"}) {
        CatalogueEntry entry;
        // Codes are the first three characters upper-cased, such as EKS for Ekstrakcja. Both
        // crowns become KOR, so two entries share one code.
        entry.code = QString::fromUtf8(text).left(3).toUpper();
        entry.description = QString::fromUtf8(text);
        entry.vat = QStringLiteral("8");
        // recalculate fills in the other amount from 100 net at rate 8, which gives a gross of
        // 108.
        QVERIFY(CatalogueRules::recalculate(entry, zl("100"), AmountKind::Net, &error));
        QVERIFY2(catalogue.save(entry, &error), qPrintable(error));
        QVERIFY(entry.id > 0);
        QCOMPARE(entry.gross, std::optional(zl("108")));
    }
    const auto found = [&](CatalogueRepository::SearchColumn column, const QString &text) {
        QStringList texts;
        for (const CatalogueEntry &entry : catalogue.entries(column, text, &error))
            texts << entry.description;
        return texts;
    };
    using Column = CatalogueRepository::SearchColumn;
    // Description search ignores case, so KORONA finds both crowns.
    QCOMPARE(found(Column::Description, QStringLiteral("KORONA")).size(), 2);
    QCOMPARE(found(Column::Description, QStringLiteral("Korona O'")), QStringList{"Korona O'Neila"});
    QCOMPARE(found(Column::Description, QStringLiteral("50%")), QStringList{"50% rabatu"});
    QCOMPARE(found(Column::Description, QStringLiteral("%")), QStringList{}); // no wildcard
    // Code search ignores case too, and ek finds EKS.
    QCOMPARE(found(Column::Code, QStringLiteral("ek")), QStringList{"Ekstrakcja"});
    QCOMPARE(found(Column::Code, QStringLiteral("')--")), QStringList{});
    // An empty search text lists all four entries.
    QCOMPARE(found(Column::Code, {}).size(), 4);

    // The edit panel starts from the gross price, else the net one.
    CatalogueEntry onlyNet;
    onlyNet.net = zl("40");
    // With no gross price set, the net price and AmountKind::Net are what the edit panel gets.
    QCOMPARE(CatalogueRules::amountToEdit(onlyNet), std::pair(zl("40"), AmountKind::Net));
    onlyNet.vat = QStringLiteral("-100");
    QVERIFY(!CatalogueRules::recalculate(onlyNet, zl("100"), AmountKind::Gross, &error));
    QCOMPARE(error, Vat::NegativeRateMessage);

    VatRateList rates(&practice.store);
    // addTyped trims blanks, so " 23 " is already there, and a blank text adds nothing. Both -100
    // and 123456 fail, and the error for the second names STAWKAVAT.
    QCOMPARE(rates.addTyped(QStringLiteral("23"), &error), VatRateList::Added::Added);
    QCOMPARE(rates.addTyped(QStringLiteral(" 23 "), &error), VatRateList::Added::AlreadyThere);
    QCOMPARE(rates.addTyped(QStringLiteral("zw"), &error), VatRateList::Added::Added);
    QCOMPARE(rates.addTyped(QStringLiteral("   "), &error), VatRateList::Added::Nothing);
    QCOMPARE(rates.addTyped(QStringLiteral("-100"), &error), VatRateList::Added::Failed);
    QCOMPARE(rates.addTyped(QStringLiteral("123456"), &error), VatRateList::Added::Failed);
    QVERIFY(error.contains(QLatin1String("STAWKAVAT")));
    // Two rates are stored, 23 and zw.
    QList<VatRateList::Rate> list = rates.rates();
    QCOMPARE(list.size(), 2);
    QVERIFY(list.first().id > 0);
    QVERIFY(rates.rename(list.first(), QStringLiteral("8"), &error));
    // The Rate value still holds what was read before the rename, so renaming from it a second
    // time is refused.
    QVERIFY(!rates.rename(list.first(), QStringLiteral("5"), &error)); // read before the rename
    // The last rate is removed, so the rate renamed to 8 is the only one left.
    QVERIFY(rates.remove(list.last().id, &error));
    QCOMPARE(rates.rates().size(), 1);
    QCOMPARE(rates.rates().first().rate, QStringLiteral("8"));
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TstVisits)
#include "tst_visits.moc"
