/*
 * Data-driven Qt Test cases pin down the patient-card rules of the chart module. They cover
 * guessing sex from a first name, capitalising typed text, judging a birth date and a postal code,
 * the referral hint, the referrer choice, the important-note warning, the photo file name and the
 * row a new chart is inserted with. Each _data slot builds a table, and its paired slot fetches
 * one row at a time and compares the function's result with the expected column. The birth-date
 * check is given the current day as an argument, so the boundary rows stay fixed. The new-chart
 * test checks the row against the KARTY definition from the store schema before it checks the
 * row's values.
 */
#include "chart/personalrules.h"

#include "store/fieldcheck.h"
#include "store/schema.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::chart;

class PersonalRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void sexFromName_data();
    void sexFromName();
    void capitalise_data();
    void capitalise();
    void birthDate_data();
    void birthDate();
    void postalCode_data();
    void postalCode();
    void newChart();
    void referral_data();
    void referral();
    void referrer();
    void importantNote_data();
    void importantNote();
    void photoFileName();
};

void PersonalRulesTest::sexFromName_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("sex"); // empty: the name says nothing

    // A name ending in a gives K and any other longer name gives M; Kuba shows that male names
    // ending in a are not treated as exceptions.
    QTest::newRow("Anna") << "Anna" << "K";
    QTest::newRow("ANNA") << "ANNA" << "K";
    QTest::newRow("Kuba ends in a") << "Kuba" << "K";
    QTest::newRow("Łucja") << QString::fromUtf8("Łucja") << "K";
    QTest::newRow("Zenon") << "Zenon" << "M";
    QTest::newRow("Mikołaj") << QString::fromUtf8("Mikołaj") << "M";
    // ą is a different letter from a, so this name counts as not ending in a and gives M.
    QTest::newRow("ending in ą") << QString::fromUtf8("Kasią") << "M";
    // Names of three letters give no answer whatever their ending, although Jan would give M and
    // Ewa K by the last letter alone.
    QTest::newRow("Jan: three letters") << "Jan" << "";
    QTest::newRow("Ewa: three letters") << "Ewa" << "";
    // Trailing blanks are dropped before the length is counted: 'Ewa  ' has five characters but
    // still gives nothing, and 'Anna ' still ends in a.
    QTest::newRow("Ewa with trailing blanks") << "Ewa  " << "";
    QTest::newRow("Anna with a trailing blank") << "Anna " << "K";
    QTest::newRow("empty") << "" << "";
}

void PersonalRulesTest::sexFromName()
{
    QFETCH(QString, firstName);
    QFETCH(QString, sex);
    // An empty optional becomes an empty string, so it compares equal to the rows that expect no
    // answer.
    const std::optional<QChar> derived = sexFromFirstName(firstName);
    QCOMPARE(derived ? QString(*derived) : QString(), sex);
}

void PersonalRulesTest::capitalise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Leading blanks are dropped and only the first remaining character is upper-cased.
    QTest::newRow("anna") << "anna" << "Anna";
    QTest::newRow("leading blank") << " anna" << "Anna";
    QTest::newRow("several leading blanks") << "   anna" << "Anna";
    // Lower-case Polish letters with diacritics become their capitals, so the upper-casing must
    // cover letters beyond ASCII.
    QTest::newRow("łódź") << QString::fromUtf8("łódź") << QString::fromUtf8("Łódź");
    QTest::newRow("żaneta") << QString::fromUtf8("żaneta") << QString::fromUtf8("Żaneta");
    QTest::newRow("ósemka") << QString::fromUtf8("ósemka") << QString::fromUtf8("Ósemka");
    QTest::newRow("only the first letter") << "nowa wieś" << "Nowa wieś";
    // The other letters are not lowered: kOWALSKI becomes KOWALSKI.
    QTest::newRow("rest kept as typed") << "kOWALSKI" << "KOWALSKI";
    QTest::newRow("already capital") << QString::fromUtf8("Kraków") << QString::fromUtf8("Kraków");
    // A digit has no capital form and is left as it is.
    QTest::newRow("digit first") << "3 maja" << "3 maja";
    QTest::newRow("one letter") << "a" << "A";
    // Text made only of blanks gives an empty string, the same as empty input.
    QTest::newRow("blanks only") << "  " << "";
    QTest::newRow("empty") << "" << "";
}

