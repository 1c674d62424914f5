#pragma once

#include "store/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace vortan::schedule {

// The reminder window's two lists: appointments ahead, to remind the patients of them, and
// patients whose last visit lies in the past, to call them back.
enum class ReminderMode { Current, Archive };
enum class ReminderUnit { Days, Weeks, Months };

namespace ReminderRules {

// The day the list starts from (Current) or reaches back to (Archive): amount days, weeks or
// calendar months after, or before, today. A month from 31 January is the last day of February.
QDate referenceDate(const QDate &today, ReminderMode mode, int amount, ReminderUnit unit);

// What the telephone is given of a number: digits, '+', '*', '#' and blanks only; anything else
// typed or stored with the number is dropped. Empty when nothing is left to dial.
QString dialableNumber(const QString &typed);
// The tel: address the desktop hands to its telephony program; invalid for an empty number.
QUrl telephoneUrl(const QString &typed);
inline const QString NothingToDialMessage = QStringLiteral("Ten numer telefonu nie zawiera cyfr do wybrania.");
inline const QString NoTelephonyMessage =
    QStringLiteral("Nie można wybrać numeru: w systemie nie ma programu obsługującego połączenia telefoniczne.");

// The lines a notification adds to the appointment's history (one line, two with a note).
QString notificationLines(const QDateTime &now, const QString &note);
// The history with the lines added on a line of their own.
QString appendedHistory(const QString &history, const QString &lines);

inline const QString NotifiedCaption = QStringLiteral("Powiadomiony");
inline const QString NotNotifiedCaption = QStringLiteral("Zaznacz jako\r\nNIE powiadomiony");

} // namespace ReminderRules

// One row of either list. Appointments ahead carry the appointment (its ID, status, history);
// call-backs carry the patient's latest visit.
struct ReminderRow
{
    int patientId = 0;
    QString firstName;
    QString surname;
    QString phone1;
    QString phone2;
    QDate date;
    QTime time;
    int appointmentId = 0;   // Current only
    QString status;          // TERMINY.STATUS (Current) or PACJENCI.STATUS (Archive), trimmed
    QString history;         // TERMINY.UWAGI
    QVariant stamp;          // TERMINY.STAMP as read

    // The telephone numbers offered for the row: each trimmed, only when not empty.
    QStringList phones() const;
};

// The reminders' reads and writes on TERMINY and PACJENCI.
class ReminderStore
{
public:
    explicit ReminderStore(store::RecordStore *store);

    // Every appointment of a patient from the day on, by date, surname, first name and time;
    // doctor 0 takes every doctor's. Nullopt with *error on failure.
    std::optional<QList<ReminderRow>> upcoming(const QDate &from, int doctor, QString *error = nullptr) const;
    // One row per patient not struck off whose latest visit is on or before the day, newest first;
    // with a doctor, only patients whose latest visit was with that doctor.
    std::optional<QList<ReminderRow>> overdue(const QDate &upTo, int doctor, QString *error = nullptr) const;

    enum class Outcome { Written, Unchanged, ChangedElsewhere, Failed };
    // "Powiadomiony": a notified appointment becomes not notified; a not notified one becomes
    // notified and its history gets the notification lines (the note may be empty). Any other
    // status is left alone (Unchanged). The history is appended to as it is in the database at the
    // moment of writing, so nothing another workstation wrote meanwhile is lost; a status changed
    // elsewhere since the list was read stops the change with the conflict message.
    Outcome toggleNotified(const ReminderRow &row, const QString &note, const QDateTime &now,
                           QString *error = nullptr) const;
    // Writes an edited history, unless the appointment changed since the list was read.
    Outcome saveHistory(const ReminderRow &row, const QString &history, QString *error = nullptr) const;
    // "Nie powiadamiaj": marks the patient struck off ("X") whatever other letter his status holds
    // (the imports' letters mean nothing to the reminders); an already struck off patient stays so.
    Outcome strikeOff(int patientId, QString *error = nullptr) const;

private:
    store::RecordStore *m_store;
};

} // namespace vortan::schedule
