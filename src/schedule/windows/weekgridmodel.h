#pragma once

#include "schedule/appointmentweek.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPoint>

namespace vortan::schedule {

// The week grid as a table: a column per day (headers "Poniedziałek, dd.mm.yyyy" …), a row per
// slot (headers "hh:nn"). Booked slots show the patient in black, notes alone in blue; today's
// column is tinted, or in the occupancy view every slot takes its doctors' colours.
class WeekGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QColor TodayTint;  // 0xEEEEEE
    static const QColor NoteColor;  // blue

    explicit WeekGridModel(const AppointmentWeek *week, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The week was drawn or loaded again, or a slot changed.
    void refresh();
    void setTodayColumn(int column); // 0: today is not in the week
    // The occupancy view: slots in their doctors' colours (white where nobody works), by
    // (column, row); off: the ordinary view.
    void setOccupancy(bool on, const QHash<QPoint, QColor> &colors = {});

    static int columnOf(const QModelIndex &index) { return index.column() + 1; }
    static int rowOf(const QModelIndex &index) { return index.row() + 1; }

private:
    const AppointmentWeek *m_week;
    int m_todayColumn = 0;
    bool m_occupancy = false;
    int m_rows = -1; // the shape last shown: a new one resets the views
    QHash<QPoint, QColor> m_colors;
};

} // namespace vortan::schedule
