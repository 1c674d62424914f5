/*
 * Qt Test cases fix how checkPesel judges a typed PESEL number and what it derives from it. Each
 * check row passes the text and a reference day, then compares every field of the returned
 * PeselCheck: the outcome, the message, the digit range to select in the field, and the birth date
 * and sex. The rows expect a date and a sex only when the outcome is Valid. The smaller tests
 * cover the warning given when a first name disagrees with the sex, and the rule for when the sex
 * field is filled from the number.
 */
#include "chart/pesel.h"

#include <QtTest>

using namespace vortan::chart;
using Outcome = PeselCheck::Outcome;

Q_DECLARE_METATYPE(vortan::chart::PeselCheck::Outcome)

namespace {

// The three messages shared by many rows: too few digits, a failed control digit, and a rejected
// date part or birth year.
const QString Incomplete = QStringLiteral("Podany numer PESEL jest niekompletny - zbyt mała długość");
const QString Invalid = QStringLiteral("Podany numer PESEL jest NIEPRAWIDŁOWY !");
const QString Malformed = QStringLiteral("Niepoprawnie zapisany numer PESEL");

} // namespace

class PeselTest : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void laterThisYear_data();
    void laterThisYear();
    void nameAgainstSex_data();
    void nameAgainstSex();
    void sexFromNumber_data();
    void sexFromNumber();
};

