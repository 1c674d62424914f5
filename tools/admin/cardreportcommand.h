#pragma once

#include "reportcommands.h"

namespace vortan::admin {

// "report card": the patient card printout; "report questionnaire": the medical interview with
// its answers, to sign. The same pages the card's preview shows, written to a PDF.
int cardReport(const ReportOptions &options, QTextStream &out, QTextStream &err);
int questionnaireReport(const ReportOptions &options, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