void PersonalRulesTest::capitalise()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(capitaliseFirst(typed), shown);
    // The field applies the rule on every change, its own changes included.
    QCOMPARE(capitaliseFirst(shown), shown);
}

void PersonalRulesTest::birthDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem");
    const QString range = QStringLiteral("Data urodzenia musi mieścić się między 01.01.1900 a dniem dzisiejszym.");
    // The bare mask separators count as no entry and report no problem.
    QTest::newRow("empty mask") << ".." << "";
    QTest::newRow("a date") << "17.05.1980" << "";
    // Both ends of the range are inclusive: the earliest allowed day and the reference day passed
    // in by birthDate() are both accepted.
    QTest::newRow("first day kept") << "01.01.1900" << "";
    QTest::newRow("today") << "10.06.2025" << "";
    // A day that does not exist and a half-typed date both get the not-a-valid-date message, which
    // quotes the text; only real dates reach the range check.
    QTest::newRow("no 31 February") << "31.02.2000" << QStringLiteral("'31.02.2000' nie jest poprawną datą.");
    QTest::newRow("half typed") << "12.05." << QStringLiteral("'12.05.' nie jest poprawną datą.");
    // The day before the earliest day and the day after the reference day both get the same range
    // message.
    QTest::newRow("before 1900") << "31.12.1899" << range;
    QTest::newRow("tomorrow") << "11.06.2025" << range;
}

void PersonalRulesTest::birthDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    // The reference day is passed in rather than read from the clock, so the 'today' and
    // 'tomorrow' rows keep their meaning on any day the test runs.
    QCOMPARE(birthDateProblem(typed, QDate(2025, 6, 10)), problem);
}

void PersonalRulesTest::postalCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");

    // Only a text with every place of the mask filled with a digit counts as complete; a blank or
    // a letter in the last place, or a shorter text, does not.
    QTest::newRow("complete") << "31-155" << true;
    QTest::newRow("one digit missing") << "31-15" << false;
    QTest::newRow("blank in the last place") << "31-15 " << false;
    QTest::newRow("letter in the last place") << "31-15x" << false;
    QTest::newRow("mask only") << "-" << false;
    QTest::newRow("empty") << "" << false;
}

void PersonalRulesTest::postalCode()
{
    QFETCH(QString, text);
    QFETCH(bool, complete);
    QCOMPARE(postalCodeComplete(text), complete);
}

void PersonalRulesTest::newChart()
{
    const store::TableDef *karty = store::Schema::table(QStringLiteral("KARTY"));
    // The lookup must find KARTY, because the checks below walk its column list.
    QVERIFY(karty);
    // 152 is the patient id the row is built for; it comes back in PACJENT below.
    const QVariantMap row = newChartRow(152);

    // The row goes into the database as it is: every column named must exist, every required one
    // but the key (given at the insert) must be there, and every value must fit its column.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        QVERIFY2(karty->column(it.key()), qPrintable(it.key()));
    // Each required column other than the key must carry a value; the key itself must be left out
    // so that the insert supplies it.
    for (const store::ColumnDef &column : karty->columns) {
        if (column.notNull && column.name != karty->keyColumn)
            QVERIFY2(!row.value(column.name).isNull(), qPrintable(column.name));
    }
    QVERIFY(!row.contains(karty->keyColumn));
    // An empty result means FieldCheck found no value that fails its column.
    QCOMPARE(store::FieldCheck::problem(QStringLiteral("KARTY"), row), QString());

    QCOMPARE(row.value(QStringLiteral("PACJENT")).toInt(), 152);
    // Fixed defaults of a new row: BLONASLUZOWA starts as B, and JEDNOOBUSTRONNE yields an invalid
    // QVariant, so it holds no value.
    QCOMPARE(row.value(QStringLiteral("BLONASLUZOWA")).toString(), QStringLiteral("B"));
    QCOMPARE(row.value(QStringLiteral("JEDNOOBUSTRONNE")), QVariant());

    // Every one of the 32 teeth is healthy and permanent.
    QCOMPARE(healthyToothState(), QStringLiteral("--Z---------------------------"));
    // Tooth columns are found by name: those starting with Z and ending in STAN hold the state
    // string.
    int teeth = 0;
    for (const store::ColumnDef &column : karty->columns) {
        if (!column.name.startsWith(QLatin1Char('Z')) || !column.name.endsWith(QLatin1String("STAN")))
            continue;
        ++teeth;
        QCOMPARE(row.value(column.name).toString(), healthyToothState());
        // chopped(4) drops STAN, so each state column is paired with the column of the same name
        // ending in TYP instead.
        const QString type = column.name.chopped(4) + QStringLiteral("TYP");
        QCOMPARE(row.value(type).toString(), QStringLiteral("S"));
    }
    // The count checks that the name filter matched exactly one state column per tooth, neither
    // more nor fewer than 32.
    QCOMPARE(teeth, 32);
}

