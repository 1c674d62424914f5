#pragma once

#include "reports/managementreport.h"
#include "reports/reportjob.h"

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
        Money owed;    // read with Sums::All only
        Money paid;    // read with Sums::All only
        Money balance; // negative
    };

    // The printout shows the balances alone, which read in a fraction of the time: only the visits
    // that leave something owing or overpaid count. The CSV also has the sums owed and paid, which
    // take every visit.
    enum class Sums { Balance, All };

    // The one statement the report reads its rows with.
    static QString statement(Sums sums);
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, Sums sums, QString *error);
    // Laid out a row at a time, for the preview.
    static ReportJob layOut(QList<Row> rows, Practice practice, QDate printed);
    static RenderedReport report(const QList<Row> &rows, const Practice &practice, const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
    // "Nazwisko Imię : adres, miasto"
    static QString nameAndAddress(const Row &row);
};

} // namespace vortan::reports
