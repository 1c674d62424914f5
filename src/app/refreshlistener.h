#pragma once

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace vortan::app {

// Listens for refresh messages of other workstations, one message per connection, on the window
// thread without ever blocking it. Hardened against whatever reaches the port: a bounded number of
// connections at once, bounded buffers, and a connection that does not finish its message in time
// is dropped.
class RefreshListener : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 69;
    static constexpr int MaxConnections = 8;
    static constexpr int ConnectionTimeoutMs = 3000;

    explicit RefreshListener(QObject *parent = nullptr);
    ~RefreshListener() override;

    // Port from VORTAN_REFRESH_PORT (0: any free port), else 69.
    static quint16 configuredPort();

    // Starts listening; on failure writes one log line and returns false (the program goes on).
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    int openConnections() const { return m_open; }

signals:
    // MsgServMSG: a complete message naming a plain dataset-name prefix.
    void messageReceived(const QString &prefix);

private:
    void accept();
    void serve(QTcpSocket *socket);

    QTcpServer *m_server;
    int m_open = 0;
};

} // namespace vortan::app
