#pragma once

#include "appointment.h"

#include "config/daysettings.h"

namespace vortan::schedule {

// The start page's list of the current doctor's day: one row per slot, the appointments placed in
// the row of the slot they fall in.
struct DayListRow
{
    QTime time;
    QString patient; // names, several joined when more than one appointment falls in the slot
    QString note;
    QList<int> appointments; // TERMINY.ID of each appointment listed here
    QList<int> patients;     // their PACJENT (0 for a note)

    // The patient whose chart the row opens: the first real one, 0 when the row holds none.
    int openablePatient() const;
};

namespace DayList {
// Rows for the starts, with the appointments placed: an appointment goes to the first slot that
// does not start before it (between two starts: the later one; after the last: the last one).
QList<DayListRow> build(const QList<QTime> &starts, const QList<Appointment> &appointments);
// The name as the list shows it: a surname and a first name of at least two letters each.
QString patientName(const QString &surname, const QString &firstName);
// Index of the slot under way at the time: the last one started, the first before the day starts.
int presentIndex(const QList<QTime> &starts, const QTime &now);
// When the next slot starts: later today, else the first slot tomorrow.
QDateTime nextSlotStart(const config::DaySettings &day, const QDateTime &now);
} // namespace DayList

} // namespace vortan::schedule
