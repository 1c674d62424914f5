/*
 * Builds the day list's rows, one for each slot start, and joins each of the day's appointments
 * into the row of its slot. It also finds the present slot and the next slot start. Times are
 * compared as timeText strings, so to the minute.
 */
#include "daylist.h"

namespace vortan::schedule {

namespace {

void appendJoined(QString &text, const QString &part)
{
    // Empty parts add nothing, so no stray separators appear.
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += QStringLiteral("; ");
    text += part;
}

} // namespace

int DayListRow::openablePatient() const
{
    // The first positive patient id; 0 when the row holds only notes.
    for (int patient : patients)
        if (patient > 0)
            return patient;
    return 0;
}

QString DayList::patientName(const QString &surname, const QString &firstName)
{
    QString name;
    // Parts shorter than two characters once trimmed are left out: surname "A" with first name
    // "Anna" gives "Anna".
    if (surname.trimmed().size() >= 2)
        name = surname.trimmed() + QLatin1Char(' ');
    if (firstName.trimmed().size() >= 2)
        name += firstName.trimmed();
    return name.trimmed();
}

QList<DayListRow> DayList::build(const QList<QTime> &starts, const QList<Appointment> &appointments)
{
    QList<DayListRow> rows;
    for (const QTime &time : starts)
        rows << DayListRow{time, {}, {}, {}, {}};
    // With no slots, every appointment is dropped.
    if (rows.isEmpty())
        return rows;
    for (const Appointment &appointment : appointments) {
        if (!appointment.time.isValid())
            continue;
        // Compared to the minute, as the times are shown.
        const QString at = AppointmentText::timeText(appointment.time);
        qsizetype index = 0;
        // An appointment goes to the first row not earlier than it, or to the last row. With
        // starts 8:00 and 8:30, one at 8:10 lands in the 8:30 row, one at 7:50 in the 8:00 row,
        // and one at 9:00 in the 8:30 row.
        while (index < rows.size() - 1 && AppointmentText::timeText(rows.at(index).time) < at)
            ++index;
        DayListRow &row = rows[index];
        appendJoined(row.patient, appointment.patient > 0 ? patientName(appointment.surname, appointment.firstName) : QString());
        appendJoined(row.note, appointment.note.trimmed());
        // The ids and patients lists stay parallel, with 0 entries for notes.
        row.appointments << appointment.id;
        row.patients << appointment.patient;
    }
    return rows;
}

int DayList::presentIndex(const QList<QTime> &starts, const QTime &now)
{
    if (starts.isEmpty())
        return -1;
    const QString present = AppointmentText::timeText(now);
    int index = 0;
    // The last start not later than now, or index 0 before the first slot.
    while (index + 1 < starts.size() && AppointmentText::timeText(starts.at(index + 1)) <= present)
        ++index;
    return index;
}

QDateTime DayList::nextSlotStart(const config::DaySettings &day, const QDateTime &now)
{
    const QList<QTime> starts = day.slotTimes();
    // With no slots, the answer is the same time a day later.
    if (starts.isEmpty())
        return now.addDays(1);
    for (const QTime &start : starts)
        if (start > now.time())
            return QDateTime(now.date(), start);
    return QDateTime(now.date().addDays(1), starts.first());
}

} // namespace vortan::schedule
