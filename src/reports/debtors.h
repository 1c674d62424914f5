#pragma once

#include "reports/managementreport.h"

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

    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement();
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, QString *error);
    static RenderedReport report(const QList<Row> &rows, const Practice &practice, const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
    // "Nazwisko Imię : adres, miasto"
    static QString nameAndAddress(const Row &row);
};

} // namespace vortan::reports
