#pragma once

#include <QDate>
#include <QString>

namespace vortan::schedule {

// One week of the appointment book, Monday to Sunday. Columns are numbered 1 (Monday) to 7
// (Sunday), as in the grid.
class Week
{
public:
    Week() = default;
    // The week that holds the day.
    explicit Week(const QDate &anyDay);

    static QDate mondayOf(const QDate &day);
    // "Poniedziałek" … "Niedziela".
    static QString dayName(const QDate &day);

    bool isValid() const { return m_monday.isValid(); }
    QDate monday() const { return m_monday; }
    QDate sunday() const { return m_monday.addDays(6); }
    QDate date(int column) const { return m_monday.addDays(column - 1); }
    // 1–7, or 0 when the day lies outside the week.
    int columnOf(const QDate &day) const;
    // ISO 8601 week number.
    int number() const { return m_monday.weekNumber(); }
    // "Środa, 16.12.2026".
    QString header(int column) const;

    bool operator==(const Week &) const = default;

private:
    QDate m_monday;
};

} // namespace vortan::schedule
