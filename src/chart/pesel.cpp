/*
 * Validates a PESEL as typed into the card and derives a date of birth and a sex from it.
 * checkPesel drops all whitespace, then checks in this order: the length, digits only, the
 * weighted checksum, the month code with its century, the day, and the date against 1900 and
 * today. It stops at the first failure and returns a PeselCheck whose outcome, message and
 * selection point at the faulty part. The other functions give the rules for how the first name
 * and the sex agree.
 */
#include "pesel.h"

#include "patients/polishupper.h"

#include <array>

namespace vortan::chart {

namespace {

const QString Incomplete = QStringLiteral("Podany numer PESEL jest niekompletny - zbyt mała długość");
const QString Invalid = QStringLiteral("Podany numer PESEL jest NIEPRAWIDŁOWY !");
const QString Malformed = QStringLiteral("Niepoprawnie zapisany numer PESEL");
const QString TooLongText = QStringLiteral("Numer PESEL ma 11 cyfr.");
const QString DigitsOnly = QStringLiteral("Numer PESEL może zawierać tylko cyfry.");

constexpr int PeselLength = 11;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitAt(const QString &digits, int index)
{
    // Used only once every character is known to be an ASCII digit, so the result is always 0-9.
    return digits.at(index).unicode() - '0';
}

int twoDigitsAt(const QString &digits, int index)
{
    return digitAt(digits, index) * 10 + digitAt(digits, index + 1);
}

// The defaults, start -1 and length 0, mean nothing is selected.
PeselCheck refused(PeselCheck::Outcome outcome, const QString &message, int start = -1, int length = 0)
{
    PeselCheck check;
    check.outcome = outcome;
    check.message = message;
    check.selectionStart = start;
    check.selectionLength = length;
    return check;
}

// The month code carries the century: 1-12 the 1900s, +20 the 2000s, +40 the 2100s, +60 the
// 2200s, +80 the 1800s. Returns false for a code outside the table.
bool decodeMonth(int yearInCentury, int code, int *fullYear, int *month)
{
    struct Century
    {
        int offset;
        int base;
    };
    static constexpr std::array<Century, 5> centuries{{{0, 1900}, {20, 2000}, {40, 2100}, {60, 2200}, {80, 1800}}};
    for (const Century &century : centuries) {
        // The offset ranges do not overlap, so at most one fits. Example: code 32 minus 20 gives
        // month 12 of the 2000s; code 05 gives May of the 1900s; codes 0 and 13-20 fit none.
        const int m = code - century.offset;
        if (m >= 1 && m <= 12) {
            *fullYear = century.base + yearInCentury;
            *month = m;
            return true;
        }
    }
    return false;
}

} // namespace

PeselCheck checkPesel(const QString &typed, const QDate &today)
{
    // Spaces between digit groups (and the odd tab or non-breaking space of pasted text) are not
    // part of the number.
    QString digits;
    digits.reserve(typed.size());
    for (const QChar c : typed) {
        // isSpace also covers tabs and non-breaking spaces.
        if (!c.isSpace())
            digits += c;
    }

    if (digits.isEmpty())
        return refused(PeselCheck::Outcome::Empty, QString());
    // Length is checked before content, so "12a" is reported as TooShort, not NotANumber.
    if (digits.size() < PeselLength)
        return refused(PeselCheck::Outcome::TooShort, Incomplete);
    if (digits.size() > PeselLength)
        return refused(PeselCheck::Outcome::TooLong, TooLongText);
    for (const QChar c : digits) {
        // Only '0'-'9' are accepted, so digits of other scripts that QChar::isDigit would allow
        // are refused.
        if (!isAsciiDigit(c))
            return refused(PeselCheck::Outcome::NotANumber, DigitsOnly);
    }

    static constexpr std::array<int, 10> weights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digitAt(digits, i);
    // Example: the digits 9002151234 give a weighted sum of 83, and (10 - 3) % 10 = 7 is the
    // control digit. The outer % 10 makes a sum ending in 0 require 0, not 10.
    if ((10 - sum % 10) % 10 != digitAt(digits, 10))
        return refused(PeselCheck::Outcome::BadChecksum, Invalid);

    int fullYear = 0;
    int month = 0;
    if (!decodeMonth(twoDigitsAt(digits, 0), twoDigitsAt(digits, 2), &fullYear, &month))
        return refused(PeselCheck::Outcome::BadMonth, Malformed, 2, 2);
    const int day = twoDigitsAt(digits, 4);
    // daysInMonth uses the decoded year, so leap years count: 29 February 1900 is refused because
    // 1900 is not a leap year.
    if (day < 1 || day > QDate(fullYear, month, 1).daysInMonth())
        return refused(PeselCheck::Outcome::BadDay, Malformed, 4, 2);
    // Nobody is born after today, and the card keeps no date before 1900: the date part is wrong,
    // and nothing is taken from it.
    const QDate born(fullYear, month, day);
    if (born > today)
        return refused(PeselCheck::Outcome::FutureYear, Malformed, 0, 6);
    if (born < QDate(1900, 1, 1))
        return refused(PeselCheck::Outcome::BeforeEarliest, Malformed, 0, 6);

    PeselCheck check;
    check.outcome = PeselCheck::Outcome::Valid;
    check.birthDate = born;
    // An odd tenth digit gives 'M', an even one 'K'.
    check.sex = digitAt(digits, 9) % 2 == 1 ? QLatin1Char('M') : QLatin1Char('K');
    return check;
}

QString peselConsistencyWarning()
{
    return QStringLiteral("Dane Pacjenta wydają się nie odpowiadać wprowadzonemu numerowi PESEL - "
                          "proszę sprawdzić ich poprawność.");
}

bool nameDisagreesWithSex(const QString &firstName, QChar sex)
{
    const QString name = firstName.trimmed();
    if (name.isEmpty())
        return false;
    // Unlike sexFromFirstName, short names count here: "Ewa" is a woman's name.
    const bool womansEnding = patients::polishUpper(name.right(1)) == QLatin1String("A");
    if (sex == QLatin1Char('M'))
        return womansEnding;
    if (sex == QLatin1Char('K'))
        return !womansEnding;
    return false;
}

bool shouldTakeSexFromPesel(const QString &storedSex, bool peselEditedByUser)
{
    // A stored sex of spaces only counts as none.
    return peselEditedByUser || storedSex.trimmed().isEmpty();
}

} // namespace vortan::chart
