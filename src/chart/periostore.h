#pragma once

#include "periorecord.h"

#include "store/recordstore.h"

namespace vortan::chart {

// Reads and writes PERIO. Adding and removing a tooth are written at once; the measured values
// go with the card's save, each row under the stamp it had when read.
class PerioStore
{
public:
    explicit PerioStore(store::RecordStore *store) : m_store(store) {}

    // The patient's rows of every doctor, in the order they were added.
    std::optional<QList<PerioRecord>> load(int patientId, QString *error) const;
    // The row of this patient, doctor and tooth, added when there is none; id is its ID.
    store::WriteResult addTooth(int patientId, int doctor, int tooth);
    store::WriteResult remove(int id);
    // The record's mobility and depths, only while the row is as it was read (record.stamp).
    // Joins the caller's transaction.
    store::WriteResult write(const PerioRecord &record);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::chart
