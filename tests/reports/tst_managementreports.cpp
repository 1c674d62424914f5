/*
 * Checks the management reports against a small practice seeded by test::seedPractice. Each test
 * reads rows with a report's collect function, compares them with the seeded figures and often
 * renders them too. A rendered report is turned into text by writing a PDF and running pdftotext,
 * so printouts are compared by their visible words. Previews lay a report out piece by piece
 * through layOut(...).finish(). They are compared with the report built from one whole read, and
 * name or day sources passed in as lambdas show how they handle deleted rows and failed reads.
 */
#include "openstore.h"
#include "practicefixture.h"

#include "core/plural.h"
#include "reports/csvfile.h"
#include "reports/dayvisits.h"
#include "reports/debtors.h"
#include "reports/doctorvisits.h"
#include "reports/patientturnover.h"
#include "reports/quantitysummary.h"
#include "reports/referrals.h"
#include "reports/reportrenderer.h"
#include "reports/visitstatistics.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

namespace {

// The practice of practicefixture.h on a fresh database.
struct Fixture
{
    test::OpenStore practice;
    QString error;
    // Members are initialised in declaration order, so practice and error must stay above seeded,
    // whose initialiser uses both. If the store did not open, && skips seeding: seeded is false
    // and error stays empty, which QVERIFY2 then prints.
    const bool seeded = practice.isOpen() && test::seedPractice(practice.database(), &error);
    QSqlDatabase db() const { return practice.database(); }
};

// Renders the report to a PDF in a temporary directory and returns pdftotext's text of it. -layout
// keeps the printed layout, so words of one line stay on one line, and "-" sends the text to
// standard output. The directory is removed on return, after the tool has read the file.
QString pdfText(const RenderedReport &report)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    if (!writePdf(report, pdf))
        return {};
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Any failure gives an empty string: a writePdf error, a run longer than 60 seconds, or a
    // non-zero exit such as a missing file.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The seeded period. Most checks ask for March 2026 and print with March31 as the printing date.
const QDate March1(2026, 3, 1);
const QDate March31(2026, 3, 31);

} // namespace

class TestManagementReports : public QObject
{
    Q_OBJECT

private slots:
    void debtorsAreSummedExactly();
    void debtorsPreviewReadsNamesAPageAtATime();
    void referralsAreGroupedAndOrderedByName();
    void turnoverKeepsNamesakesApartAndNeedsAPatient();
    void dayVisitsPrintThePatientsOwnPesel();
    void dayVisitsReadADayAtATime();
    void quantitiesCountThePeriodOnly();
    void periodReportNeedsTheCurrentDoctorsLevelAndPassword_data();
    void periodReportNeedsTheCurrentDoctorsLevelAndPassword();
    void ageIsComparedWithTheBirthday_data();
    void ageIsComparedWithTheBirthday();
    void statisticsCountByCriteria();
    void statisticsLines_data();
    void statisticsLines();
    void monthEarlierIsACalendarMonth_data();
    void monthEarlierIsACalendarMonth();
    void printoutsCarryTheirRows();
    void debtorsCsvHasTheSameRows();
};

void TestManagementReports::debtorsAreSummedExactly()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const auto rows = Debtors::collect(f.db(), &error);
    QVERIFY2(rows, qPrintable(error));
    // -0,01 owes; +0,30 -0,10 -0,20 is paid up; -12,34 and -0,66 sum to exactly -13,00.
    QCOMPARE(rows->size(), 2);
    // Money::fromRaw counts ten-thousandths of a złoty. So -100 is -0,01 zł, -130000 is -13,00 zł,
    // and patient 3 owes 630000, which is 63,00 zł.
    QCOMPARE(rows->at(0).patient, 1);
    QCOMPARE(rows->at(0).balance, Money::fromRaw(-100));
    QCOMPARE(rows->at(1).patient, 3);
    QCOMPARE(rows->at(1).balance, Money::fromRaw(-130000));
    QCOMPARE(rows->at(1).owed, Money::fromRaw(630000));
    // The preview's balances: the same debtors in the same order.
    const auto balances = Debtors::balances(f.db(), &error);
    QVERIFY2(balances, qPrintable(error));
    QCOMPARE(balances->size(), 2);
    QCOMPARE(balances->at(0).patient, 1);
    QCOMPARE(balances->at(0).balance, Money::fromRaw(-100));
    QCOMPARE(balances->at(1).patient, 3);
    QCOMPARE(balances->at(1).balance, Money::fromRaw(-130000));
    // nameAndAddress joins "Surname FirstName" and "street, city" with " : ".
    QCOMPARE(Debtors::nameAndAddress(rows->at(0)), QStringLiteral("Kowalski Jan : ul. Długa 1, Kraków"));
}

