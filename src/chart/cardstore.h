#pragma once

#include "carddata.h"

#include "store/recordstore.h"

#include <functional>
#include <optional>

namespace vortan::chart {

// Reads and writes what the patient card edits. A save is one transaction: the patient is written
// first (a new one under a fresh number), then his chart row pointing at him; on any failure
// nothing is kept and the caller keeps what was typed. Both rows are updated only while they carry
// the stamps they had when read: another workstation's change is never overwritten.
class CardStore
{
public:
    explicit CardStore(store::RecordStore *store);

    // A new patient: UBEZPIECZONY "F", no date of birth, a fresh chart row not yet stored.
    CardData newCard() const;
    std::optional<CardData> load(int patientId, QString *error) const;

    enum class SaveResult { Saved, ChangedElsewhere, Failed };
    // On Saved the data carry the IDs given and the new stamp. *failedTable names the table whose
    // write failed ("PACJENCI" or "KARTY"), for the card's message.
    // beforeCommit runs inside the transaction once the patient has his ID (the photograph's file
    // is written there); false from it rolls everything back, with its message.
    using BeforeCommit = std::function<bool(int patientId, QString *error)>;
    SaveResult save(CardData &data, QString *error, QString *failedTable = nullptr, const BeforeCommit &beforeCommit = {});

    // Surname and first name of a patient (the referrer's hint); nullopt when he is gone.
    std::optional<std::pair<QString, QString>> patientName(int patientId) const;

    // The notes window writes the notes alone, at once, under the patient's stamp; nothing else of
    // the card goes with them. When written, the data carry the notes and the new stamp.
    store::WriteResult writeNotes(CardData &data, const QString &notes);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::chart
