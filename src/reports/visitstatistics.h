#pragma once

#include "reports/managementreport.h"

#include <optional>

namespace vortan::reports {

// "Statystyka": the number of visits in a period, and of those by patients of one sex and of an
// age on the day of the visit, printed as a one-page statement.
class VisitStatistics
{
public:
    enum class Sex { Any, Women, Men };
    enum class AgeOperator { Greater, GreaterOrEqual, Less, LessOrEqual, Equal };
    struct Criteria
    {
        QDate from;
        QDate to;
        Sex sex = Sex::Any;
        bool byAge = false;
        AgeOperator op = AgeOperator::Greater;
        int years = 1;
    };
    struct Counts
    {
        int all = 0;
        int matching = 0;
    };

    // "tylko KOBIETY", "tylko MĘŻCZYŹNI"; empty for Any.
    static QString sexText(Sex sex);
    // ">", ">=", "<", "<=", "="
    static QString operatorText(AgeOperator op);
    // The one statement that counts (bound values: the sex when chosen, then the period). A visit
    // matches by age when it stands to the day the patient turns `years` as `op` says.
    static QString statement(const Criteria &criteria);
    static std::optional<Counts> count(const QSqlDatabase &db, const Criteria &criteria, QString *error);
    // The two text lines of the printout.
    static QStringList printLines(const Criteria &criteria, const Counts &counts);
    static RenderedReport report(const Criteria &criteria, const Counts &counts, const PracticeDetails &practice,
                                 const QDate &printed);
};

} // namespace vortan::reports