// The preview's list prints what the whole read prints; names come a page's worth at a time, a
// debtor deleted meanwhile is left out of the list and the total, and a failed read ends it.
void TestManagementReports::debtorsPreviewReadsNamesAPageAtATime()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const auto balances = Debtors::balances(f.db(), &error);
    QVERIFY2(balances, qPrintable(error));
    // A preview with the database as its name source and an empty practice. Its text must equal
    // that of the report built from the whole read, printed on the same date.
    const std::optional<RenderedReport> preview = Debtors::layOut(*balances, f.db(), {}, March31).finish(&error);
    QVERIFY2(preview, qPrintable(error));
    QCOMPARE(pdfText(*preview), pdfText(Debtors::report(*Debtors::collect(f.db(), &error), {}, March31)));
    // Few patients are looked up by number, many found in the whole register: the same names.
    for (const int asking : {3, 900}) {
        QList<int> numbers{3, 6, 42};
        for (int extra = 1000; numbers.size() < asking; ++extra)
            numbers.append(extra);
        const auto found = Debtors::patients(f.db(), numbers, &error);
        QVERIFY2(found, qPrintable(error));
        QCOMPARE(found->keys().size(), 2);
        QCOMPARE(Debtors::nameAndAddress(found->value(3)), QStringLiteral("Zawada Anna : ul. Polna 3, Gdańsk"));
        QCOMPARE(found->value(6).surname, QStringLiteral("Cichy"));
    }

    // A thousand debtors, each owing 1,00 zł (-10000 raw). Their names come from the lambda below,
    // not from the database.
    QList<Debtors::Balance> many;
    for (int patient = 1; patient <= 1000; ++patient)
        many.append({patient, Money::fromRaw(-10000)});
    QList<int> asked;
    // Name source for the layout. It records how many numbers each call asks for and returns every
    // patient but 7, as if patient 7 had been deleted after the balances were read.
    const auto names = [&](const QList<int> &ids, QString *) {
        asked.append(int(ids.size()));
        QHash<int, Debtors::Row> found;
        for (const int id : ids) {
            Debtors::Row row;
            row.patient = id;
            row.surname = QStringLiteral("Nowak%1").arg(id);
            row.firstName = QStringLiteral("Jan");
            if (id != 7) // deleted since the balances were read
                found.insert(id, row);
        }
        return std::optional(found);
    };
    const std::optional<RenderedReport> list = Debtors::layOut(many, names, {}, March31).finish();
    QVERIFY(list);
    QCOMPARE(asked, (QList<int>{60, 940})); // a page's worth first, then the rest
    const QString text = pdfText(*list);
    QVERIFY2(text.contains(QStringLiteral("Nowak1000 Jan")) && !text.contains(QStringLiteral("Nowak7 Jan")), qPrintable(text));
    // With patient 7 left out, 999 debtors of -1,00 zł remain, so the total reads - 999,00 zł. \s+
    // allows whatever spacing pdftotext puts between the label and the amount.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("RAZEM:\\s+- 999,00 zł"))), qPrintable(text));

    // A name source that fails at once. The layout must stop, and finish must pass the source's
    // reason on through its error.
    const auto failing = [](const QList<int> &, QString *why) -> std::optional<QHash<int, Debtors::Row>> {
        *why = QStringLiteral("Brak połączenia z bazą danych.");
        return std::nullopt;
    };
    QVERIFY(!Debtors::layOut(many, failing, {}, March31).finish(&error));
    QCOMPARE(error, QStringLiteral("Brak połączenia z bazą danych."));
}

void TestManagementReports::referralsAreGroupedAndOrderedByName()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const auto rows = Referrals::collect(f.db(), &error);
    QVERIFY2(rows, qPrintable(error));
    // Self-referral (4) and a referrer that is gone (5) are left out.
    QList<std::pair<int, int>> pairs;
    for (const Referrals::Row &row : *rows)
        pairs.append({row.referrer.id, row.patient.id});
    // Rows come grouped by referrer: referrer 1's two patients first, then referrer 3's one.
    QCOMPARE(pairs, (QList<std::pair<int, int>>{{1, 2}, {1, 3}, {3, 6}}));
}

