#include "dataset.h"

#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vortan::store {

Dataset::Dataset(const QString &name, Kind kind, const QString &sql, QObject *parent)
    : QObject(parent), m_kind(kind), m_sql(sql)
{
    setObjectName(name);
}

Dataset *Dataset::table(const QString &name, const QString &table, QObject *parent)
{
    auto *dataset = new Dataset(name, Kind::Table, QStringLiteral("select * from ") + table, parent);
    dataset->m_table = table;
    return dataset;
}

bool Dataset::open(const QSqlDatabase &db)
{
    m_db = db;
    // The rows are read whole in one short read, so the list never keeps a transaction open
    // between the user's actions.
    ReadTransaction read(db);
    if (!read.isActive()) {
        m_lastError = read.error();
        close();
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(false);
    if (!query.prepare(m_sql)) {
        m_lastError = query.lastError().text();
        close();
        return false;
    }
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    for (const QVariant &value : m_positional)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        close();
        return false;
    }
    m_model.setQuery(std::move(query));
    while (m_model.canFetchMore())
        m_model.fetchMore();
    read.commit();
    m_open = true;
    m_lastError.clear();
    emit refreshed();
    return true;
}

bool Dataset::refresh()
{
    if (!m_open)
        return false;
    const QSqlDatabase db = m_db;
    return open(db);
}

void Dataset::close()
{
    m_model.clear();
    m_db = QSqlDatabase(); // a held handle would keep the connection from being removed
    m_open = false;
}

} // namespace vortan::store
