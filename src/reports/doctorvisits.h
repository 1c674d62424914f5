#pragma once

#include "reports/managementreport.h"
#include "reports/reportjob.h"

#include <optional>

namespace vortan::reports {

// "Zestawienie wizyt Lekarza": the visits of today or of a period with their money, grouped by
// doctor with each doctor's sums. The period report is for doctors of level 1 and 2 who give
// their password.
class DoctorVisits
{
public:
    struct Criteria
    {
        bool period = false; // false: today's visits, from == to == today
        QDate from;
        QDate to;
    };
    struct Row
    {
        int lid = 0;
        QString doctor; // title and name
        QDate date;
        QString patient; // PACJENTINFO
        Money owed;
        Money paid;
        Money balance;
    };

    static inline const QString AccessDenied = QStringLiteral("Brak uprawnień lub niepoprawne hasło.");

    // The current doctor's own record decides: level 1 or 2 as stored now, and the typed password
    // scrambled equals the stored bytes.
    static bool mayPrintPeriod(store::RecordStore *store, int currentLid, const QString &typedPassword);

    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement();
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, const Criteria &criteria, QString *error);
    // Laid out a row at a time, for the preview (a year runs to thousands of pages).
    static ReportJob layOut(Criteria criteria, QList<Row> rows, Practice practice, QDate printed);
    static RenderedReport report(const Criteria &criteria, const QList<Row> &rows, const Practice &practice,
                                 const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
};

} // namespace vortan::reports
