/*
 * Presents an AppointmentWeek as a 7-column table whose row count follows the week's slot count,
 * asking the week for each cell's text, hint and note-only state by 1-based column and row.
 * refresh() compares the slot count with the shape last shown: a new count resets the model, while
 * the same count only signals changed data and headers, so views keep their selection. The
 * background comes from the today column or, in the occupancy view, from a per-cell colour map,
 * and both setters signal only BackgroundRole.
 */
#include "weekgridmodel.h"

#include <QFont>

namespace vortan::schedule {

const QColor WeekGridModel::TodayTint(0xEE, 0xEE, 0xEE);
const QColor WeekGridModel::NoteColor(0x00, 0x00, 0xFF);

WeekGridModel::WeekGridModel(const AppointmentWeek *week, QObject *parent) : QAbstractTableModel(parent), m_week(week) {}

int WeekGridModel::rowCount(const QModelIndex &parent) const
{
    // m_rows starts at -1, so the table has 0 rows before the first refresh and that first refresh
    // always resets.
    return parent.isValid() ? 0 : std::max(m_rows, 0);
}

int WeekGridModel::columnCount(const QModelIndex &parent) const
{
    // No rows means no columns either, so an undrawn week shows an empty grid without day headers.
    return parent.isValid() || m_rows <= 0 ? 0 : 7;
}

QVariant WeekGridModel::data(const QModelIndex &index, int role) const
{
    // Model indices are 0-based while the week is asked with 1-based numbers, so index (0,0) is
    // column 1, row 1.
    const int column = columnOf(index), row = rowOf(index);
    if (!index.isValid() || !m_week->isCell(column, row))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_week->cellText(column, row);
    case Qt::ToolTipRole:
        return m_week->hint(column, row);
    case Qt::ForegroundRole:
        return m_week->showsNoteOnly(column, row) ? NoteColor : QColor(Qt::black);
    case Qt::BackgroundRole:
        // In the occupancy view a cell missing from m_colors shows white, and the today tint is
        // not applied.
        if (m_occupancy)
            return m_colors.value(QPoint(column, row), QColor(Qt::white));
        return column == m_todayColumn ? TodayTint : QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        // Cells with no text get an 8-point font, and every other cell keeps the view's default
        // font.
        if (m_week->cellText(column, row).isEmpty()) {
            QFont small;
            small.setPointSize(8);
            return small;
        }
        return {};
    case Qt::AccessibleTextRole:
        return m_week->hint(column, row);
    default:
        return {};
    }
}

QVariant WeekGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_week->isDrawn())
        return {};
    if (orientation == Qt::Horizontal) {
        // Header sections are shifted by one, so section 0 asks the week for day 1.
        if (role == Qt::DisplayRole)
            return m_week->week().header(section + 1);
        if (role == Qt::ToolTipRole)
            return m_week->week().date(section + 1).toString(QStringLiteral("dd.MM.yyyy"));
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return AppointmentText::timeText(m_week->slotTime(section + 1));
    return {};
}

void WeekGridModel::refresh()
{
    // An undrawn week counts as 0 rows, the same as a week with no slots.
    const int rows = m_week->isDrawn() ? m_week->slotCount() : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Same shape: the views keep their selection and scroll position.
    if (rows > 0) {
        // Column 6 is the last of the 7 day columns.
        emit dataChanged(index(0, 0), index(rows - 1, 6));
        emit headerDataChanged(Qt::Horizontal, 0, 6);
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    }
}

void WeekGridModel::setTodayColumn(int column)
{
    m_todayColumn = column;
    // With no rows there is no valid index to signal, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 6), {Qt::BackgroundRole});
}

void WeekGridModel::setOccupancy(bool on, const QHash<QPoint, QColor> &colors)
{
    m_occupancy = on;
    m_colors = colors;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 6), {Qt::BackgroundRole});
}

} // namespace vortan::schedule
