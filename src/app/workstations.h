#pragma once

#include "workstationaddresses.h"

#include <QStringList>

namespace vortan::store {
class DataStore;
}

namespace vortan::app {

// The register of running workstations, table `system`: one row per workstation address.
class Workstations
{
public:
    Workstations(store::DataStore *store, WorkstationAddresses addresses);

    const WorkstationAddresses &addresses() const { return m_addresses; }

    // Adds this workstation's (last) address unless a row has it already; failures are ignored,
    // start-up goes on whatever the table holds. The first address is removed again when the
    // store closes.
    void registerThis();
    // Every other address in the table, in order; nullopt when the table cannot be read.
    std::optional<QStringList> others() const;
    // "Wyczyść innych użytkowników": removes every row but this workstation's.
    bool clearOthers();

private:
    store::DataStore *m_store;
    WorkstationAddresses m_addresses;
};

} // namespace vortan::app
