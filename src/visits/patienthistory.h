#pragma once

#include "reports/historyreport.h"
#include "store/recordstore.h"

#include <optional>

namespace vortan::visits {

// A patient's history: his visits with their course texts, each new ('N') until it is printed on
// his history card, then old ('S').
class PatientHistory
{
public:
    enum class View { All, NewOnly, OldOnly };

    explicit PatientHistory(store::RecordStore *store);

    // The patient's row, his entries by date, hour and number, and the practice, in one read.
    // nullopt with the reason when they cannot be read or there is no such patient (a visit left
    // without one): a history is never shown under another patient's name.
    std::optional<reports::HistorySheet> read(int patientId, QString *error) const;

    static QList<reports::HistoryEntry> filtered(const QList<reports::HistoryEntry> &entries, View view);
    // "Dodrukuj Nowe" makes sense once something is already on the card.
    static bool canPrintNew(const QList<reports::HistoryEntry> &entries);
    // 'N' becomes 'S', 'S' becomes 'N', anything else 'N'.
    static QString toggledStatus(const QString &status);
    // "Historia Pacjenta: <surname> <first name> - VORTAN DEMO", "*** brak danych ***" for no name.
    static QString windowTitle(const QVariantMap &patient);

    // Writes the entry's toggled status under its stamp.
    store::WriteResult toggleStatus(const reports::HistoryEntry &entry);
    // Marks the new ones of these entries printed ('S'), each under the stamp it was read with,
    // all in one transaction: either every one is marked or none is (with the reason).
    store::WriteResult markPrinted(const QList<reports::HistoryEntry> &entries);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
