#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace vortan::app {

// Listens for refresh messages of other workstations, one message per connection, on the window
// thread without ever blocking it. Whatever reaches the port cannot shut real messages out: a real
// message is short and arrives at once, so a connection gets a short time to start it and a longer
// one to finish it, buffers are bounded, and when every place is taken the oldest connection still
// owing its message makes room for the new one.
class RefreshListener : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 69;

    struct Limits
    {
        int headerMs = 300;    // until the sender length has arrived
        int messageMs = 2000;  // until the whole message has arrived and the reply is away
        int maxConnections = 32;
    };

    explicit RefreshListener(QObject *parent = nullptr);
    explicit RefreshListener(Limits limits, QObject *parent = nullptr);
    ~RefreshListener() override;

    // Port from VORTAN_REFRESH_PORT (0: any free port), else 69.
    static quint16 configuredPort();

    // Starts listening; on failure writes one log line and returns false (the program goes on).
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    Limits limits() const { return m_limits; }
    int openConnections() const { return m_open; }

signals:
    // A complete message naming a plain dataset-name prefix.
    void messageReceived(const QString &prefix);

private:
    void accept();
    void serve(QTcpSocket *socket);
    void makeRoom();

    Limits m_limits;
    QTcpServer *m_server;
    int m_open = 0;
    QList<QPointer<QTcpSocket>> m_owing; // connections still owing their message, oldest first
};

} // namespace vortan::app
