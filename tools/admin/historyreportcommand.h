#pragma once

#include "reportcommands.h"

namespace vortan::admin {

// "report history": the patient's history card, whole or (--new) only the new entries in their
// places. Writing the PDF marks nothing printed: only a print on the card's paper does.
int historyReport(const ReportOptions &options, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
