#pragma once

#include <QHash>
#include <QObject>

namespace vortan::store {
class Dataset;
class DataStore;
} // namespace vortan::store

namespace vortan::patients {

// Gives the shared patient lists (PacjenciQ of the register page, Pacjenci2Q of the appointment
// book's picker) the whole register as their statement, where they have none yet. Done before the
// store opens, so that it opens the register's list at start-up.
void setUpSharedPatientLists(store::DataStore *store);

// Where each patient stands in a shared patient list. The list is read whole, so his row is
// looked up by ID instead of searched: the index is built from the rows in memory at the first
// look-up after the list was read, and thrown away whenever its rows change.
class PatientRows : public QObject
{
    Q_OBJECT
public:
    // The index kept with the list (made at the first call).
    static PatientRows *of(store::Dataset *list);

    // The row of the patient, -1 when the list does not hold him.
    int rowOf(int id);

private:
    explicit PatientRows(store::Dataset *list);

    store::Dataset *m_list;
    QHash<int, int> m_rows;
    bool m_built = false;
};

} // namespace vortan::patients
