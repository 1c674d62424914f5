#pragma once

#include <QString>
#include <QTextStream>

namespace vortan::admin {

// vortan-admin report chart --patient ID --png FILE: the patient's chart panel as the card shows
// it, drawn without a window (for support, and as the chart printout's picture).
int chartReportCommand(const QString &databaseString, int patientId, const QString &pngFile, QTextStream &out,
                       QTextStream &err);

} // namespace vortan::admin
