#include "historyreportcommand.h"

#include "toolstore.h"

#include "reports/historyreport.h"
#include "visits/patienthistory.h"

namespace vortan::admin {

int historyReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> patient = options.id(QStringLiteral("--patient"), &problem);
    if (!patient) {
        err << problem << "\n";
        return 2;
    }
    const reports::HistoryPrintMode mode = options.has(QStringLiteral("--new")) ? reports::HistoryPrintMode::NewOnly
                                                                               : reports::HistoryPrintMode::Whole;
    ToolConnection connection(QStringLiteral("vortan-admin-history"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    ToolStore store(connection.database());
    QString error;
    const std::optional<reports::HistorySheet> sheet = visits::PatientHistory(&store).read(*patient, &error);
    if (!sheet) {
        err << error << "\n";
        return 1;
    }
    return writeReportPdf(reports::historyReport(*sheet, mode, QDate::currentDate()), options.value(QStringLiteral("--pdf")),
                          out, err);
}

} // namespace vortan::admin
