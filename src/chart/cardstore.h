#pragma once

#include "carddata.h"

#include <optional>

namespace vortan::store {
class TD;
}

namespace vortan::chart {

// Reads and writes what the patient card edits. A save is one transaction: the patient is written
// first (a new one under a fresh number), then his chart row pointing at him; on any failure
// nothing is kept and the caller keeps what was typed.
class CardStore
{
public:
    explicit CardStore(store::TD *store);

    // A new patient: UBEZPIECZONY "F", no date of birth, a fresh chart row not yet stored.
    CardData newCard() const;
    std::optional<CardData> load(int patientId, QString *error) const;

    enum class SaveResult { Saved, ChangedElsewhere, Failed };
    // On Saved the data carry the IDs given and the new stamp. *failedTable names the table whose
    // write failed ("PACJENCI" or "KARTY"), for the card's message.
    SaveResult save(CardData &data, QString *error, QString *failedTable = nullptr);

    // Surname and first name of a patient (the referrer's hint); nullopt when he is gone.
    std::optional<std::pair<QString, QString>> patientName(int patientId) const;

    // The notes window writes the notes alone, at once; nothing else of the card goes with them.
    bool writeNotes(int patientId, const QString &notes, QString *error);

private:
    store::TD *m_store;
};

} // namespace vortan::chart