void PeselTest::check_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    // A selectionStart of -1 with a length of 0 means nothing is selected; otherwise both count
    // digits in the text with its spaces removed.
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QDate>("birthDate"); // invalid: none
    QTest::addColumn<QString>("sex");     // empty: none

    const QString none;
    const QDate noDate;
    const QString male = QStringLiteral("M");
    const QString female = QStringLiteral("K");

    // Every century of the month-code table, and the codes at the edges of each band.
    QTest::newRow("1900s, odd tenth digit") << "44051401359" << 2024 << Outcome::Valid << none << -1 << 0
                                            << QDate(1944, 5, 14) << male;
    // In the 1900s band the month code is the month itself, so 12 is December; the tenth digit
    // here, 2, is even and gives K, while the odd 5 in the row above gives M.
    QTest::newRow("1900s, December code 12") << "24123100128" << 2024 << Outcome::Valid << none << -1 << 0
                                             << QDate(1924, 12, 31) << female;
    // The 2000s band adds 20 to the month, so code 27 with year digits 02 decodes to July 2002.
    QTest::newRow("2000s, code 27 is July") << "02270803624" << 2024 << Outcome::Valid << none << -1 << 0
                                            << QDate(2002, 7, 8) << female;
    // Code 32 is the top of the 2000s band and decodes to December.
    QTest::newRow("2000s, code 32 is December") << "07323100165" << 2024 << Outcome::Valid << none << -1 << 0
                                                << QDate(2007, 12, 31) << female;
    // The 1800s decode, but no date of birth may lie before 1900.
    QTest::newRow("1800s, code 81") << "85810101239" << 2024 << Outcome::BeforeEarliest << Malformed << 0 << 6
                                    << noDate << none;
    // Codes 81 to 92 decode to the 1800s but are rejected as BeforeEarliest, and the six date
    // digits are selected (start 0, length 6).
    QTest::newRow("1800s, code 92") << "99923100076" << 2024 << Outcome::BeforeEarliest << Malformed << 0 << 6
                                    << noDate << none;
    // The 2100s band adds 40 to the month and the 2200s band adds 60; these dates pass only with a
    // late reference year, hence 2300. The same number checked against 2024 is FutureYear further
    // down.
    QTest::newRow("2100s") << "24411500089" << 2300 << Outcome::Valid << none << -1 << 0 << QDate(2124, 1, 15)
                           << female;
    QTest::newRow("2200s") << "05610100131" << 2300 << Outcome::Valid << none << -1 << 0 << QDate(2205, 1, 1)
                           << male;

    // 29 February by the Gregorian rule: 1900 and 2100 are not leap years, 2000 is.
    QTest::newRow("29.02.1996") << "96022900112" << 2024 << Outcome::Valid << none << -1 << 0
                                << QDate(1996, 2, 29) << male;
    // Code 22 places year 00 in 2000, which is a leap year, so 29 February is accepted.
    QTest::newRow("29.02.2000") << "00222900009" << 2024 << Outcome::Valid << none << -1 << 0
                                << QDate(2000, 2, 29) << female;
    // Each 29 February in a year that is not a leap year gives BadDay and selects the two day
    // digits (start 4, length 2); 1900 and 2100 are century years not divisible by 400.
    QTest::newRow("29.02.1923") << "23022900156" << 2024 << Outcome::BadDay << Malformed << 4 << 2 << noDate << none;
    QTest::newRow("29.02.1900") << "00022900126" << 2024 << Outcome::BadDay << Malformed << 4 << 2 << noDate << none;
    QTest::newRow("29.02.2100") << "00422904573" << 2300 << Outcome::BadDay << Malformed << 4 << 2 << noDate << none;

    // Impossible month codes and days select the part at fault; their checksums are right.
    QTest::newRow("month code 13") << "99130100120" << 2024 << Outcome::BadMonth << Malformed << 2 << 2 << noDate
                                   << none;
    // Code 00 lies below the first band, 13 and 20 fall between bands, and 93 lies above every
    // band; each selects the two month digits from position 2.
    QTest::newRow("month code 00") << "99000100155" << 2024 << Outcome::BadMonth << Malformed << 2 << 2 << noDate
                                   << none;
    QTest::newRow("month code 20") << "99200100007" << 2024 << Outcome::BadMonth << Malformed << 2 << 2 << noDate
                                   << none;
    QTest::newRow("month code 93") << "99930100001" << 2024 << Outcome::BadMonth << Malformed << 2 << 2 << noDate
                                   << none;
    // Day 00 and day 32 fit no month, so both are BadDay whatever the month.
    QTest::newRow("day 00") << "99020000129" << 2024 << Outcome::BadDay << Malformed << 4 << 2 << noDate << none;
    QTest::newRow("day 32") << "99013200143" << 2024 << Outcome::BadDay << Malformed << 4 << 2 << noDate << none;

    // A number that fails a check gives neither the date nor the sex.
    QTest::newRow("wrong control digit") << "44051401358" << 2024 << Outcome::BadChecksum << Invalid << -1 << 0
                                         << noDate << none;
    // 30211500053 decodes to 2030, after the reference year, so it gives FutureYear and selects
    // the date digits just as the 1800s rows do.
    QTest::newRow("born in a later year") << "30211500053" << 2024 << Outcome::FutureYear << Malformed << 0 << 6
                                          << noDate << none;
    // A date in the 2100s is judged a future year rather than a bad month when the reference year
    // is earlier than that century.
    QTest::newRow("2100s before that century") << "24411500089" << 2024 << Outcome::FutureYear << Malformed << 0
                                               << 6 << noDate << none;
    // A birth within the reference year passes here because check() uses the last day of that year
    // as today; laterThisYear shows that the day itself matters.
    QTest::newRow("born in the current year") << "24213100083" << 2024 << Outcome::Valid << none << -1 << 0
                                              << QDate(2024, 1, 31) << female;

    // Spacing and length: the checks run on the text without spaces.
    QTest::newRow("spaces between groups") << " 44 05 14 01359 " << 2024 << Outcome::Valid << none << -1 << 0
                                           << QDate(1944, 5, 14) << male;
    // Positions count digits of the text without spaces: the month is still reported at 2,
    // although in the typed text it starts at index 3.
    QTest::newRow("selection ignores spaces") << "99 13 01 00120" << 2024 << Outcome::BadMonth << Malformed << 2
                                              << 2 << noDate << none;
    // Text made only of blanks is Empty and carries no message, unlike a number that is merely
    // short.
    QTest::newRow("only spaces") << "   " << 2024 << Outcome::Empty << none << -1 << 0 << noDate << none;
    QTest::newRow("empty") << "" << 2024 << Outcome::Empty << none << -1 << 0 << noDate << none;
    QTest::newRow("one digit") << "4" << 2024 << Outcome::TooShort << Incomplete << -1 << 0 << noDate << none;
    QTest::newRow("10 digits") << "4405140135" << 2024 << Outcome::TooShort << Incomplete << -1 << 0 << noDate
                               << none;
    // Length is judged after spaces are removed: eleven characters with one space are still ten
    // digits.
    QTest::newRow("10 digits spread to 11 characters")
        << "44051 40135" << 2024 << Outcome::TooShort << Incomplete << -1 << 0 << noDate << none;
    // A twelfth digit gives TooLong with its own message rather than the incomplete one.
    QTest::newRow("12 digits") << "440514013591" << 2024 << Outcome::TooLong
                               << QStringLiteral("Numer PESEL ma 11 cyfr.")
                               << -1 << 0 << noDate << none;

    // Characters other than digits: nothing is derived.
    const QString digitsOnly = QStringLiteral("Numer PESEL może zawierać tylko cyfry.");
    // Each non-digit character gives NotANumber and nothing is derived from the text.
    QTest::newRow("letter O for zero") << "44O51401359" << 2024 << Outcome::NotANumber << digitsOnly << -1 << 0
                                       << noDate << none;
    QTest::newRow("hyphen") << "440514-0135" << 2024 << Outcome::NotANumber << digitsOnly << -1 << 0 << noDate
                            << none;
    // Digits of another script are refused too, so the check does not accept every Unicode digit.
    QTest::newRow("digits of another script") << QString::fromUtf8("٤٤051401359") << 2024 << Outcome::NotANumber
                                              << digitsOnly << -1 << 0 << noDate << none;
    // Length is checked before the characters: three characters with a letter give TooShort, not
    // NotANumber.
    QTest::newRow("short text with a letter is first too short")
        << "44A" << 2024 << Outcome::TooShort << Incomplete << -1 << 0 << noDate << none;
}

