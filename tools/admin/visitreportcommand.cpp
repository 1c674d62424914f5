#include "visitreportcommand.h"

#include "toolstore.h"

#include "visits/visitreport.h"
#include "visits/visitsheet.h"

#include <QDateTime>

namespace vortan::admin {

int visitReportCommand(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> visit = options.id(QStringLiteral("--visit"), &problem);
    if (!visit) {
        err << problem << "\n";
        return 2;
    }
    const ToolConnection connection(QStringLiteral("vortan-admin-visit"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    QString error;
    const std::optional<visits::VisitSheet> sheet = visits::VisitSheet::read(connection.database(), *visit, &error);
    if (!sheet) {
        err << error << "\n";
        return 1;
    }
    return writeReportPdf(reports::visitReport(*sheet, QDateTime::currentDateTime()), options.value(QStringLiteral("--pdf")),
                          out, err);
}

} // namespace vortan::admin
