#pragma once

#include "doctor.h"

#include <QList>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::schedule {

// Reads and writes LEKARZE. Failures come back with the database's message.
class DoctorRepository
{
public:
    explicit DoctorRepository(store::RecordStore *store);

    // In table order (by ID), as the list shows them.
    QList<Doctor> all(QString *error = nullptr) const;
    std::optional<Doctor> byLid(int lid) const;
    int count() const;

    // A new doctor's number: one more than any number in use by a doctor, an appointment or a
    // visit, so a new doctor never inherits a deleted one's appointments, visits or colours.
    int nextLid() const;

    // Inserts a new doctor (ID and LID given here) and returns him as stored.
    std::optional<Doctor> insert(Doctor doctor, QString *error);
    // Update by ID, only when the row is as it was read; another workstation's change is reported.
    // On success the doctor carries the new stamp.
    bool update(Doctor &doctor, QString *error);
    bool setPassword(Doctor &doctor, const QByteArray &scrambled, QString *error);
    bool remove(const Doctor &doctor, QString *error);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::schedule
