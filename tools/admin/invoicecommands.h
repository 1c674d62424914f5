#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

namespace vortan::admin {

// "invoice list --from D --to D --csv FILE": the invoices issued in the period, one line per
// invoice and VAT rate (number, issue and sale date, buyer, net, VAT, gross), for an accountant's
// import. Returns the exit code.
int invoiceListCommand(const QString &database, const QString &from, const QString &to, const QString &csvFile,
                       QTextStream &out, QTextStream &err);

// The CSV text of the invoices issued from `from` to `to`; empty with *error on failure.
QString invoiceListCsv(const QSqlDatabase &db, const QDate &from, const QDate &to, int *rows, QString *error);

struct InvoiceSeedResult
{
    int invoices = 0;
    QString error;
};
// Demonstration invoices: every second patient with cost lines not yet invoiced gets one detailed
// invoice of them, dated at the patient's latest visit.
InvoiceSeedResult seedInvoices(const QSqlDatabase &db);

} // namespace vortan::admin
