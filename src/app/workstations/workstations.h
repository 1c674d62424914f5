#pragma once

#include "workstationaddresses.h"

#include <QStringList>

#include <optional>

namespace vortan::store {
class DataStore;
}

namespace vortan::app {

// The register of running workstations, table `system`: one row per workstation address.
class Workstations
{
public:
    Workstations(store::DataStore *store, WorkstationAddresses addresses);

    // The address the database server sees this workstation's own connection come from (port
    // stripped); empty for an embedded database or when it cannot be read.
    static QString serverSeenAddress(store::DataStore *store);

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