void TestManagementReports::turnoverKeepsNamesakesApartAndNeedsAPatient()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    // Patient 1 over the first quarter of 2026. The rows also cover patients 2 and 3, and each
    // patient's visits come together, in date order.
    const auto result = PatientTurnover::collect(f.db(), 1, QDate(2026, 1, 1), March31, &error);
    QVERIFY2(result, qPrintable(error));
    QCOMPARE(result->patientName, QStringLiteral("Kowalski Jan"));
    QList<std::pair<int, QDate>> rows;
    Money balance;
    for (const PatientTurnover::Row &row : result->rows) {
        rows.append({row.patient, row.date});
        balance += row.balance;
    }
    // The two Jan Kowalskis each keep their visits together, in date order.
    QCOMPARE(rows, (QList<std::pair<int, QDate>>{{1, QDate(2026, 3, 10)}, {2, QDate(2026, 3, 10)}, {2, QDate(2026, 3, 11)},
                                                 {2, QDate(2026, 3, 12)}, {3, QDate(2026, 3, 9)}, {3, QDate(2026, 3, 10)}}));
    // The row balances add up to -130100, that is -13,01 zł. This equals the two debtors'
    // balances, -0,01 and -13,00, taken together.
    QCOMPARE(balance, Money::fromRaw(-130100));

    // No patient chosen would match every patient without a referrer.
    QVERIFY(!PatientTurnover::collect(f.db(), 0, QDate(2026, 1, 1), March31, &error));
    QCOMPARE(error, PatientTurnover::NoPatient);

    // Patient 6 has no rows in 2025, yet collect still succeeds. The printout keeps its RAZEM line
    // and shows 0,00 zł.
    const auto empty = PatientTurnover::collect(f.db(), 6, QDate(2025, 1, 1), QDate(2025, 12, 31), &error);
    QVERIFY(empty && empty->rows.isEmpty());
    const QString text = pdfText(PatientTurnover::report(QDate(2025, 1, 1), QDate(2025, 12, 31), *empty, {}, March31));
    QVERIFY2(text.contains(QStringLiteral("RAZEM:")) && text.contains(QStringLiteral("0,00 zł")), qPrintable(text));
}

void TestManagementReports::dayVisitsPrintThePatientsOwnPesel()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const auto rows = DayVisits::collect(f.db(), QDate(2026, 3, 10), QDate(2026, 3, 10), &error);
    QVERIFY2(rows, qPrintable(error));
    // By doctor, then hour: doctor 1's 09:00 and 10:00, doctor 2's 08:00 and 11:00.
    QList<int> order;
    for (const DayVisits::Row &row : *rows)
        order.append(row.lid * 100 + row.time.hour());
    QCOMPARE(order, (QList<int>{109, 110, 208, 211}));
    // The PESEL and the doctor's licence number come with the row. patientLine shows the format:
    // first name before surname, the PESEL followed by " ; ", and the birth date as dd.MM.yyyy.
    QCOMPARE(rows->at(0).pesel, QStringLiteral("80010112345"));
    QCOMPARE(rows->at(0).doctorLicence, QStringLiteral("1234567"));
    QCOMPARE(DayVisits::patientLine(rows->at(0)),
             QStringLiteral("Jan Kowalski; PESEL: 80010112345 ; DATA URODZENIA: 01.01.1980; ADRES: ul. Długa 1, Kraków"));
    QCOMPARE(rows->at(0).course, QStringLiteral("Przegląd pacjenta 1"));
}

