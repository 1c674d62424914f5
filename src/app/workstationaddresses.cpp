/*
 * Builds the workstation's address list, from the environment variable when it holds anything but
 * blanks, otherwise from the resolver's IPv4 addresses for the local host name.
 */
#include "workstationaddresses.h"

#include <QHostAddress>
#include <QHostInfo>

namespace vortan::app {

WorkstationAddresses WorkstationAddresses::detect()
{
    WorkstationAddresses addresses;
    const QString given = qEnvironmentVariable("VORTAN_WORKSTATION_IP");
    if (!given.trimmed().isEmpty()) {
        // Only parts with nothing between the commas are dropped; each kept part is trimmed.
        for (const QString &part : given.split(QLatin1Char(','), Qt::SkipEmptyParts))
            addresses.all << part.trimmed();
        return addresses;
    }
    const QHostInfo host = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &address : host.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.all << address.toString();
    // With no IPv4 address found, loopback keeps first() and last() non-empty.
    if (addresses.all.isEmpty())
        addresses.all << QStringLiteral("127.0.0.1");
    return addresses;
}

} // namespace vortan::app
