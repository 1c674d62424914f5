#pragma once

#include "pagecommands.h"
#include "reportbuilder.h"

#include <QImage>

namespace vortan::reports {

// "Karta Endodontyczna": the record as it is shown on the card, pictured on a portrait page, with
// the practice in the footer.
RenderedReport endoRecordReport(const QImage &record, const Practice &practice, const QDate &printed);

} // namespace vortan::reports
