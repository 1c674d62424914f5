#pragma once

#include "reports/managementreport.h"
#include "reports/reportjob.h"

#include <QHash>

#include <functional>
#include <optional>

namespace vortan::reports {

// "Zestawienie dłużników": every patient whose visits leave him owing money (the balances summed
// in fixed point are below zero), with the total of the debts.
class Debtors
{
public:
    struct Row
    {
        int patient = 0;
        QString surname;
        QString firstName;
        QString address;
        QString city;
        Money owed;
        Money paid;
        Money balance; // negative
    };
    // A debtor as the preview's list first reads him: his number and his balance.
    struct Balance
    {
        int patient = 0;
        Money balance;
    };

    // The one statement the rows are read with: each debtor with the sums owed and paid and his
    // balance (the CSV, and the printout made without the preview).
    static QString statement();
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, QString *error);

    // The preview reads in steps, so its first page shows in a fraction of the time a whole read
    // takes: first the debtors' numbers and balances in the list's order (only the visits whose
    // balance is not 0 are summed: the settled ones add nothing), then the names and addresses of
    // the first page, then those of the rest.
    static QString balanceStatement();
    static std::optional<QList<Balance>> balances(const QSqlDatabase &db, QString *error);
    // The names and addresses of these patients by number (sums left empty); a patient deleted
    // since the balances were read is missing.
    using PatientReader = std::function<std::optional<QHash<int, Row>>(const QList<int> &patients, QString *error)>;
    static std::optional<QHash<int, Row>> patients(const QSqlDatabase &db, const QList<int> &patients, QString *error);

    // Laid out a debtor at a time: the first page's names are read first, the rest's after it. A
    // debtor missing from the names read is left out, and out of the total.
    static ReportJob layOut(QList<Balance> balances, QSqlDatabase db, Practice practice, QDate printed);
    static ReportJob layOut(QList<Balance> balances, PatientReader read, Practice practice, QDate printed);
    static RenderedReport report(const QList<Row> &rows, const Practice &practice, const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
    // "Nazwisko Imię : adres, miasto"
    static QString nameAndAddress(const Row &row);
};

} // namespace vortan::reports
