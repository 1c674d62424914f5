#pragma once

#include "appointmentweek.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace vortan::store {
class RecordStore;
}

namespace vortan::schedule {

// The TERMINY rows of the appointment book: read for a week, a day or the occupancy view, and
// written back slot by slot. Every value is bound; only the rows asked for are read.
class AppointmentStore
{
public:
    enum class SaveResult { Saved, ChangedElsewhere, Failed };

    explicit AppointmentStore(store::RecordStore *store);

    // The statements week() and day() read, with their values (the benchmark times them bare).
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    static Statement weekStatement(int doctor, const Week &week, const QTime &start, const QTime &end);
    static Statement dayStatement(int doctor, const QDate &date);

    // The doctor's rows of the week between the day's start and end, by date and time, with the
    // patients' names; doctor 0 reads every doctor's rows. Empty with *error set on failure.
    QList<Appointment> week(int doctor, const Week &week, const QTime &start, const QTime &end,
                            QString *error = nullptr) const;
    // The doctor's rows of one day, by time; none for doctor 0.
    QList<Appointment> day(int doctor, const QDate &date, QString *error = nullptr) const;
    // Every doctor's rows of the week between start and end (doctor, date and time only).
    QList<Appointment> occupancy(const Week &week, const QTime &start, const QTime &end,
                                 QString *error = nullptr) const;
    // Surname and first name of a patient; empty names when there is none.
    AppointmentWeek::Patient patient(int id) const;

    // Writes the changed slots in one transaction, each matched by doctor, date and time:
    // a freed slot deletes the rows read for it; a held slot updates them, or adds a row when it
    // had none. A row another workstation changed, added or removed in a slot being written since
    // the week was read stops the save (ChangedElsewhere): nothing is then written, *error holds
    // the message and *conflicts every such slot. A row added elsewhere in a slot that was freed
    // here stays.
    SaveResult save(const QList<AppointmentSlot> &changes, QString *error = nullptr,
                    QList<AppointmentSlot> *conflicts = nullptr) const;

private:
    QList<Appointment> read(const QString &sql, const QVariantList &values, QString *error) const;
    SaveResult write(const AppointmentSlot &slot, QString *error) const;

    store::RecordStore *m_store;
};

} // namespace vortan::schedule
