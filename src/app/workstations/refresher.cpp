/*
 * Drives dataset refreshes: local changes re-read matching open datasets and announce the prefix
 * to the other registered workstations; incoming prefixes collect in m_pending while the timer
 * runs and are applied together when it fires, or at once without a timer.
 */
#include "refresher.h"

#include "refreshsender.h"
#include "workstations.h"

#include "core/applog.h"
#include "store/datastore.h"

#include <QSet>

namespace vortan::app {

Refresher::Refresher(store::DataStore *store, Workstations *workstations, RefreshSender *sender, QTimer *refTimer,
                     QObject *parent)
    : QObject(parent), m_store(store), m_workstations(workstations), m_sender(sender), m_refTimer(refTimer)
{
    if (m_refTimer)
        connect(m_refTimer, &QTimer::timeout, this, &Refresher::applyRemoteRefresh);
}

void Refresher::refreshLocally(const QString &prefix)
{
    using Kind = store::Dataset::Kind;
    // Tables are re-read before queries, each pass marking the status panel with "*" or "**".
    for (Kind kind : {Kind::Table, Kind::Query})
        for (store::Dataset *dataset : m_store->datasetsStartingWith(prefix))
            if (dataset->kind() == kind && dataset->isOpen()) {
                emit statusText(kind == Kind::Table ? QStringLiteral("*") : QStringLiteral("**"));
                dataset->refresh();
            }
    emit statusText(QString());

    // Without a Workstations object this counts as an unreadable table: the log line carries an
    // empty address and nothing is sent.
    const std::optional<QStringList> others = m_workstations ? m_workstations->others() : std::nullopt;
    if (!others) {
        AppLog::write(QStringLiteral("Błąd otwarcia tabeli System - odczytany IP: ")
                      + (m_workstations ? m_workstations->addresses().last() : QString()));
        return;
    }
    if (m_sender && !others->isEmpty())
        m_sender->announce(prefix, *others);
}

void Refresher::queueRemoteRefresh(const QString &prefix)
{
    // An empty prefix already covers everything; so does a flood of distinct ones.
    if (!m_pending.contains(QString())) {
        // With 64 distinct prefixes pending, a 65th replaces them all with the empty prefix, which
        // matches every dataset.
        if (prefix.isEmpty() || m_pending.size() >= MaxPendingPrefixes)
            m_pending = QStringList{QString()};
        else if (!m_pending.contains(prefix, Qt::CaseInsensitive))
            m_pending << prefix;
    }
    // The period runs from the first message, so a steady stream cannot put the refresh off.
    if (!m_refTimer)
        applyRemoteRefresh();
    else if (!m_refTimer->isActive())
        m_refTimer->start();
}

void Refresher::applyRemoteRefresh()
{
    if (m_refTimer)
        m_refTimer->stop();
    // Taken out before refreshing, so anything queued meanwhile starts a fresh period.
    const QStringList prefixes = std::exchange(m_pending, {});
    if (!prefixes.isEmpty())
        refreshFromMessages(prefixes);
}

void Refresher::refreshFromMessages(const QStringList &prefixes)
{
    emit remoteRefreshRunning(true);
    // A dataset matched by several prefixes, such as "Ab" and "Abc", is refreshed once, under the
    // first.
    QSet<store::Dataset *> done;
    for (const QString &prefix : prefixes) {
        emit statusText(prefix);
        for (store::Dataset *dataset : m_store->datasetsStartingWith(prefix))
            if (dataset->isOpen() && !done.contains(dataset)) {
                done.insert(dataset);
                dataset->refresh();
            }
    }
    emit remoteRefreshRunning(false);
    emit statusText(QString());
}

} // namespace vortan::app
