/*
 * Week arithmetic kept as one stored Monday: column n is that Monday plus n−1 days, and an invalid
 * date gives an invalid week.
 */
#include "week.h"

namespace vortan::schedule {

Week::Week(const QDate &anyDay) : m_monday(mondayOf(anyDay)) {}

QDate Week::mondayOf(const QDate &day)
{
    // Qt numbers Monday 1 to Sunday 7, so a Wednesday steps back 2 days and a Sunday 6.
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

QString Week::dayName(const QDate &day)
{
    static const char *const names[] = {"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"};
    return day.isValid() ? QString::fromUtf8(names[day.dayOfWeek() - 1]) : QString();
}

int Week::columnOf(const QDate &day) const
{
    if (!isValid() || !day.isValid())
        return 0;
    const qint64 offset = m_monday.daysTo(day);
    // An offset of 0–6 days from Monday gives columns 1–7.
    return offset >= 0 && offset < 7 ? int(offset) + 1 : 0;
}

QString Week::header(int column) const
{
    const QDate day = date(column);
    return dayName(day) + QStringLiteral(", ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace vortan::schedule
