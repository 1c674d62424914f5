#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace vortan::app {

// One network interface as the address rule needs to see it.
struct NetworkInterfaceView
{
    bool up = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The address other workstations reach this one at, and its row in `system`: for a server database
// the address the server sees this workstation's connection come from; when that is missing or a
// loopback address (the workstation on the server machine itself), the first IPv4 address, not a
// loopback one, of an interface that is up. Nothing found: 127.0.0.1.
QString workstationAddress(const QString &serverSees, const QList<NetworkInterfaceView> &interfaces);

// The IPv4 address in what the server reports for a connection ("192.168.1.5/50312", an
// IPv4-mapped IPv6 address, ...); empty when there is none.
QString ipv4Of(const QString &remoteAddress);

// This workstation's addresses as dotted text. Registration and clearing use the last one, removal
// at shutdown the first (one address: the same). VORTAN_WORKSTATION_IP (one address, or several
// separated by commas) stands in for the rule; tests run several workstations on one machine.
struct WorkstationAddresses
{
    QStringList all;

    // serverSees: the connection's remote address as the database server reports it (empty for an
    // embedded database). Reads the interfaces of this machine; never looks a name up.
    static WorkstationAddresses detect(const QString &serverSees = QString());
    QString first() const { return all.isEmpty() ? QString() : all.first(); }
    QString last() const { return all.isEmpty() ? QString() : all.last(); }
};

} // namespace vortan::app
