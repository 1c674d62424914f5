#pragma once

#include "appointment.h"
#include "week.h"

#include "config/daysettings.h"

#include <QPoint>
#include <QVector>

namespace vortan::schedule {

// One cell of the week grid: what the slot holds now, and what the database held for it when the
// week was read.
struct AppointmentSlot
{
    QDate date;
    QTime time;
    int patient = 0; // 0: no patient
    int doctor = 0;  // 0: nothing to write
    QString label;   // the long description shown as the cell's hint
    QString note;
    QString shortName;
    QDateTime stamp;
    bool free = true; // holds nothing; a row read for it is deleted on saving
    QString status;   // reminder state and history, kept with the booking
    QString remarks;
    QList<LoadedRow> loaded; // the rows of this doctor read into the cell
    bool changed = false;    // to be written by the next save
};

// The appointment book's week in memory: the slots of seven days, what the receptionist books,
// moves, deletes and notes there, and which slots the next save has to write. Columns run 1–7
// (Monday–Sunday), rows 1–N (the day's slots).
class AppointmentWeek
{
public:
    enum class Outcome {
        Done,
        Nothing,          // the gesture does not apply here
        NoDoctor,         // refused: NoDoctorMessage
        NoPatient,        // refused: NoPatientMessage
        AskOverBooking,   // OverBookingQuestion first
        AskOverNote,      // OverNoteQuestion first
    };
    static const QString NoDoctorMessage;    // "Najpierw należy uzupełnić dane Lekarza."
    static const QString NoPatientMessage;
    static const QString OverBookingQuestion; // "Ten termin jest już zajęty.\r\nCzy mam go nadpisać ?"
    static const QString OverNoteQuestion;    // "W tym terminie jest już notatka.\r\nCzy mam ją nadpisać ?"

    struct Patient
    {
        int id = 0;
        QString surname;
        QString firstName;
    };

    // Lays out the day's slots and the week holding the day; every slot empty.
    void draw(const config::DaySettings &day, const QDate &anyDayOfWeek);
    bool isDrawn() const { return m_week.isValid(); }

    const Week &week() const { return m_week; }
    const config::DaySettings &day() const { return m_day; }
    int slotCount() const { return int(m_times.size()); }
    QTime slotTime(int row) const { return m_times.value(row - 1); }
    // The row of a slot starting exactly at the time; 0 when none does.
    int rowOf(const QTime &time) const;
    // The last row whose start is not later than the time (row 1 before the first slot).
    int presentRow(const QTime &now) const;

    const AppointmentSlot &slot(int column, int row) const { return m_slots[index(column, row)]; }
    bool isCell(int column, int row) const;

    // Fills the slots from the rows read for the week; unsaved changes are dropped.
    void load(const QList<Appointment> &rows);
    // After a save refused because slots were changed on another workstation: the week as read
    // now, except that the changes made here in other slots stay, still to be saved. The slots
    // changed elsewhere show the other workstation's version.
    void reloadKeepingChanges(const QList<Appointment> &rows, const QList<AppointmentSlot> &changedElsewhere);
    bool isModified() const { return m_modified; }
    // The slots the next save writes: every changed slot with a doctor.
    QList<AppointmentSlot> changes() const;
    bool changesDay(const QDate &date) const;

    // Booking a patient ("Zapisuj Terminy").
    Outcome checkBooking(int column, int row, const Patient &patient, int doctor) const;
    void book(int column, int row, const Patient &patient, int doctor, const QDateTime &now);

    // Deleting ("Usuń Terminy"): false on an empty slot.
    bool remove(int column, int row);

    // Moving ("Przenoś Terminy"): a booking is picked up on one cell and dropped on another.
    bool pickUp(int column, int row); // false on an empty slot
    bool hasPendingMove() const { return !m_pending.isNull(); }
    QPoint pendingMove() const { return m_pending; } // column, row
    void cancelMove() { m_pending = QPoint(); }
    Outcome checkDrop(int column, int row) const;
    void drop(int column, int row); // the pick-up stays pending only when the drop is refused

    // Notes mode ("Notatki"): a note standing alone in the slot.
    Outcome checkNote(int column, int row, int doctor) const;
    bool writeNote(int column, int row, const QString &text, int doctor); // false for a blank text

    // The "Notatka" commands of a booked slot: a blank text removes the note.
    bool setBookingNote(int column, int row, const QString &text, const Patient &names, const QDateTime &now);

    // What the cell shows: the patient's short name, or a note alone (shown in blue).
    QString cellText(int column, int row) const;
    bool showsNoteOnly(int column, int row) const;
    QString hint(int column, int row) const; // the label, or the slot's time

private:
    int index(int column, int row) const { return (column - 1) * slotCount() + (row - 1); }
    AppointmentSlot &at(int column, int row) { return m_slots[index(column, row)]; }
    void reset();
    void markChanged(AppointmentSlot &slot);

    config::DaySettings m_day;
    Week m_week;
    QList<QTime> m_times;
    QVector<AppointmentSlot> m_slots;
    QPoint m_pending;
    bool m_modified = false;
};

} // namespace vortan::schedule
