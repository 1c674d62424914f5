#pragma once

#include "pagecommands.h"
#include "reportbuilder.h"

#include "schedule/scheduleprintout.h"

namespace vortan::reports {

// The paper schedule: "Terminarz" for one doctor, a page per three-day group with its day names,
// dates and week number, a row per slot (the time in bold, the three days' patients), rows
// alternating white and silver, the practice in the footer of every page.
RenderedReport scheduleReport(const QList<schedule::SchedulePrintout::Row> &rows, const QString &doctorName,
                              const Practice &practice, const QDate &printed);
RenderedReport scheduleReport(const schedule::SchedulePrintout::Printout &printout, const QDate &printed);

} // namespace vortan::reports
