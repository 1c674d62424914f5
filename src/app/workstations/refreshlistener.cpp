/*
 * Accepts refresh connections on a QTcpServer and gives each socket a parser, two deadlines and a
 * place in m_owing; makeRoom evicts the oldest owing socket when the limit is reached, and each
 * socket deletes itself once unconnected, which is what lowers m_open.
 */
#include "refreshlistener.h"

#include "refreshmessage.h"

#include "core/applog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace vortan::app {

RefreshListener::RefreshListener(QObject *parent) : RefreshListener(Limits{}, parent)
{
}

RefreshListener::RefreshListener(Limits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_server(new QTcpServer(this))
{
    // Clamped to at least one so makeRoom always leaves a place for the incoming socket.
    m_limits.maxConnections = qMax(1, m_limits.maxConnections);
    m_server->setMaxPendingConnections(m_limits.maxConnections);
    connect(m_server, &QTcpServer::newConnection, this, &RefreshListener::accept);
}

RefreshListener::~RefreshListener() = default;

quint16 RefreshListener::configuredPort()
{
    // Tests give each workstation a port of its own; 0 takes any free one.
    bool ok = false;
    const uint port = qEnvironmentVariable("VORTAN_REFRESH_PORT").toUInt(&ok);
    // An unset or non-numeric variable, or a value above 65535, falls back to DefaultPort.
    return ok && port < 65536 ? quint16(port) : DefaultPort;
}

bool RefreshListener::listen(const QHostAddress &address, quint16 port)
{
    if (m_server->listen(address, port))
        return true;
    AppLog::write(QStringLiteral("Brak nasłuchu odświeżania na porcie %1: %2").arg(port).arg(m_server->errorString()));
    return false;
}

quint16 RefreshListener::port() const
{
    return m_server->serverPort();
}

void RefreshListener::accept()
{
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        makeRoom();
        serve(socket);
    }
}

void RefreshListener::makeRoom()
{
    // Sockets already destroyed have nulled their QPointer and no longer take a place.
    m_owing.removeAll(nullptr);
    while (m_owing.size() >= m_limits.maxConnections) {
        QPointer<QTcpSocket> oldest = m_owing.takeFirst();
        if (oldest)
            oldest->abort();
    }
}

void RefreshListener::serve(QTcpSocket *socket)
{
    ++m_open;
    m_owing << socket;
    // Bounds how much data a slow or flooding peer can leave buffered in the socket.
    socket->setReadBufferSize(4 * 1024);
    // Shared so the readyRead lambda keeps the parser alive as long as the connection.
    auto parser = std::make_shared<RefreshMessageParser>();
    auto *headerDeadline = new QTimer(socket);
    headerDeadline->setSingleShot(true);
    connect(headerDeadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    headerDeadline->start(m_limits.headerMs);
    auto *messageDeadline = new QTimer(socket);
    messageDeadline->setSingleShot(true);
    connect(messageDeadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    // The message deadline is never stopped, so even after the reply the connection is aborted at
    // messageMs at the latest.
    messageDeadline->start(m_limits.messageMs);

    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, parser, headerDeadline] {
        if (parser->state() != RefreshMessageParser::State::NeedMore) {
            socket->readAll(); // one message per connection: drain and ignore the rest
            return;
        }
        // Reads in 1 KiB pieces and stops as soon as the parser has a verdict, leaving later bytes
        // for the drain branch above.
        while (socket->bytesAvailable() > 0 && parser->state() == RefreshMessageParser::State::NeedMore)
            parser->feed(socket->read(1024));
        if (parser->hasHeader())
            headerDeadline->stop();
        switch (parser->state()) {
        case RefreshMessageParser::State::NeedMore:
            return;
        case RefreshMessageParser::State::Invalid:
            socket->abort();
            return;
        case RefreshMessageParser::State::Complete:
            // Taken off the owing list first, so eviction never cuts a connection that is only
            // sending its reply.
            m_owing.removeAll(socket);
            socket->write(RefreshMessage::Reply);
            socket->disconnectFromHost();
            // The reply goes out even when the prefix is rejected; only the signal is withheld.
            if (RefreshMessage::isPlainPrefix(parser->message()))
                emit messageReceived(parser->message());
            return;
        }
    });
    // However the connection ends (closed, aborted, timed out), the socket goes and its place frees.
    connect(socket, &QTcpSocket::stateChanged, socket, [socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    });
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    });
}

} // namespace vortan::app
