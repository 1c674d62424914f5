#pragma once

#include "store/recordstore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace vortan::visits {

// The patient's next appointment, booked from inside a visit: when, at what hour, with what note.
// It is written into the appointment book together with the visit.
namespace NextAppointment {

enum class Unit { Days, Weeks, Months };

inline const QString NoFreeHoursMessage = QStringLiteral("Nie ma wolnych godzin w tym dniu aby umówić Pacjenta.");
// Closing with a booking under way but no hour chosen: said before anything is written.
inline const QString NoHourMessage = QStringLiteral("Nie wybrano godziny umawianej wizyty.");
inline const QString HourTakenMessage =
    QStringLiteral("Wybrana godzina została w międzyczasie zajęta - wybierz inną godzinę.");
constexpr int MinCount = 1;
constexpr int MaxCount = 1000;

// Today plus N days, N weeks or N calendar months.
QDate dateAfter(const QDate &today, int count, Unit unit);
// The weekday's Polish name.
QString weekdayName(const QDate &date);
// The day's slots less the hours already booked (a booked time that is no slot is ignored).
QList<QTime> freeHours(const QList<QTime> &dayTimes, const QList<QTime> &booked);
// The hour offered first: the first slot whose "hh:nn:00" sorts after the current "hh:nn" (never
// the day's first slot: then the second), moving forward past booked slots and, at the end of the
// day, backward. None when no slot sorts after now; none with *noneFree set when every slot from
// there back to the start is booked.
std::optional<QTime> preselected(const QList<QTime> &dayTimes, const QList<QTime> &booked, const QTime &now,
                                 bool *noneFree = nullptr);
// UWAGI of the appointment: where and when it was booked.
QString remarks(int visitNumber, const QDateTime &now);

} // namespace NextAppointment

// An appointment still to come.
struct ComingAppointment
{
    QDate date;
    QTime time;
};

struct Booking
{
    QDate date;
    std::optional<QTime> hour;
    QString note;
};

// Reads and writes the appointment book for the visit window, by the appointment book's own rules.
class AppointmentBooking
{
public:
    explicit AppointmentBooking(store::RecordStore *store);

    // The patient's appointments with the doctor from today on, by date and hour.
    QList<ComingAppointment> coming(int patient, int doctor, const QDate &today, QString *error = nullptr) const;
    // The hours booked for the doctor on the day.
    QList<QTime> booked(int doctor, const QDate &date, QString *error = nullptr) const;
    // What stops the booking before anything is written; empty when nothing does.
    static QString problem(int doctor, const Booking &booking);
    // Writes the appointment (inside the caller's transaction when there is one). A slot booked
    // elsewhere meanwhile fails with HourTakenMessage.
    bool book(int patient, int doctor, const Booking &booking, int visitNumber, QString *error) const;

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
