#include "daysettings.h"

#include <algorithm>
#include <iterator>

namespace vortan::config {

namespace {

QTime timeOf(const QVariant &value, QTime fallback)
{
    if (value.isNull())
        return fallback;
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().isValid() ? value.toTime() : fallback;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    const QString text = value.toString().trimmed();
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return fallback;
}

} // namespace

int DaySettings::slotMinutesFrom(const QVariant &timeslice)
{
    bool ok = false;
    const int minutes = timeslice.toString().trimmed().toInt(&ok);
    if (ok && std::find(std::begin(SupportedLengths), std::end(SupportedLengths), minutes) != std::end(SupportedLengths))
        return minutes;
    return 30;
}

DaySettings DaySettings::from(const QVariant &timeslice, const QVariant &startHour, const QVariant &endHour)
{
    DaySettings day;
    day.slotMinutes = slotMinutesFrom(timeslice);
    day.start = timeOf(startHour, QTime(8, 0));
    day.end = timeOf(endHour, QTime(22, 0));
    if (day.end <= day.start) {
        day.start = QTime(8, 0);
        day.end = QTime(22, 0);
        day.hoursDefaulted = true;
    }
    return day;
}

QTime DaySettings::slotStep() const
{
    return slotMinutes >= 60 ? QTime(1, 0) : QTime(0, slotMinutes);
}

QList<QTime> DaySettings::slotTimes() const
{
    QList<QTime> result;
    const int step = slotMinutes * 60;
    // Count in seconds from midnight: a slot never wraps past midnight into the morning.
    for (int second = QTime(0, 0).secsTo(start); second < QTime(0, 0).secsTo(end); second += step)
        result << QTime(0, 0).addSecs(second);
    return result;
}

} // namespace vortan::config
