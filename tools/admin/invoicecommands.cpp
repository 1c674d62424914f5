#include "invoicecommands.h"

#include "databasetarget.h"
#include "schedulereportcommand.h"
#include "toolstore.h"

#include "reports/csvfile.h"

#include "billing/invoicefromvisits.h"
#include "billing/invoicerepository.h"
#include "store/connection.h"
#include "store/datastore.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>

namespace vortan::admin {


QString invoiceListCsv(const QSqlDatabase &db, const QDate &from, const QDate &to, int *rows, QString *error)
{
    ToolStore store(db);
    billing::InvoiceRepository invoices(&store);
    billing::InvoiceFilter filter;
    filter.issuedFrom = from;
    filter.issuedTo = to;
    QString readError;
    const QList<billing::InvoiceListRow> list = invoices.list(filter, &readError);
    const QHash<int, billing::Lines::Totals> rates =
        readError.isEmpty() ? invoices.rateTotals(filter, &readError) : QHash<int, billing::Lines::Totals>();
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return QString();
    }
    QString csv = QStringLiteral("Numer;Data wystawienia;Data sprzedaży;Nabywca;Stawka VAT;Netto;VAT;Brutto\r\n");
    int written = 0;
    for (const billing::InvoiceListRow &row : list) {
        const QString head = reports::csvField(row.number) + u';' + row.issueDate.toString(QStringLiteral("dd.MM.yyyy")) + u';'
                             + row.saleDate.toString(QStringLiteral("dd.MM.yyyy")) + u';'
                             + reports::csvField(QString(row.surname + u' ' + row.firstName).trimmed()) + u';';
        const QList<billing::Lines::RateTotal> byRate = rates.value(row.id).byRate;
        if (byRate.isEmpty())
            csv += head + QStringLiteral(";0,00;0,00;0,00\r\n");
        for (const billing::Lines::RateTotal &rate : byRate)
            csv += head + reports::csvField(rate.rate) + u';' + reports::csvAmount(rate.net) + u';' + reports::csvAmount(rate.vat) + u';'
                   + reports::csvAmount(rate.gross) + QStringLiteral("\r\n");
        ++written;
    }
    if (rows)
        *rows = written;
    return csv;
}

int invoiceListCommand(const QString &database, const QString &from, const QString &to, const QString &csvFile,
                       QTextStream &out, QTextStream &err)
{
    const QDate first = parseCommandDate(from);
    const QDate last = parseCommandDate(to);
    if (!first.isValid() || !last.isValid() || last < first) {
        err << "Niepoprawny okres: " << from << " - " << to << " (RRRR-MM-DD)\n";
        return 2;
    }
    QString error;
    QString csv;
    int rows = 0;
    {
        const ToolConnection connection(QStringLiteral("vortan-admin"), database);
        if (!connection.isOpen()) {
            err << connection.failure() << "\n";
            return 2;
        }
        csv = invoiceListCsv(connection.database(), first, last, &rows, &error);
    }
    if (!error.isEmpty()) {
        err << "Nie można odczytać faktur: " << error << "\n";
        return 1;
    }
    if (!reports::writeCsvText(csvFile, csv, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Zapisano faktur: " << rows << " do pliku " << csvFile << "\n";
    return 0;
}

InvoiceSeedResult seedInvoices(const QSqlDatabase &db)
{
    InvoiceSeedResult result;
    ToolStore store(db);
    QList<QPair<int, QDate>> patients;
    {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select k.PACJENT, max(w.DATA) from KOSZTY k join WIZYTY w on w.ID = k.WIZYTA "
                                       "where k.TMP is null or k.TMP <> 'V' group by k.PACJENT order by k.PACJENT"))) {
            result.error = query.lastError().text();
            return result;
        }
        for (int i = 0; query.next(); ++i)
            if (i % 2 == 0 && query.value(0).toInt() > 0)
                patients << qMakePair(query.value(0).toInt(), query.value(1).toDate());
    }
    QString place;
    bool vatPayer = false;
    {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select OWNERMIASTO, OWNERVATPAYER from Cfg where ID = 1")) && query.next()) {
            place = query.value(0).toString();
            vatPayer = query.value(1).toString() == QLatin1String("T");
        }
    }
    billing::InvoiceFromVisits make(&store);
    for (const auto &[patient, date] : std::as_const(patients)) {
        billing::FromVisitsSettings settings;
        settings.form = QStringLiteral("W");
        settings.preferredVat = QStringLiteral("zw");
        settings.place = place;
        settings.vatPayer = vatPayer;
        const auto made = make.make(patient, settings, date.isValid() ? date : QDate::currentDate());
        if (made.outcome != billing::InvoiceFromVisits::Outcome::Created) {
            result.error = made.error;
            return result;
        }
        ++result.invoices;
    }
    return result;
}

} // namespace vortan::admin
