#include "invoicereportcommand.h"

#include "toolstore.h"

#include "billing/invoiceprintout.h"
#include "billing/invoicereport.h"

namespace vortan::admin {

int invoiceReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> invoice = options.id(QStringLiteral("--invoice"), &problem);
    if (!invoice) {
        err << problem << "\n";
        return 2;
    }
    const std::optional<QList<reports::InvoicePass>> passes =
        reports::invoicePassesNamed(options.value(QStringLiteral("--copy")));
    if (!passes) {
        err << "Niepoprawna wartość opcji --copy: " << options.value(QStringLiteral("--copy"))
            << " (original, copy albo both)\n";
        return 2;
    }
    ToolConnection connection(QStringLiteral("vortan-admin-invoice"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    ToolStore store(connection.database());
    QString error;
    const std::optional<billing::InvoicePrintout> printout = billing::InvoicePrintout::read(&store, *invoice, &error);
    if (!printout) {
        err << error << "\n";
        return 1;
    }
    reports::RenderedReport job;
    for (reports::InvoicePass pass : *passes) {
        const reports::RenderedReport one =
            reports::invoiceReport(*printout, {pass, printout->wasPrinted()}, QDate::currentDate());
        job.title = one.title;
        job.orientation = one.orientation;
        job.pages += one.pages;
    }
    return writeReportPdf(job, options.value(QStringLiteral("--pdf")), out, err);
}

} // namespace vortan::admin
