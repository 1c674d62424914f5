#pragma once

#include "reports/managementreport.h"
#include "reports/reportjob.h"

#include <optional>

namespace vortan::reports {

// "Pacjenci z polecenia": the patients who came on another patient's recommendation, grouped by
// the recommending patient.
class Referrals
{
public:
    struct Person
    {
        int id = 0;
        QString surname;
        QString firstName;
        QString address;
        QString city;
    };
    struct Row
    {
        Person referrer; // the recommending patient (EXTID)
        Person patient;  // the patient he recommended
    };

    // Referrers by name, the patients of each by name; a patient naming himself, or a referrer
    // that no longer exists, is left out.
    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement();
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, QString *error);
    // Laid out a patient at a time, for the preview.
    static ReportJob layOut(QList<Row> rows, Practice practice, QDate printed);
    static RenderedReport report(const QList<Row> &rows, const Practice &practice, const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
    // "Nazwisko Imię : adres, miasto"
    static QString describe(const Person &person);
};

} // namespace vortan::reports
