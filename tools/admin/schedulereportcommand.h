#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace vortan::admin {

// "report schedule": the paper schedule of one doctor for 1, 2 or 4 weeks, written to a PDF file
// without any window. The doctor is the given number or the first one of the practice; the date
// picks its week.
struct ScheduleReportRequest
{
    QString database;
    int weeks = 1;
    std::optional<int> doctor;
    QDate date = QDate::currentDate();
    QString pdf;
};

// Returns the process exit status; messages go to *message (Polish).
int writeScheduleReport(const ScheduleReportRequest &request, QString *message);

// "2026-12-08" or "08.12.2026".
QDate parseCommandDate(const QString &text);

} // namespace vortan::admin
