#pragma once

#include <QObject>
#include <QSet>

namespace vortan::app {

// Tells other workstations that this one changed data: one refresh message to each, sent in the
// background with a short timeout. A workstation that does not answer is skipped and logged once;
// the user never waits for it and never hears of it.
class RefreshSender : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 1500;

    explicit RefreshSender(const QString &senderName, quint16 port, QObject *parent = nullptr);

    void announce(const QString &prefix, const QStringList &addresses);

signals:
    void delivered(const QString &address); // the peer answered "OK"
    void failed(const QString &address);

private:
    void sendTo(const QString &address, const QByteArray &message);

    QString m_senderName;
    quint16 m_port;
    QSet<QString> m_logged;
};

} // namespace vortan::app
