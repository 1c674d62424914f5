#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vortan::store {
class DataStore;
}

namespace vortan::app {

class RefreshSender;
class Workstations;

// Re-reads the shared datasets whose names begin with a prefix (case ignored): after a change made
// here (TRefresh, which also tells the other workstations), and when another workstation says it
// changed something (TRefresh2, from the refresh timer; the last message of a burst wins).
class Refresher : public QObject
{
    Q_OBJECT
public:
    Refresher(store::DataStore *store, Workstations *workstations, RefreshSender *sender, QTimer *refTimer,
              QObject *parent = nullptr);

    void TRefresh(const QString &prefix);
    void TRefresh2(const QString &message);
    // MsgServMSG: keeps the text and (re)starts the refresh timer.
    void MsgServMSG(const QString &message);

signals:
    void statusText(const QString &text); // the status bar's refresh panel; empty clears it
    void remoteRefreshRunning(bool running); // the caption's " *" mark

private:
    void RefTimerTimer();

    store::DataStore *m_store;
    Workstations *m_workstations;
    RefreshSender *m_sender;
    QPointer<QTimer> m_refTimer;
    QString m_pending;
};

} // namespace vortan::app
