#pragma once

#include "reportcommands.h"

namespace vortan::admin {

// "report visit --visit ID --pdf FILE": the visit sheet, the same pages the preview shows.
int visitReportCommand(const ReportOptions &options, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
