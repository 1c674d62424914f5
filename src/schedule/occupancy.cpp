/*
 * Colours each occupied cell of the week grid. Appointments are grouped by (column, row) into the
 * set of their doctors, and each cell gets the rounded channel-by-channel mean of those doctors'
 * background colours.
 */
#include "occupancy.h"

#include <QMap>
#include <QSet>

namespace vortan::schedule {

QHash<QPoint, quint32> Occupancy::colors(const AppointmentWeek &week, const QList<Appointment> &rows, const ColorTable &table)
{
    QHash<QPoint, QSet<int>> doctors;
    for (const Appointment &row : rows) {
        const int column = week.week().columnOf(row.date);
        const int line = week.rowOf(row.time);
        if (column != 0 && line != 0)
            doctors[QPoint(column, line)].insert(row.doctor);
    }
    QHash<QPoint, quint32> result;
    for (auto cell = doctors.cbegin(); cell != doctors.cend(); ++cell) {
        quint32 sums[3] = {0, 0, 0};
        for (int doctor : cell.value()) {
            const quint32 color = table.colorsOf(doctor).background;
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += (color >> (8 * channel)) & 0xff;
        }
        const quint32 count = quint32(cell.value().size());
        quint32 mixed = 0;
        for (int channel = 0; channel < 3; ++channel)
            mixed |= ((sums[channel] + count / 2) / count) << (8 * channel);
        result.insert(cell.key(), mixed);
    }
    return result;
}

} // namespace vortan::schedule
