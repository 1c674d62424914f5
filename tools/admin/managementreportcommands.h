#pragma once

#include "reportcommands.h"

namespace vortan::admin {

// The practice's management reports without a window: each writes the pages of its printout as a
// PDF (--pdf) and, for those that are tables, the same rows as CSV (--csv).
int quantitiesReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int doctorVisitsReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int dayVisitsReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int patientTurnoverReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int debtorsReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int referralsReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int statisticsReport(const ReportOptions &options, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