// The preview reads the period a day at a time and gets the pages of a whole read; a day that
// cannot be read ends the report with the reason.
void TestManagementReports::dayVisitsReadADayAtATime()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const QDate from(2026, 2, 1);
    // February and March in one read. whole is the report built from that read; byDays is the
    // preview, which reads each day itself.
    const auto rows = DayVisits::collect(f.db(), from, March31, &error);
    QVERIFY2(rows, qPrintable(error));
    const RenderedReport whole = DayVisits::report(from, March31, *rows, {}, March31);
    const std::optional<RenderedReport> byDays = DayVisits::layOut(f.db(), from, March31, {}, March31).finish(&error);
    QVERIFY2(byDays, qPrintable(error));
    QCOMPARE(byDays->pages.size(), whole.pages.size());
    const QString text = pdfText(*byDays);
    QVERIFY2(text.contains(QStringLiteral("Bielecka")) && text.contains(QStringLiteral("Cichy")), qPrintable(text));
    // Both have the same number of pages and the same text, including patients from both months.
    QCOMPARE(text, pdfText(whole));

    // Reads February days from the database and fails from 1 March on. The report therefore fails
    // partway, after earlier days had been read successfully.
    const auto failing = [&](const QDate &day, QString *why) -> std::optional<QList<DayVisits::Row>> {
        if (day < March1)
            return DayVisits::collect(f.db(), day, day, why);
        *why = QStringLiteral("Brak połączenia z bazą danych.");
        return std::nullopt;
    };
    // finish gives no report at all, and the error is the reason the failing day gave.
    QVERIFY(!DayVisits::layOut(from, March31, failing, {}, March31).finish(&error));
    QCOMPARE(error, QStringLiteral("Brak połączenia z bazą danych."));
}

void TestManagementReports::quantitiesCountThePeriodOnly()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    // Criteria are {kind, from, to}. Diagnoses in March come as two rows: Próchnica counted twice
    // and the other once.
    const auto rows = QuantitySummary::collect(f.db(), {QuantitySummary::Kind::Diagnoses, March1, March31}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).description, QStringLiteral("Próchnica"));
    QCOMPARE(rows->at(0).count, 2); // the February one is outside
    QCOMPARE(rows->at(1).count, 1);
    // No materials were used in March, so the list is empty. The printout still names the kind and
    // the period in its heading.
    const auto none = QuantitySummary::collect(f.db(), {QuantitySummary::Kind::Materials, March1, March31}, &error);
    QVERIFY(none && none->isEmpty());
    const QString text = pdfText(QuantitySummary::report({QuantitySummary::Kind::Materials, March1, March31}, *none, {}, March31));
    QVERIFY2(text.contains(QStringLiteral("ZESTAWIENIE ILOŚCIOWE: Materiałów"))
                 && text.contains(QStringLiteral("w okresie: 01.03.2026 do 31.03.2026")),
             qPrintable(text));
}

