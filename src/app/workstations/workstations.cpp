#include "workstations.h"

#include "store/datastore.h"
#include "store/transaction.h"

#include <QSqlQuery>

namespace vortan::app {

Workstations::Workstations(store::DataStore *store, WorkstationAddresses addresses)
    : m_store(store), m_addresses(std::move(addresses))
{
}

QString Workstations::serverSeenAddress(store::DataStore *store)
{
    if (!store || !store->isOpen() || !store->location().isServer())
        return QString();
    store::ReadTransaction read(store->database());
    QSqlQuery query(store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select MON$REMOTE_ADDRESS from MON$ATTACHMENTS "
                                   "where MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        || !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

void Workstations::registerThis()
{
    m_store->setRegisteredAddress(m_addresses.first());
    const QString address = m_addresses.last().trimmed();
    if (address.isEmpty() || !m_store->isOpen())
        return;
    {
        store::ReadTransaction read(m_store->database());
        QSqlQuery query(m_store->database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("select count(*) from system where IP = ?"));
        query.addBindValue(address);
        const bool known = !query.exec() || !query.next() || query.value(0).toInt() > 0;
        query.finish();
        read.commit();
        if (known)
            return;
    }
    {
        store::WriteTransaction write(m_store->database());
        QSqlQuery insert(m_store->database());
        insert.prepare(QStringLiteral("insert into system (IP) values (?)"));
        insert.addBindValue(address);
        // Another workstation with the same address may have been quicker: fine.
        if (insert.exec())
            write.commit();
    }
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System")))
        system->refresh();
}

std::optional<QStringList> Workstations::others() const
{
    if (!m_store->isOpen())
        return std::nullopt;
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select IP from system where IP <> ? order by IP"));
    query.addBindValue(m_addresses.last().trimmed());
    if (!query.exec())
        return std::nullopt;
    QStringList list;
    while (query.next())
        list << query.value(0).toString().trimmed();
    return list;
}

bool Workstations::clearOthers()
{
    if (!m_store->isOpen())
        return false;
    bool ok = false;
    {
        store::WriteTransaction write(m_store->database());
        QSqlQuery query(m_store->database());
        query.prepare(QStringLiteral("delete from system where IP <> ?"));
        query.addBindValue(m_addresses.last().trimmed());
        ok = query.exec() && write.commit();
    }
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System")))
        system->refresh();
    return ok;
}

} // namespace vortan::app
