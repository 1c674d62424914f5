#pragma once

#include "reports/pagecommands.h"

#include "billing/invoiceprintout.h"

#include <QDate>
#include <QList>

namespace vortan::reports {

// How the marks "oryginał" / "kopia" look on one rendering.
enum class InvoicePass {
    Original, // "oryginał" bold italic, "kopia" struck out in silver
    Copy,     // the other way round
    Neutral,  // both as the layout has them (bold italic), nothing struck out
    Preview,  // both in plain italic
};

struct InvoiceReportOptions
{
    InvoicePass pass = InvoicePass::Preview;
    bool duplicate = false; // "DUPLIKAT" printed
};

// The printed invoice: seller, logo, title and marks, buyer, dates and number, one row per line,
// "Razem", "W tym" per rate, "Do zapłaty:", the amount in words, the cash stamp, signatures and the
// practice's own text; "Wydruk z dnia", PROGINFO and the page number on every page.
RenderedReport invoiceReport(const billing::InvoicePrintout &printout, const InvoiceReportOptions &options,
                             const QDate &printed);

// What goes to the printer for one "Drukuj": the original and then the copy (or two neutral
// passes), one job, each pass numbering its own pages.
RenderedReport invoicePrintJob(const billing::InvoicePrintout &printout, bool neutralMarks, bool duplicate,
                               const QDate &printed);

// The passes as the admin tool names them: "original", "copy", "both"; empty: the preview's pages.
std::optional<QList<InvoicePass>> invoicePassesNamed(const QString &name);

} // namespace vortan::reports
