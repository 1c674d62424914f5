/*
 * Sends each refresh message on a fresh socket that writes the encoded bytes once connected and
 * waits for the fixed reply; the deadline, the reply and any socket error all end in finish, which
 * reports the result and disposes of the socket.
 */
#include "refreshsender.h"

#include "refreshmessage.h"

#include "core/applog.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace vortan::app {

RefreshSender::RefreshSender(const QString &senderName, quint16 port, QObject *parent)
    : QObject(parent), m_senderName(senderName), m_port(port)
{
}

void RefreshSender::announce(const QString &prefix, const QStringList &addresses)
{
    const QByteArray message = RefreshMessage::encode(m_senderName, prefix);
    for (const QString &address : addresses)
        sendTo(address, message);
}

void RefreshSender::sendTo(const QString &address, const QByteArray &message)
{
    const QHostAddress host(address);
    // Text that does not parse as an address is skipped with no signal and no log line.
    if (host.isNull())
        return;
    auto *socket = new QTcpSocket(this);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    auto answered = std::make_shared<QByteArray>();

    const auto finish = [this, socket, address, answered](bool ok) {
        // Deadline, reply and error can each arrive; the property lets only the first settle the
        // outcome.
        if (socket->property("finished").toBool())
            return;
        socket->setProperty("finished", true);
        if (ok) {
            // A success clears the address, so its next failure is logged again.
            m_logged.remove(address);
            emit delivered(address);
        } else {
            if (!m_logged.contains(address)) {
                m_logged.insert(address);
                AppLog::write(QStringLiteral("Stanowisko ") + address + QStringLiteral(" nie odpowiada"));
            }
            emit failed(address);
        }
        socket->abort();
        socket->deleteLater();
    };

    connect(deadline, &QTimer::timeout, socket, [finish] { finish(false); });
    connect(socket, &QTcpSocket::connected, socket, [socket, message] { socket->write(message); });
    connect(socket, &QTcpSocket::readyRead, socket, [socket, answered, finish] {
        // Reads at most the bytes still missing from the reply, so anything the peer sends after
        // it is left unread.
        answered->append(socket->read(RefreshMessage::Reply.size() - answered->size()));
        if (answered->size() >= RefreshMessage::Reply.size())
            finish(*answered == RefreshMessage::Reply);
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, [finish, answered](QAbstractSocket::SocketError) {
        // An error, such as the peer closing, still counts as delivery once the whole reply has
        // been read.
        finish(*answered == RefreshMessage::Reply);
    });
    deadline->start(TimeoutMs);
    socket->connectToHost(host, m_port);
}

} // namespace vortan::app
