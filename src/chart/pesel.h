#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

namespace vortan::chart {

// What the card does with the text of the PESEL field when it is left or when the card opens:
// the message to show, the part of the field to select, and what the number gives the patient
// row. Only a number that passes every check gives a date of birth and a sex.
struct PeselCheck
{
    enum class Outcome {
        Empty,       // nothing typed: no message, nothing derived
        TooShort,    // 1 to 10 characters
        TooLong,     // more than 11 characters (the field holds 11; pasted or stored text may not)
        NotANumber,  // a character other than a digit or a space
        BadChecksum, // the control digit does not match
        BadMonth,    // month code outside the century table
        BadDay,      // no such day in that month of that year
        FutureYear,  // a date of birth later than today
        BeforeEarliest, // a date of birth before 01.01.1900
        Valid
    };

    Outcome outcome = Outcome::Empty;
    QString message;                              // the error to show, empty when there is none
    int selectionStart = -1, selectionLength = 0; // 0-based, on the text with the spaces removed
    std::optional<QDate> birthDate;               // only from a fully valid number
    std::optional<QChar> sex;                     // 'M' or 'K' from the tenth digit, likewise
};

// Checks the typed text (spaces between digit groups are ignored). A number whose date of birth
// the card could not save (after today, before 1900) is refused here, where the user can see why.
PeselCheck checkPesel(const QString &typed, const QDate &today);

// The warning shown when the first name and the sex do not go together.
QString peselConsistencyWarning();

// A first name ending in "a" belongs to a woman, any other ending to a man. An empty first name, or
// a sex other than 'M' and 'K', never disagrees.
bool nameDisagreesWithSex(const QString &firstName, QChar sex);

// Whether a valid number sets the sex of the patient: when none is stored, or when the user typed
// a new number. A number merely loaded with the card leaves a sex set by hand alone.
bool shouldTakeSexFromPesel(const QString &storedSex, bool peselEditedByUser);

} // namespace vortan::chart
