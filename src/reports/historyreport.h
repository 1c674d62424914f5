#pragma once

#include "reports/pagecommands.h"
#include "reports/reportbuilder.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QVariantMap>

namespace vortan::reports {

// One entry of a patient's history: a visit with its course text.
struct HistoryEntry
{
    int id = 0;
    QDate date;
    QTime hour;
    int number = 0;   // LP
    QString course;   // PRZEBIEG
    QString status;   // "N" new, "S" printed
    QVariant stamp;   // STAMP as read
    QString writer;   // PSTAMP

    bool isNew() const { return status == QLatin1String("N"); }
};

// What the history printout shows, taken once.
struct HistorySheet
{
    // PACJENCI: ID, NAZWISKO, IMIE, URODZONY, PESEL, ADRES, KOD, MIASTO, ZAWOD, TELEFON1,
    // TELEFON2, UBEZPIECZONY.
    QVariantMap patient;
    QList<HistoryEntry> entries;
    Practice practice;
};

enum class HistoryPrintMode { Whole, NewOnly };

// The name the history's titles use: surname and first name, or the first name alone.
QString historyPatientName(const QVariantMap &patient);
// "Historia Pacjenta: <name> (całość) - VORTAN DEMO" or "... (tylko nowe) - VORTAN DEMO".
QString historyReportTitle(const QVariantMap &patient, HistoryPrintMode mode);

// The history card. Every entry takes the same room whatever its text, and in new-only mode
// everything but the new entries is left blank in its place: the new entries land exactly where
// a whole printout of the same entries puts them, on the lines below the ones already printed on
// the patient's card.
RenderedReport historyReport(const HistorySheet &sheet, HistoryPrintMode mode, const QDate &printed);

} // namespace vortan::reports
