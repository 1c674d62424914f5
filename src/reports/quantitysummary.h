#pragma once

#include "reports/managementreport.h"

#include <optional>

namespace vortan::reports {

// "Zestawienie ilościowe": how many times each diagnosis, treatment or material was recorded in
// the visits of a period.
class QuantitySummary
{
public:
    enum class Kind { Diagnoses, Treatments, Materials };
    struct Criteria
    {
        Kind kind = Kind::Diagnoses;
        QDate from;
        QDate to;
    };
    struct Row
    {
        QString description;
        int count = 0;
    };

    // "Rozpoznań", "Leczeń", "Materiałów"
    static QString kindText(Kind kind);
    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement(Kind kind);
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, const Criteria &criteria, QString *error);
    static RenderedReport report(const Criteria &criteria, const QList<Row> &rows, const Practice &practice,
                                 const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
};

} // namespace vortan::reports