void TestManagementReports::periodReportNeedsTheCurrentDoctorsLevelAndPassword_data()
{
    // lid is the current doctor's number, with 0 meaning none. allowed is the answer
    // mayPrintPeriod must give.
    QTest::addColumn<int>("lid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("level 2, right password") << 1 << QStringLiteral("tajne") << true;
    QTest::newRow("wrong password") << 1 << QStringLiteral("tajna") << false;
    QTest::newRow("empty password") << 1 << QString() << false;
    // Doctor 2 gives the right password but is at level 3, so a correct password alone is not
    // enough.
    QTest::newRow("level 3, right password") << 2 << QStringLiteral("abcd") << false;
    QTest::newRow("no current doctor") << 0 << QString() << false;
    QTest::newRow("unknown doctor") << 7 << QStringLiteral("tajne") << false;
}

void TestManagementReports::periodReportNeedsTheCurrentDoctorsLevelAndPassword()
{
    QFETCH(int, lid);
    QFETCH(QString, password);
    QFETCH(bool, allowed);
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    // The check reads the doctor from the store, so each data row gets a freshly seeded Fixture.
    QCOMPARE(DoctorVisits::mayPrintPeriod(&f.practice.store, lid, password), allowed);
}

void TestManagementReports::ageIsComparedWithTheBirthday_data()
{
    // Each row sets one visit date and one birth date, an AgeOperator passed as int, the years it
    // compares with, and whether the visit must be counted.
    QTest::addColumn<QDate>("visit");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("years");
    QTest::addColumn<bool>("counts");
    using Op = VisitStatistics::AgeOperator;
    // born makes 10 March 2026 the 30th birthday; before is the day before it.
    const QDate born(1996, 3, 10), birthday(2026, 3, 10), before(2026, 3, 9);
    // Greater needs more than the full years. On the birthday the patient is exactly 30 and is not
    // counted; a day later the patient is.
    QTest::newRow("> on the birthday") << birthday << born << int(Op::Greater) << 30 << false;
    QTest::newRow("> a day after") << birthday.addDays(1) << born << int(Op::Greater) << 30 << true;
    QTest::newRow(">= on the birthday") << birthday << born << int(Op::GreaterOrEqual) << 30 << true;
    QTest::newRow(">= the day before") << before << born << int(Op::GreaterOrEqual) << 30 << false;
    QTest::newRow("< on the birthday") << birthday << born << int(Op::Less) << 30 << false;
    QTest::newRow("< the day before") << before << born << int(Op::Less) << 30 << true;
    QTest::newRow("<= on the birthday") << birthday << born << int(Op::LessOrEqual) << 30 << true;
    // Equal holds on the 30th birthday but not on the 31st, a year later.
    QTest::newRow("= on the birthday") << birthday << born << int(Op::Equal) << 30 << true;
    QTest::newRow("= a year later") << birthday.addYears(1) << born << int(Op::Equal) << 30 << false;
    // Born on 29 February: in 2021, a common year, 28 February counts as the 21st birthday.
    QTest::newRow("29 February, = in a common year") << QDate(2021, 2, 28) << QDate(2000, 2, 29) << int(Op::Equal) << 21 << true;
    // A patient with no birth date is not counted by age.
    QTest::newRow("no date of birth") << birthday << QDate() << int(Op::Less) << 30 << false;
}

// One patient with one visit, counted by the database.
void TestManagementReports::ageIsComparedWithTheBirthday()
{
    QFETCH(QDate, visit);
    QFETCH(QDate, born);
    QFETCH(int, op);
    QFETCH(int, years);
    QFETCH(bool, counts);
    // A fresh store without the seeded practice, so the one patient and one visit inserted below
    // are all the data counted.
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    QSqlQuery query(practice.database());
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, PLEC, UBEZPIECZONY) "
                                 "values (1, 'Zawada', 'Anna', ?, 'K', 'F')"));
    // A null QVariant of date type binds NULL to URODZONY when the row has no birth date. PLEC 'K'
    // must match Sex::Women below, or no row could be counted.
    query.addBindValue(born.isValid() ? QVariant(born) : QVariant(QMetaType(QMetaType::QDate)));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    query.prepare(QStringLiteral("insert into WIZYTY (ID, PACJENT, LEKARZ, DATA, FAKTUROWANA) values (1, 1, 1, ?, 'F')"));
    query.addBindValue(visit);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QString error;
    // Criteria in order: from, to, sex, by age, operator, years. The period is just the visit's
    // day.
    const auto found = VisitStatistics::count(
        practice.database(), {visit, visit, VisitStatistics::Sex::Women, true, VisitStatistics::AgeOperator(op), years}, &error);
    QVERIFY2(found, qPrintable(error));
    // all counts every visit in the period regardless of the criteria; matching counts only those
    // that meet them.
    QCOMPARE(found->all, 1);
    QCOMPARE(found->matching, counts ? 1 : 0);
}

void TestManagementReports::statisticsCountByCriteria()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    using S = VisitStatistics;
    // One set of criteria and its expected matching count. all stays 8 in every case.
    struct Case { S::Sex sex; bool byAge; S::AgeOperator op; int years; int matching; };
    // March holds 8 visits; women made 3 (patient 3 twice, patient 4 without a date of birth).
    const Case cases[] = {
        {S::Sex::Any, false, S::AgeOperator::Greater, 1, 8},
        {S::Sex::Women, false, S::AgeOperator::Greater, 1, 3},
        {S::Sex::Men, false, S::AgeOperator::Greater, 1, 5},
        {S::Sex::Any, true, S::AgeOperator::Equal, 30, 1},       // only the visit on the 30th birthday
        {S::Sex::Women, true, S::AgeOperator::Less, 99, 2},      // the patient without a birth date never counts
        {S::Sex::Men, true, S::AgeOperator::GreaterOrEqual, 35, 5}, // 35 since 15.06.2025
        {S::Sex::Men, true, S::AgeOperator::GreaterOrEqual, 36, 2},
    };
    // With byAge false the operator and years are ignored, so the first three cases count by sex
    // only. Women's 3 plus men's 5 make the 8.
    for (const Case &c : cases) {
        QString error;
        const auto counts = S::count(f.db(), {March1, March31, c.sex, c.byAge, c.op, c.years}, &error);
        QVERIFY2(counts, qPrintable(error));
        QCOMPARE(counts->all, 8);
        QCOMPARE(counts->matching, c.matching);
    }
}

