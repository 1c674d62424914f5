#pragma once

#include "appointmentweek.h"
#include "colortable.h"

#include <QHash>
#include <QPoint>

namespace vortan::schedule {

namespace Occupancy {
// The colour of each occupied slot of the week, by (column, row), as Windows colour values: the
// background colour of the doctor who works then; where several doctors work at once, the mean
// of their colours channel by channel (adding the values would run over into other channels).
// Rows off the slot times colour nothing.
QHash<QPoint, quint32> colors(const AppointmentWeek &week, const QList<Appointment> &rows, const ColorTable &table);
} // namespace Occupancy

} // namespace vortan::schedule
