#pragma once

#include "reports/pagecommands.h"

#include "visits/visitsheet.h"

#include <QDateTime>

namespace vortan::reports {

// The visit sheet the patient signs: "WIZYTA" with the practice and the visit's doctor, the visit
// block with its course, the cost lines, the totals as stored in the visit, the guarantee note and
// the line for the patient's signature. A4 portrait; `printed` is the date and time it shows.
RenderedReport visitReport(const visits::VisitSheet &sheet, const QDateTime &printed);

} // namespace vortan::reports