void TestManagementReports::statisticsLines_data()
{
    QTest::addColumn<int>("sex");
    QTest::addColumn<bool>("byAge");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    using S = VisitStatistics;
    // The closing line for every case with criteria, preceded by a newline inside line2. With no
    // criteria, line2 is this count alone, without the newline.
    const QString all = QStringLiteral("\nLiczba wszystkich wizyt Pacjentów w podanym okresie wynosi: 8");
    // With no criteria, nothing follows the colon. Two criteria are joined with ", " and the
    // heading changes to "Kryteria".
    QTest::newRow("no criteria") << int(S::Sex::Any) << false << 0 << 1 << QStringLiteral("Kryterium wyboru Pacjentów: ")
                                 << QStringLiteral("Liczba wizyt Pacjentów w podanym okresie wynosi: 8");
    QTest::newRow("women") << int(S::Sex::Women) << false << 0 << 1
                           << QStringLiteral("Kryterium wyboru Pacjentów: tylko KOBIETY") << QStringLiteral("tylko KOBIETY: 3") + all;
    // The noun after the years follows Polish plural forms: 1 rok, 22 lata, but 12 and 21 lat.
    QTest::newRow("1 rok") << int(S::Sex::Any) << true << int(S::AgeOperator::Greater) << 1
                           << QStringLiteral("Kryterium wyboru Pacjentów: Pacjenci w wieku > 1")
                           << QStringLiteral("Liczba Pacjentów, którzy w dniu wizyty mieli ponad 1 rok: 3") + all;
    QTest::newRow("12 lat") << int(S::Sex::Any) << true << int(S::AgeOperator::Less) << 12
                            << QStringLiteral("Kryterium wyboru Pacjentów: Pacjenci w wieku < 12")
                            << QStringLiteral("Liczba Pacjentów, którzy w dniu wizyty nie ukończyli 12 lat: 3") + all;
    QTest::newRow("21 lat") << int(S::Sex::Any) << true << int(S::AgeOperator::GreaterOrEqual) << 21
                            << QStringLiteral("Kryterium wyboru Pacjentów: Pacjenci w wieku >= 21")
                            << QStringLiteral("Liczba Pacjentów, którzy w dniu wizyty byli w wieku od 21 lat: 3") + all;
    QTest::newRow("22 lata, men") << int(S::Sex::Men) << true << int(S::AgeOperator::LessOrEqual) << 22
                                  << QStringLiteral("Kryteria wyboru Pacjentów: Pacjenci w wieku <= 22, tylko MĘŻCZYŹNI")
                                  << QStringLiteral("Liczba Pacjentów (tylko MĘŻCZYŹNI), którzy w dniu wizyty byli w wieku do 22 lata: 3") + all;
    QTest::newRow("birthday") << int(S::Sex::Any) << true << int(S::AgeOperator::Equal) << 30
                              << QStringLiteral("Kryterium wyboru Pacjentów: Pacjenci w wieku = 30")
                              << QStringLiteral("Liczba Pacjentów, którzy w dniu wizyty mieli urodziny: 3") + all;
}

void TestManagementReports::statisticsLines()
{
    QFETCH(int, sex);
    QFETCH(bool, byAge);
    QFETCH(int, op);
    QFETCH(int, years);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    const VisitStatistics::Criteria criteria{March1, March31, VisitStatistics::Sex(sex), byAge,
                                             VisitStatistics::AgeOperator(op), years};
    // printLines receives the counts {all 8, matching 3} and returns two lines: the criteria line
    // and the count line.
    QCOMPARE(VisitStatistics::printLines(criteria, {8, 3}), (QStringList{line1, line2}));
}

void TestManagementReports::monthEarlierIsACalendarMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("earlier");
    // A month earlier keeps the day where it can and otherwise takes the last day of the earlier
    // month. 31 March 2026 gives 28 February, and 30 March 2024 gives 29 February. January goes
    // back to December of the year before.
    QTest::newRow("31 March") << QDate(2026, 3, 31) << QDate(2026, 2, 28);
    QTest::newRow("30 March, leap year") << QDate(2024, 3, 30) << QDate(2024, 2, 29);
    QTest::newRow("January") << QDate(2026, 1, 15) << QDate(2025, 12, 15);
}

void TestManagementReports::monthEarlierIsACalendarMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, earlier);
    QCOMPARE(monthEarlier(today), earlier);
}

