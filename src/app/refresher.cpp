#include "refresher.h"

#include "refreshsender.h"
#include "workstations.h"

#include "core/applog.h"
#include "store/datastore.h"

namespace vortan::app {

Refresher::Refresher(store::DataStore *store, Workstations *workstations, RefreshSender *sender, QTimer *refTimer,
                     QObject *parent)
    : QObject(parent), m_store(store), m_workstations(workstations), m_sender(sender), m_refTimer(refTimer)
{
    if (m_refTimer)
        connect(m_refTimer, &QTimer::timeout, this, &Refresher::RefTimerTimer);
}

void Refresher::TRefresh(const QString &prefix)
{
    using Kind = store::Dataset::Kind;
    for (Kind kind : {Kind::Table, Kind::Query})
        for (store::Dataset *dataset : m_store->datasetsStartingWith(prefix))
            if (dataset->kind() == kind && dataset->isOpen()) {
                emit statusText(kind == Kind::Table ? QStringLiteral("*") : QStringLiteral("**"));
                dataset->refresh();
            }
    emit statusText(QString());

    const std::optional<QStringList> others = m_workstations ? m_workstations->others() : std::nullopt;
    if (!others) {
        AppLog::write(QStringLiteral("Błąd otwarcia tabeli System - odczytany IP: ")
                      + (m_workstations ? m_workstations->addresses().last() : QString()));
        return;
    }
    if (m_sender && !others->isEmpty())
        m_sender->announce(prefix, *others);
}

void Refresher::MsgServMSG(const QString &message)
{
    m_pending = message;
    if (m_refTimer)
        m_refTimer->start();
    else
        RefTimerTimer();
}

void Refresher::RefTimerTimer()
{
    if (m_refTimer)
        m_refTimer->stop();
    TRefresh2(m_pending);
}

void Refresher::TRefresh2(const QString &message)
{
    emit remoteRefreshRunning(true);
    emit statusText(message);
    for (store::Dataset *dataset : m_store->datasetsStartingWith(message))
        if (dataset->isOpen())
            dataset->refresh();
    emit remoteRefreshRunning(false);
    emit statusText(QString());
}

} // namespace vortan::app
