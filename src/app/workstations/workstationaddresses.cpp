#include "workstationaddresses.h"

#include <QNetworkInterface>

namespace vortan::app {

QString ipv4Of(const QString &remoteAddress)
{
    QString text = remoteAddress.trimmed();
    // Firebird appends the port after a slash; some forms use host:port.
    text = text.section(QLatin1Char('/'), 0, 0);
    if (text.count(QLatin1Char(':')) == 1 && text.contains(QLatin1Char('.')))
        text = text.section(QLatin1Char(':'), 0, 0);
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(text))
        return QString();
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok); // IPv4 itself or IPv4-mapped IPv6
    return ok ? QHostAddress(v4).toString() : QString();
}

QString workstationAddress(const QString &serverSees, const QList<NetworkInterfaceView> &interfaces)
{
    const QString seen = ipv4Of(serverSees);
    if (!seen.isEmpty() && !QHostAddress(seen).isLoopback())
        return seen;
    for (const NetworkInterfaceView &interface : interfaces) {
        if (!interface.up || interface.loopback)
            continue;
        for (const QHostAddress &address : interface.addresses)
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

WorkstationAddresses WorkstationAddresses::detect(const QString &serverSees)
{
    WorkstationAddresses addresses;
    const QString given = qEnvironmentVariable("VORTAN_WORKSTATION_IP");
    if (!given.trimmed().isEmpty()) {
        for (const QString &part : given.split(QLatin1Char(','), Qt::SkipEmptyParts))
            addresses.all << part.trimmed();
        return addresses;
    }
    QList<NetworkInterfaceView> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceView view;
        view.up = interface.flags().testFlag(QNetworkInterface::IsUp);
        view.loopback = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            view.addresses << entry.ip();
        interfaces << view;
    }
    addresses.all << workstationAddress(serverSees, interfaces);
    return addresses;
}

} // namespace vortan::app
