#pragma once

#include "reports/managementreport.h"

#include <optional>

namespace vortan::reports {

// "Obroty wybranego Pacjenta": the money of one patient's visits and of the patients he referred,
// one row per patient and visit date, with the sums at the end.
class PatientTurnover
{
public:
    struct Row
    {
        int patient = 0;
        QString name; // "Nazwisko Imię"
        QDate date;
        Money owed;
        Money paid;
        Money balance;
    };
    struct Result
    {
        QString patientName; // the chosen patient, "Nazwisko Imię"
        QList<Row> rows;
    };

    static inline const QString NoPatient = QStringLiteral("Nie wybrano Pacjenta.");
    static inline const QString Collecting = QStringLiteral("Zbieranie danych - proszę czekać...");

    // The patient's surname and first name; nullopt when there is no such patient.
    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement();
    static std::optional<QString> patientName(const QSqlDatabase &db, int patient, QString *error);
    // Refuses a patient that is not chosen (ID 0): that would match every patient without a referrer.
    static std::optional<Result> collect(const QSqlDatabase &db, int patient, const QDate &from, const QDate &to,
                                         QString *error);
    static RenderedReport report(const QDate &from, const QDate &to, const Result &result, const Practice &practice,
                                 const QDate &printed);
    static CsvTable table(const Result &result);
};

} // namespace vortan::reports
