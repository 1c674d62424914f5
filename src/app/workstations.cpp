/*
 * Keeps the `system` table in step with this workstation through the data store's database:
 * registration at start-up, the list of other rows that refresh messages go to, and clearing those
 * rows on request.
 */
#include "workstations.h"

#include "store/datastore.h"

#include <QSqlQuery>

namespace vortan::app {

Workstations::Workstations(store::DataStore *store, WorkstationAddresses addresses)
    : m_store(store), m_addresses(std::move(addresses))
{
}

void Workstations::registerThis()
{
    // Recorded before the checks below, so it is set even when the store is closed or the table
    // cannot be read.
    m_store->setRegisteredAddress(m_addresses.first());
    const QString address = m_addresses.last().trimmed();
    if (address.isEmpty() || !m_store->isOpen())
        return;
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select count(*) from system where IP = ?"));
    query.addBindValue(address);
    // A failed count is treated like an existing row, so nothing is inserted.
    if (!query.exec() || !query.next() || query.value(0).toInt() > 0)
        return;
    QSqlQuery insert(m_store->database());
    insert.prepare(QStringLiteral("insert into system (IP) values (?)"));
    insert.addBindValue(address);
    insert.exec(); // another workstation with the same address may have been quicker: fine
    // Re-reads the System dataset, when the store has one, so it shows the new row.
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System")))
        system->refresh();
}

std::optional<QStringList> Workstations::others() const
{
    if (!m_store->isOpen())
        return std::nullopt;
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select IP from system where IP <> ? order by IP"));
    // Compared with the same trimming as registerThis, so this workstation's own row is left out.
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
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("delete from system where IP <> ?"));
    query.addBindValue(m_addresses.last().trimmed());
    const bool ok = query.exec();
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System")))
        system->refresh();
    return ok;
}

} // namespace vortan::app