void PeselTest::check()
{
    QFETCH(QString, typed);
    QFETCH(int, currentYear);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QDate, birthDate);
    QFETCH(QString, sex);

    // The reference day is the last day of currentYear, so any date within that year counts as
    // already past.
    const PeselCheck check = checkPesel(typed, QDate(currentYear, 12, 31));
    QCOMPARE(check.outcome, outcome);
    QCOMPARE(check.message, message);
    QCOMPARE(check.selectionStart, selectionStart);
    QCOMPARE(check.selectionLength, selectionLength);
    // value_or turns a missing date into an invalid QDate to match the table; the has_value
    // comparison then separates a missing date from one that decoded to an invalid QDate.
    QCOMPARE(check.birthDate.value_or(QDate()), birthDate);
    QCOMPARE(check.birthDate.has_value(), birthDate.isValid());
    // The sex is compared only when present, after checking that its presence matches a non-empty
    // expected column.
    QCOMPARE(check.sex.has_value(), !sex.isEmpty());
    if (check.sex)
        QCOMPARE(QString(*check.sex), sex);
}

void PeselTest::laterThisYear_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Outcome>("outcome");
    // 24213100083 is a girl born 31.01.2024.
    QTest::newRow("the day before") << QDate(2024, 1, 30) << Outcome::FutureYear;
    QTest::newRow("the birthday") << QDate(2024, 1, 31) << Outcome::Valid;
}

void PeselTest::laterThisYear()
{
    QFETCH(QDate, today);
    QFETCH(Outcome, outcome);
    const PeselCheck check = checkPesel(QStringLiteral("24213100083"), today);
    QCOMPARE(check.outcome, outcome);
    // Only the failing case checks the message, selection and derived values; they must match the
    // year failures in check_data.
    if (outcome != Outcome::Valid) {
        QCOMPARE(check.message, Malformed);
        QCOMPARE(check.selectionStart, 0);
        QCOMPARE(check.selectionLength, 6);
        QVERIFY(!check.birthDate && !check.sex);
    }
}

void PeselTest::nameAgainstSex_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QChar>("sex");
    QTest::addColumn<bool>("warns");

    // A name ending in a disagrees with M and any other name disagrees with K; an empty name or an
    // unknown sex never warns.
    QTest::newRow("Anna, woman") << "Anna" << QChar(u'K') << false;
    QTest::newRow("Anna, man") << "Anna" << QChar(u'M') << true;
    QTest::newRow("lower case anna, man") << "anna" << QChar(u'M') << true;
    // Unlike sexFromFirstName, this check has no three-letter limit, so Jan with K still warns.
    QTest::newRow("Jan, woman") << "Jan" << QChar(u'K') << true;
    QTest::newRow("Jan, man") << "Jan" << QChar(u'M') << false;
    QTest::newRow("Kuba, man: the rule knows no exceptions") << "Kuba" << QChar(u'M') << true;
    // A trailing blank is ignored, so Anna still ends in a and agrees with K.
    QTest::newRow("trailing blank is not the last letter") << "Anna " << QChar(u'K') << false;
    // ą is not a, so this name counts as male and disagrees with K.
    QTest::newRow("ending in ą is not an a") << QString::fromUtf8("Aną") << QChar(u'K') << true;
    QTest::newRow("empty name, man") << "" << QChar(u'M') << false;
    QTest::newRow("empty name, woman") << "" << QChar(u'K') << false;
    // A null QChar stands for an unknown sex and gives no warning even for a name ending in a.
    QTest::newRow("sex unknown") << "Anna" << QChar() << false;
}

void PeselTest::nameAgainstSex()
{
    QFETCH(QString, firstName);
    QFETCH(QChar, sex);
    QFETCH(bool, warns);
    QCOMPARE(nameDisagreesWithSex(firstName, sex), warns);
    // The warning text takes no arguments and is fixed; each row checks it, although it does not
    // depend on the row.
    QCOMPARE(peselConsistencyWarning(),
             QStringLiteral("Dane Pacjenta wydają się nie odpowiadać wprowadzonemu numerowi PESEL - proszę "
                            "sprawdzić ich poprawność."));
}

void PeselTest::sexFromNumber_data()
{
    QTest::addColumn<QString>("storedSex");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("takes");

    // An empty or blank stored sex is filled from a loaded number; a sex already set is kept
    // unless the number was typed in this edit, in which case the number wins.
    QTest::newRow("none stored, number loaded") << "" << false << true;
    QTest::newRow("blank stored, number loaded") << " " << false << true;
    QTest::newRow("set by hand, number loaded") << "M" << false << false;
    QTest::newRow("set by hand, number typed") << "K" << true << true;
    QTest::newRow("none stored, number typed") << "" << true << true;
}

void PeselTest::sexFromNumber()
{
    QFETCH(QString, storedSex);
    QFETCH(bool, edited);
    QFETCH(bool, takes);
    QCOMPARE(shouldTakeSexFromPesel(storedSex, edited), takes);
}

QTEST_GUILESS_MAIN(PeselTest)
#include "tst_pesel.moc"
