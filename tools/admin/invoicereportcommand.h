#pragma once

#include "reportcommands.h"

namespace vortan::admin {

// vortan-admin report invoice --invoice ID [--copy original|copy|both] --pdf FILE: the invoice as
// the print settings window prints it (or, without --copy, as its preview shows it). Nothing is
// marked as printed.
int invoiceReport(const ReportOptions &options, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
