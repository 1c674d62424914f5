/*
 * Keeps the week grid in memory as one flat vector of slots, built by draw and reset from the
 * day's slot times and the week's dates, then filled by load from the rows read. load remembers in
 * each slot the ids and stamps of the rows read for it. The editing gestures change slots and mark
 * them changed, and changes() hands the changed slots that have a doctor to the save. Each check
 * method only classifies a cell; its gesture does not re-check, so the caller runs the check and
 * asks the matching question first. A move runs pickUp, then checkDrop, then drop, and draw must
 * come before everything else.
 */
#include "appointmentweek.h"

#include "daylist.h"

#include <algorithm>

namespace vortan::schedule {

using namespace AppointmentText;

const QString AppointmentWeek::NoDoctorMessage = QStringLiteral("Najpierw należy uzupełnić dane Lekarza.");
const QString AppointmentWeek::NoPatientMessage = QStringLiteral("Najpierw należy wybrać Pacjenta do zapisania.");
const QString AppointmentWeek::OverBookingQuestion = QStringLiteral("Ten termin jest już zajęty.\r\nCzy mam go nadpisać ?");
const QString AppointmentWeek::OverNoteQuestion = QStringLiteral("W tym terminie jest już notatka.\r\nCzy mam ją nadpisać ?");

namespace {

// Empties what a slot shows and holds; which doctor's rows it stands for stays, so that a save
// finds them.
void empty(AppointmentSlot &slot)
{
    slot.patient = 0;
    slot.note.clear();
    slot.label.clear();
    slot.shortName.clear();
    slot.status.clear();
    slot.remarks.clear();
    // The doctor, the loaded rows, the date, time and stamp stay, and changed is left alone:
    // callers mark the slot themselves.
    slot.free = true;
}

} // namespace

void AppointmentWeek::draw(const config::DaySettings &day, const QDate &anyDayOfWeek)
{
    m_day = day;
    m_week = Week(anyDayOfWeek);
    // Set before reset(), which sizes the vector from slotCount().
    m_times = day.slotTimes();
    reset();
}

void AppointmentWeek::reset()
{
    // A fresh vector drops every loaded row and changed flag. Slot (column, row) sits at
    // (column-1)*N + (row-1); with 12 slots a day, column 2 row 3 is index 14.
    m_slots = QVector<AppointmentSlot>(7 * slotCount());
    for (int column = 1; column <= 7; ++column)
        for (int row = 1; row <= slotCount(); ++row) {
            AppointmentSlot &slot = at(column, row);
            slot.date = m_week.date(column);
            slot.time = slotTime(row);
        }
    // A pending pick-up would point into the discarded grid.
    m_pending = QPoint();
    m_modified = false;
}

int AppointmentWeek::rowOf(const QTime &time) const
{
    // An exact QTime match, seconds included: a row at 9:05 on a 9:00/9:15 grid gets row 0, and
    // load skips it.
    const int found = int(m_times.indexOf(time));
    return found + 1; // 0 when not found
}

int AppointmentWeek::presentRow(const QTime &now) const
{
    // presentIndex gives -1 for no slots, so row 0 then. With starts 8:00, 8:30 and 9:00 and now
    // 8:45, the index is 1 and the row is 2.
    return DayList::presentIndex(m_times, now) + 1;
}

bool AppointmentWeek::isCell(int column, int row) const
{
    return column >= 1 && column <= 7 && row >= 1 && row <= slotCount();
}

void AppointmentWeek::load(const QList<Appointment> &rows)
{
    reset();
    for (const Appointment &row : rows) {
        const int column = m_week.columnOf(row.date);
        const int line = rowOf(row.time);
        if (column == 0 || line == 0)
            continue; // off the grid: neither shown nor editable
        AppointmentSlot &slot = at(column, line);
        if (slot.doctor != row.doctor)
            slot.loaded.clear(); // two doctors in one cell (no doctor chosen): the later one stays
        slot.loaded << LoadedRow{row.id, row.stamp};
        // When one doctor has several rows in one cell, each row is kept in loaded, but the shown
        // fields are those of the last row read.
        slot.patient = row.patient;
        slot.doctor = row.doctor;
        slot.stamp = row.stamp;
        slot.free = false;
        slot.note = row.note;
        slot.status = row.status;
        slot.remarks = row.remarks;
        slot.shortName = shortName(row.surname, row.firstName);
        // With a blank surname the hint uses the short name rather than the full one.
        const QString name = row.surname.trimmed().isEmpty() ? slot.shortName : fullName(row.surname, row.firstName);
        slot.label = label(slot.time, name, row.note);
    }
}

void AppointmentWeek::reloadKeepingChanges(const QList<Appointment> &rows, const QList<AppointmentSlot> &changedElsewhere)
{
    // A copy is taken because load() resets the whole grid.
    const QVector<AppointmentSlot> ours = m_slots;
    load(rows);
    // Slots are paired by index, so this relies on the grid keeping its layout since the save; the
    // size test only keeps the loop in range.
    for (qsizetype i = 0; i < ours.size() && i < m_slots.size(); ++i) {
        const AppointmentSlot &own = ours.at(i);
        const bool lost = std::any_of(changedElsewhere.begin(), changedElsewhere.end(), [&own](const AppointmentSlot &other) {
            return other.date == own.date && other.time == own.time && other.doctor == own.doctor;
        });
        // The whole slot is restored, loaded rows and stamps included, so the next save writes it
        // against what it was first read with. m_modified is set again because load() cleared it.
        if (own.changed && !lost) {
            m_slots[i] = own;
            m_modified = true;
        }
    }
}

QList<AppointmentSlot> AppointmentWeek::changes() const
{
    QList<AppointmentSlot> result;
    for (const AppointmentSlot &slot : m_slots)
        if (slot.changed && slot.doctor > 0)
            result << slot;
    return result;
}

bool AppointmentWeek::changesDay(const QDate &date) const
{
    const int column = m_week.columnOf(date);
    if (column == 0)
        return false;
    for (int row = 1; row <= slotCount(); ++row)
        if (slot(column, row).changed)
            return true;
    return false;
}

void AppointmentWeek::markChanged(AppointmentSlot &slot)
{
    slot.changed = true;
    m_modified = true;
}

AppointmentWeek::Outcome AppointmentWeek::checkBooking(int column, int row, const Patient &patient, int doctor) const
{
    if (!isCell(column, row))
        return Outcome::Nothing;
    if (doctor < 1)
        return Outcome::NoDoctor;
    if (patient.id <= 0)
        return Outcome::NoPatient;
    const AppointmentSlot &target = slot(column, row);
    // The order of the tests decides the answer: off the grid beats a missing doctor, which beats
    // a missing patient. Booking the same patient again, or booking over a slot with no patient
    // and a blank note, needs no question.
    if (target.free)
        return Outcome::Done;
    if (target.patient != 0 && target.patient != patient.id)
        return Outcome::AskOverBooking;
    if (target.patient == 0 && !target.note.trimmed().isEmpty())
        return Outcome::AskOverNote;
    return Outcome::Done;
}

void AppointmentWeek::book(int column, int row, const Patient &patient, int doctor, const QDateTime &now)
{
    AppointmentSlot &target = at(column, row);
    if (target.free || target.patient != patient.id) {
        // Another patient's reminder state and history are not his.
        target.status.clear();
        target.remarks.clear();
    }
    target.patient = patient.id;
    // The slot takes the given doctor even when it was read for another one.
    target.doctor = doctor;
    // The note is dropped even when the same patient is booked again.
    target.note.clear();
    target.free = false;
    target.stamp = now;
    target.shortName = shortName(patient.surname, patient.firstName);
    target.label = label(target.time, fullName(patient.surname, patient.firstName), QString());
    markChanged(target);
}

bool AppointmentWeek::remove(int column, int row)
{
    if (!isCell(column, row) || slot(column, row).free)
        return false;
    AppointmentSlot &target = at(column, row);
    // The doctor and loaded rows survive empty(), so the save deletes the rows read for the slot.
    empty(target);
    markChanged(target);
    return true;
}

bool AppointmentWeek::pickUp(int column, int row)
{
    if (!isCell(column, row) || slot(column, row).free)
        return false;
    // Only the position is recorded; nothing changes until drop().
    m_pending = QPoint(column, row);
    return true;
}

AppointmentWeek::Outcome AppointmentWeek::checkDrop(int column, int row) const
{
    // Nothing applies when no pick-up is pending, the cell is off the grid, or the cell is the
    // pick-up cell itself.
    if (!hasPendingMove() || !isCell(column, row) || QPoint(column, row) == m_pending)
        return Outcome::Nothing;
    const AppointmentSlot &target = slot(column, row);
    // Another doctor's slot (every doctor is shown when none is chosen) is not this booking's to take.
    if ((!target.free || !target.loaded.isEmpty()) && target.doctor != slot(m_pending.x(), m_pending.y()).doctor)
        return Outcome::Nothing;
    return target.free ? Outcome::Done : Outcome::AskOverBooking;
}

void AppointmentWeek::drop(int column, int row)
{
    // Only a refusal is checked here; any question about taking an occupied slot is left to the
    // caller.
    if (checkDrop(column, row) == Outcome::Nothing)
        return;
    AppointmentSlot &source = at(m_pending.x(), m_pending.y());
    AppointmentSlot &target = at(column, row);
    // The target keeps its own loaded rows, so the save writes them over with the moved booking.
    target.patient = source.patient;
    target.doctor = source.doctor;
    target.shortName = source.shortName;
    target.note = source.note;
    target.stamp = source.stamp;
    target.status = source.status; // the reminder state travels with the booking
    target.remarks = source.remarks;
    target.free = false;
    // The label names the slot's time: the new one.
    const QString sourceTime = timeText(source.time);
    // If timeText(source.time) is "09:00" and the label is "09:00 Smith", a target at "10:30" gets
    // "10:30 Smith". A label that is just the time, or does not start with it, becomes empty, and
    // hint() then shows the time.
    target.label = source.label == sourceTime || !source.label.startsWith(sourceTime)
                       ? QString()
                       : timeText(target.time) + source.label.mid(sourceTime.size());
    markChanged(target);
    // Emptied only after the copy, since empty() clears the fields just copied.
    empty(source);
    markChanged(source);
    m_pending = QPoint();
}

AppointmentWeek::Outcome AppointmentWeek::checkNote(int column, int row, int doctor) const
{
    if (!isCell(column, row))
        return Outcome::Nothing;
    if (doctor < 1)
        return Outcome::NoDoctor;
    const AppointmentSlot &target = slot(column, row);
    // Only a patient's booking asks first; a free slot or a note is written over at once.
    return !target.free && target.patient != 0 ? Outcome::AskOverBooking : Outcome::Done;
}

bool AppointmentWeek::writeNote(int column, int row, const QString &text, int doctor)
{
    // A blank text is refused; any other text is kept as given, cut to NoteLength characters but
    // not trimmed.
    if (!isCell(column, row) || text.trimmed().isEmpty())
        return false;
    AppointmentSlot &target = at(column, row);
    // The reminder state stays only when the slot already held a note alone.
    if (target.free || target.patient != 0) {
        target.status.clear();
        target.remarks.clear();
    }
    target.note = text.left(NoteLength);
    target.patient = 0;
    // The doctor is taken as given, without a check, so checkNote has to come first.
    target.doctor = doctor;
    target.free = false;
    target.shortName.clear();
    target.label = label(target.time, QString(), target.note);
    markChanged(target);
    return true;
}

bool AppointmentWeek::setBookingNote(int column, int row, const QString &text, const Patient &names, const QDateTime &now)
{
    // Only a slot holding a patient takes a booking note.
    if (!isCell(column, row) || slot(column, row).free || slot(column, row).patient == 0)
        return false;
    AppointmentSlot &target = at(column, row);
    // A blank text removes the note, and the names and label are refreshed from the given names.
    target.note = text.trimmed().isEmpty() ? QString() : text.left(NoteLength);
    target.shortName = shortName(names.surname, names.firstName);
    target.label = label(target.time, fullName(names.surname, names.firstName), target.note);
    target.stamp = now;
    markChanged(target);
    return true;
}

QString AppointmentWeek::cellText(int column, int row) const
{
    const AppointmentSlot &cell = slot(column, row);
    if (cell.free)
        return QString();
    return cell.patient != 0 ? cell.shortName : cell.note;
}

bool AppointmentWeek::showsNoteOnly(int column, int row) const
{
    const AppointmentSlot &cell = slot(column, row);
    return !cell.free && cell.patient == 0;
}

QString AppointmentWeek::hint(int column, int row) const
{
    const AppointmentSlot &cell = slot(column, row);
    return cell.free || cell.label.trimmed().isEmpty() ? timeText(cell.time) : cell.label;
}

} // namespace vortan::schedule
