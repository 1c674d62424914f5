#pragma once

#include <QList>
#include <QTime>
#include <QVariant>

namespace vortan::config {

// The working day of the appointment book: one rule for the week grid, the day list, the schedule
// printout and the visit window. Slots start at the start hour and follow each other while a
// slot's start is before the end hour.
struct DaySettings
{
    static constexpr int SupportedLengths[] = {10, 12, 15, 20, 30, 60};

    int slotMinutes = 30;
    QTime start{8, 0};
    QTime end{22, 0};
    bool hoursDefaulted = false; // the stored end was not after the start: 08:00-22:00 used instead

    // From Cfg.TIMESLICE, STARTHOUR and ENDHOUR as read (null, text or time).
    static DaySettings from(const QVariant &timeslice, const QVariant &startHour, const QVariant &endHour);
    // "10", "12", "15", "20", "30" or "60"; anything else (empty, "0", "45", "abc") gives 30.
    static int slotMinutesFrom(const QVariant &timeslice);

    // The step between slots as a time of day: the minutes below an hour, one hour for 60.
    QTime slotStep() const;
    QList<QTime> slotTimes() const;

    bool operator==(const DaySettings &) const = default;
};

} // namespace vortan::config
