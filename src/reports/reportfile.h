#pragma once

#include "reports/pagecommands.h"

#include <QString>

#include <optional>

namespace vortan::reports {

// A prepared report kept as a file (".qrp"), to be opened again in the preview without laying it
// out anew. The format is our own: the bytes "VORTANRP", a format version, then the title, the
// orientation and every page with its drawing commands; pictures travel as PNG.
inline constexpr char ReportFileSuffix[] = "qrp";
inline constexpr quint32 ReportFileVersion = 1;

// Writes the report; the file appears only when it is complete. On failure `error` says why, in
// Polish, and an older file of the name stays as it was.
bool saveReport(const RenderedReport &report, const QString &path, QString *error = nullptr);

// Reads a report written by saveReport. The file may be damaged or made up by anyone: every count
// and length is checked against sane limits and against what is left in the file before anything
// is allocated, so a bad file gives a Polish message in `error` and never a crash or a huge
// allocation.
std::optional<RenderedReport> loadReport(const QString &path, QString *error = nullptr);

} // namespace vortan::reports
