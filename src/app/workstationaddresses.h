#pragma once

#include <QStringList>

namespace vortan::app {

// This computer's IPv4 addresses as dotted text, in the resolver's order for the host name.
// Registration and clearing use the last one, removal at shutdown the first (one address: the same).
// VORTAN_WORKSTATION_IP (one address, or several separated by commas) stands in for the resolver.
struct WorkstationAddresses
{
    QStringList all;

    static WorkstationAddresses detect();
    QString first() const { return all.isEmpty() ? QString() : all.first(); }
    QString last() const { return all.isEmpty() ? QString() : all.last(); }
};

} // namespace vortan::app
