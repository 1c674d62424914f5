#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace vortan::store {
class DataStore;
}

namespace vortan::app {

class RefreshSender;
class Workstations;

// Re-reads the shared datasets whose names begin with a prefix (case ignored): after a change made
// here (refreshLocally, which also tells the other workstations), and when other workstations say
// they changed something (every prefix their messages named during one period of the refresh
// timer, in arrival order).
class Refresher : public QObject
{
    Q_OBJECT
public:
    // More distinct prefixes than this in one period: everything is re-read once instead.
    static constexpr int MaxPendingPrefixes = 64;

    Refresher(store::DataStore *store, Workstations *workstations, RefreshSender *sender, QTimer *refTimer,
              QObject *parent = nullptr);

    void refreshLocally(const QString &prefix);
    // Re-reads every open dataset that one of the prefixes names, each dataset once.
    void refreshFromMessages(const QStringList &prefixes);
    // A message arrived: keeps its prefix and starts the refresh timer unless it already runs.
    void queueRemoteRefresh(const QString &prefix);
    // The refresh timer fired: applies what arrived since it started.
    void applyRemoteRefresh();
    QStringList pendingPrefixes() const { return m_pending; }

signals:
    void statusText(const QString &text); // the status bar's refresh panel; empty clears it
    void remoteRefreshRunning(bool running); // the caption's " *" mark

private:
    store::DataStore *m_store;
    Workstations *m_workstations;
    RefreshSender *m_sender;
    QPointer<QTimer> m_refTimer;
    QStringList m_pending;
};

} // namespace vortan::app
