#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vortan::chart {

// Sex from a first name left by the user: a name longer than three letters ending in "a" is a
// woman's ('K'), any other such name a man's ('M'). Shorter names (Jan, Ewa) say nothing. The
// card asks only when the name was changed, so a sex set by hand or from the PESEL stays.
std::optional<QChar> sexFromFirstName(const QString &firstName);

// The surname, first-name and town fields start with a capital: leading spaces are dropped and
// the first letter is capitalised (Polish letters included); the rest is kept as typed. Applying
// it to its own result changes nothing.
QString capitaliseFirst(const QString &text);

// What is wrong with a date of birth typed into its field (day.month.year): the message shown
// when the field is left, empty for a date from 01.01.1900 to today or for nothing typed.
QString birthDateProblem(const QString &typed, const QDate &today);

// The postal code field (mask "99-999") is complete once its sixth character is a digit.
bool postalCodeComplete(const QString &text);

// The file name of a patient's photograph in the images folder: "P152.dat" for patient 152.
QString patientPhotoFileName(int id);

// The chart row begun for a patient who has none: the interview findings answered "no", the mucosa
// "without changes" and every tooth healthy and permanent. ID is given when the row is inserted.
QVariantMap newChartRow(int patientId);

// The state string of a healthy (cleared) tooth, as the chart stores it in Z<tooth>STAN.
QString healthyToothState();

// The hint of the "Pacjent z polecenia" box for the referrer's name.
QString referralHint(const QString &surname, const QString &firstName);

// A referrer is another patient: 0 means none, and nobody refers himself.
bool isValidReferrer(int extId, int patientId);

// The warning shown when the card of a patient with an important note opens; empty when there is
// no note to show.
QString importantNoteWarning(const QString &note);

} // namespace vortan::chart