void PersonalRulesTest::referral_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("hint");

    // Both parts are trimmed and joined by a single space after the prefix; an empty part is left
    // out together with its space, and when both parts are empty a prompt to choose the referring
    // patient replaces the hint.
    QTest::newRow("surname and first name") << "Kowalski" << "Jan" << "Pacjent z polecenia: Kowalski Jan";
    QTest::newRow("trimmed") << "  Kowalski " << " Jan  " << "Pacjent z polecenia: Kowalski Jan";
    QTest::newRow("no first name") << "Kowalski" << "  " << "Pacjent z polecenia: Kowalski";
    QTest::newRow("no surname") << "" << "Jan" << "Pacjent z polecenia: Jan";
    QTest::newRow("no name at all") << " " << ""
                                    << QString::fromUtf8("Wybierz Pacjenta, który polecił nasze usługi");
}

void PersonalRulesTest::referral()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, hint);
    QCOMPARE(referralHint(surname, firstName), hint);
}

void PersonalRulesTest::referrer()
{
    // Whom the box may show as the referrer of patient 5 (0: a patient not saved yet).
    QVERIFY(isValidReferrer(7, 5));
    // Id 0 on the patient side is an unsaved patient, which a saved patient may still refer; a
    // referrer id of 0 is refused, and so is the patient itself.
    QVERIFY(isValidReferrer(7, 0));
    QVERIFY(!isValidReferrer(0, 5));
    QVERIFY(!isValidReferrer(5, 5));
}

void PersonalRulesTest::importantNote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("warning");

    // A note is placed whole below a fixed heading line and a dashed line, and its own line breaks
    // are kept.
    QTest::newRow("note") << QString::fromUtf8("Uczulony na penicylinę")
                          << QString::fromUtf8("Ważna informacja o Pacjencie:\n"
                                               "-------------------------------------\n"
                                               "Uczulony na penicylinę");
    QTest::newRow("note of several lines kept whole")
        << "Rozrusznik serca\nNie stosować diatermii"
        << QString::fromUtf8("Ważna informacja o Pacjencie:\n"
                             "-------------------------------------\n"
                             "Rozrusznik serca\nNie stosować diatermii");
    // A note made only of blanks and line breaks gives no warning at all, the same as an empty
    // note.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << " \n " << "";
}

void PersonalRulesTest::importantNote()
{
    QFETCH(QString, note);
    QFETCH(QString, warning);
    QCOMPARE(importantNoteWarning(note), warning);
}

void PersonalRulesTest::photoFileName()
{
    // The name old installations wrote their photographs under.
    QCOMPARE(patientPhotoFileName(152), QStringLiteral("P152.dat"));
    // The id is written in full, with no padding and no cut, so a five-digit id keeps all its
    // digits.
    QCOMPARE(patientPhotoFileName(70000), QStringLiteral("P70000.dat"));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for these functions because none
// of them uses widgets.
QTEST_GUILESS_MAIN(PersonalRulesTest)
#include "tst_personalrules.moc"
