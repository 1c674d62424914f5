#pragma once

#include "reports/managementreport.h"
#include "reports/reportjob.h"

#include <QTime>

#include <functional>
#include <optional>

namespace vortan::reports {

// "Zestawienie wizyt z dnia": the visits of a day or a period, each with the patient's particulars
// and the course of the visit, grouped by date and doctor with a line for the doctor's signature.
class DayVisits
{
public:
    struct Row
    {
        QDate date;
        QTime time;
        int lid = 0;
        QString doctorTitle;
        QString doctorName;
        QString doctorLicence; // LEKARZE.OPIS
        QString firstName;
        QString surname;
        QString pesel;
        QDate born;
        QString address;
        QString city;
        QString course; // PRZEBIEG
    };

    static inline const QString NoVisits = QStringLiteral("Brak wizyt z podanego dnia.");

    // The one statement the report reads its rows with (bound values: the criteria).
    static QString statement();
    static std::optional<QList<Row>> collect(const QSqlDatabase &db, const QDate &from, const QDate &to, QString *error);
    // Whether the period has any visit to print.
    static std::optional<bool> any(const QSqlDatabase &db, const QDate &from, const QDate &to, QString *error);

    // The rows of one day, or nothing when they cannot be read (`error` says why).
    using DayReader = std::function<std::optional<QList<Row>>(const QDate &day, QString *error)>;
    // Laid out a visit at a time and read a day at a time, each day in its own short read: the
    // first pages of a year of visits show while the rest is still being read.
    static ReportJob layOut(QSqlDatabase db, QDate from, QDate to, PracticeDetails practice, QDate printed);
    static ReportJob layOut(QDate from, QDate to, DayReader read, PracticeDetails practice, QDate printed);
    static RenderedReport report(const QDate &from, const QDate &to, const QList<Row> &rows,
                                 const PracticeDetails &practice, const QDate &printed);
    static CsvTable table(const QList<Row> &rows);
    // "Imię Nazwisko; PESEL: ... ; DATA URODZENIA: ...; ADRES: ..., ..."
    static QString patientLine(const Row &row);
};

} // namespace vortan::reports
