#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace vortan::visits {

// One visit (WIZYTY) as the visit window edits it. Amounts are empty when the column is null.
struct Visit
{
    int id = 0;
    int number = 0; // LP, the visit's number within the patient; 0 when empty
    int patient = 0;
    int doctor = 0; // LEKARZE.LID
    QString patientInfo;
    QDate date;
    QTime time;
    QString description; // PRZEBIEG
    std::optional<Money> owed;    // WINIEN
    std::optional<Money> paid;    // WPLATA
    std::optional<Money> balance; // SALDO
    QString invoiced = QStringLiteral("F"); // FAKTUROWANA
    QString status = QStringLiteral("N");
    QVariant stamp; // as read, for the next update
};

// One row of the visit list.
struct VisitListRow
{
    int id = 0;
    int number = 0;
    QDate date;
    QTime time;
    int patient = 0;
    int doctor = 0;
    QString patientInfo;
};

// One cost line (KOSZTY).
struct CostLine
{
    int id = 0; // 0 for a line not stored yet
    int visit = 0;
    int patient = 0;
    int number = 0; // LP within the visit
    QString code;   // KOD, the price-catalogue code
    QString description; // OPIS
    std::optional<Money> owed;    // WINIEN, VAT included
    std::optional<Money> paid;    // WPLATA, never entered by the window
    std::optional<Money> balance; // SALDO = owed - paid (the line's own sign, opposite to the visit's)
    QString vat;
    QString remarks; // UWAGI
    bool invoiced = false; // TMP 'V'
    QString status = QStringLiteral("N");
    QVariant stamp;
};

} // namespace vortan::visits