void TestManagementReports::printoutsCarryTheirRows()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    const QDate printed(2026, 3, 31);
    // The heading fields first, then REGON and NIP. Some reports take only .practice, while
    // DayVisits and VisitStatistics take the whole and print REGON or NIP.
    PracticeDetails practice{{QStringLiteral("Gabinet Uśmiech"), QStringLiteral("ul. Zębowa 1"), QString(), QStringLiteral("VORTAN DEMO")},
                             QStringLiteral("123456789"), QStringLiteral("5260001246")};
    // A rendered printout, with texts that must each appear somewhere in its PDF text.
    struct Expect { RenderedReport report; QStringList texts; };
    // In the debtors printout, -13,01 zł is the total of -0,01 and -13,00. The empty day-visits
    // printout covers one day, so its heading reads "z dnia" with a single date instead of a
    // period.
    const QList<Expect> printouts = {
        {Debtors::report(*Debtors::collect(f.db(), &error), practice.practice, printed),
         {QStringLiteral("Zestawienie Dłużników"), QStringLiteral("-0,01 zł"), QStringLiteral("-13,01 zł"), QStringLiteral("Gabinet Uśmiech")}},
        {Referrals::report(*Referrals::collect(f.db(), &error), practice.practice, printed),
         {QStringLiteral("Z POLECENIA PACJENTA:"), QStringLiteral("przyszli do nas:"), QStringLiteral("Cichy Piotr : ul. Ogrodowa 6, Radom")}},
        {DoctorVisits::report({true, March1, March31}, *DoctorVisits::collect(f.db(), {true, March1, March31}, &error), practice.practice, printed),
         {QStringLiteral("w okresie: 01.03.2026 do 31.03.2026"), QStringLiteral("lek. dent. Nowak Jan"), QStringLiteral("RAZEM:"), QStringLiteral("WPŁATA")}},
        {DayVisits::report(March1, March31, *DayVisits::collect(f.db(), March1, March31, &error), practice, printed),
         {QStringLiteral("Zestawienie wizyt z okresu:"), QStringLiteral("01.03.2026 - 31.03.2026"), QStringLiteral("REGON: 123456789"),
          QStringLiteral("nr prawa wykonywania zawodu: 1234567"), QStringLiteral("Przebieg wizyty")}},
        {DayVisits::report(printed, printed, {}, practice, printed), {QStringLiteral("Zestawienie wizyt z dnia: 31.03.2026")}},
        {PatientTurnover::report(March1, March31, *PatientTurnover::collect(f.db(), 3, March1, March31, &error), practice.practice, printed),
         {QStringLiteral("w okresie: 01.03.2026 - 31.03.2026"), QStringLiteral("Zestawienie dla: Zawada Anna i pacjentów z polecenia."),
          QStringLiteral("Cichy Piotr")}},
        {VisitStatistics::report({March1, March31}, {8, 8}, practice, printed),
         {QStringLiteral("Podliczenie ilości porad (wizyt) w okresie:"), QStringLiteral("NIP: 5260001246"),
          QStringLiteral("Liczba wizyt Pacjentów w podanym okresie wynosi: 8")}},
    };
    // Each missing text fails with the whole extracted text shown.
    for (const Expect &expect : printouts) {
        const QString text = pdfText(expect.report);
        for (const QString &wanted : expect.texts)
            QVERIFY2(text.contains(wanted), qPrintable(wanted + QStringLiteral(" missing in:\n") + text));
    }
}

void TestManagementReports::debtorsCsvHasTheSameRows()
{
    Fixture f;
    QVERIFY2(f.seeded, qPrintable(f.error));
    QString error;
    // Debtors::table turns the collected rows into the header and rows that writeCsv takes.
    const CsvTable table = Debtors::table(*Debtors::collect(f.db(), &error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dluznicy.csv"));
    QVERIFY(writeCsv(path, table.header, table.rows, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three-byte UTF-8 byte order mark, which is skipped before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in CRLF. SkipEmptyParts drops the empty piece that a final line ending leaves.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Fields are separated by semicolons, and amounts use a decimal comma with no currency. Saldo
    // is Wpłata minus Winien: 99,99 - 100,00 = -0,01 and 50,00 - 63,00 = -13,00.
    QCOMPARE(lines, (QStringList{QStringLiteral("ID;Nazwisko;Imię;Adres;Miasto;Winien;Wpłata;Saldo"),
                                 QStringLiteral("1;Kowalski;Jan;ul. Długa 1;Kraków;100,00;99,99;-0,01"),
                                 QStringLiteral("3;Zawada;Anna;ul. Polna 3;Gdańsk;63,00;50,00;-13,00")}));
}

// QTEST_MAIN makes main run every private slot. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestManagementReports)
#include "tst_managementreports.moc"
