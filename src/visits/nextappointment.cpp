#include "nextappointment.h"

#include "store/statement.h"

#include "schedule/appointment.h"
#include "schedule/appointmentstore.h"
#include "schedule/appointmentweek.h"
#include "store/transaction.h"

#include <QLocale>

namespace vortan::visits {

namespace NextAppointment {

QDate dateAfter(const QDate &today, int count, Unit unit)
{
    switch (unit) {
    case Unit::Days:
        return today.addDays(count);
    case Unit::Weeks:
        return today.addDays(7 * qint64(count));
    case Unit::Months:
        break;
    }
    return today.addMonths(count);
}

QString weekdayName(const QDate &date)
{
    return QLocale(QLocale::Polish, QLocale::Poland).dayName(date.dayOfWeek());
}

QList<QTime> freeHours(const QList<QTime> &dayTimes, const QList<QTime> &booked)
{
    QList<QTime> free;
    for (const QTime &slot : dayTimes)
        if (!booked.contains(slot))
            free << slot;
    return free;
}

std::optional<QTime> preselected(const QList<QTime> &dayTimes, const QList<QTime> &booked, const QTime &now,
                                 bool *noneFree)
{
    if (noneFree)
        *noneFree = false;
    // Compared as the texts the hours are written in, as the practice has always had it.
    const QString nowText = schedule::AppointmentText::timeText(now);
    qsizetype start = -1;
    for (qsizetype i = 0; i < dayTimes.size(); ++i)
        if (schedule::AppointmentText::timeText(dayTimes.at(i)) + QStringLiteral(":00") > nowText) {
            start = i;
            break;
        }
    if (start < 0)
        return std::nullopt;
    if (start == 0 && dayTimes.size() > 1)
        start = 1;
    for (qsizetype i = start; i < dayTimes.size(); ++i)
        if (!booked.contains(dayTimes.at(i)))
            return dayTimes.at(i);
    for (qsizetype i = start - 1; i >= 0; --i)
        if (!booked.contains(dayTimes.at(i)))
            return dayTimes.at(i);
    if (noneFree)
        *noneFree = true;
    return std::nullopt;
}

QString remarks(int visitNumber, const QDateTime &now)
{
    return QStringLiteral("Termin zapisany podczas wizyty Lp=") + QString::number(visitNumber)
           + QStringLiteral(" dnia: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace NextAppointment

AppointmentBooking::AppointmentBooking(store::RecordStore *store) : m_store(store) {}

QList<ComingAppointment> AppointmentBooking::coming(int patient, int doctor, const QDate &today, QString *error) const
{
    QList<ComingAppointment> rows;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(),
                              QStringLiteral("select DATA, GODZINA from TERMINY where PACJENT = ? and LEKARZ = ? "
                                             "and DATA >= ? order by DATA, GODZINA"),
                              {patient, doctor, today}, error);
    while (query && query->next())
        rows << ComingAppointment{query->value(0).toDate(), query->value(1).toTime()};
    return rows;
}

QList<QTime> AppointmentBooking::booked(int doctor, const QDate &date, QString *error) const
{
    QList<QTime> hours;
    for (const schedule::Appointment &row : schedule::AppointmentStore(m_store).day(doctor, date, error))
        hours << row.time;
    return hours;
}

QString AppointmentBooking::problem(int doctor, const Booking &booking)
{
    if (doctor <= 0)
        return schedule::AppointmentWeek::NoDoctorMessage;
    if (!booking.date.isValid() || !booking.hour || !booking.hour->isValid())
        return NextAppointment::NoHourMessage;
    return QString();
}

bool AppointmentBooking::book(int patient, int doctor, const Booking &booking, int visitNumber, QString *error) const
{
    if (const QString problem = AppointmentBooking::problem(doctor, booking); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    schedule::AppointmentSlot slot;
    slot.date = booking.date;
    slot.time = *booking.hour;
    slot.patient = patient;
    slot.doctor = doctor;
    slot.note = booking.note;
    slot.free = false;
    slot.remarks = NextAppointment::remarks(visitNumber, QDateTime::currentDateTime());
    slot.changed = true;
    QString message;
    const auto result = schedule::AppointmentStore(m_store).save({slot}, &message);
    if (result == schedule::AppointmentStore::SaveResult::Saved)
        return true;
    if (error)
        *error = result == schedule::AppointmentStore::SaveResult::ChangedElsewhere ? NextAppointment::HourTakenMessage
                                                                                     : message;
    return false;
}

} // namespace vortan::visits
