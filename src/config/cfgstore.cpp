#include "cfgstore.h"

#include "store/connection.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "store/sqlnames.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::config {

namespace {

bool isEmpty(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

CfgStore::CfgStore(store::RecordStore *store) : m_store(store) {}

QVariantMap CfgStore::completionDefaults()
{
    // Empty CONFIRMDELETE has always meant "delete without asking", so completing it with "T"
    // changes nothing for the practice; a row made from nothing starts as a new practice's does.
    return {{QStringLiteral("CONFIRMDELETE"), QStringLiteral("T")},
            {QStringLiteral("PACJENTDELETE"), QStringLiteral("F")},
            {QStringLiteral("BACKUPAFTERCLOSE"), QStringLiteral("F")},
            {QStringLiteral("OWNERVATPAYER"), QStringLiteral("F")},
            {QStringLiteral("FAKTURAASKFORPREFS"), QStringLiteral("T")},
            {QStringLiteral("FAKTURALOGOPRINT"), QStringLiteral("F")},
            {QStringLiteral("REMINDONSTART"), QStringLiteral("F")},
            {QStringLiteral("BACKUPNEXT"), 1}};
}

std::optional<QVariantMap> CfgStore::read(QString *error) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select * from Cfg where ID = 1"))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QVariantMap row;
    if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i));
    }
    return row;
}

bool CfgStore::complete(QString *error)
{
    const std::optional<QVariantMap> row = read(error);
    if (!row)
        return false;
    if (row->isEmpty()) {
        QVariantMap fresh = store::Schema::deliveredCfgRow();
        m_store->Stamp(QStringLiteral("Cfg"), fresh);
        // The one row has ID 1 on every database: two workstations completing at once make it once.
        store::WriteTransaction write(m_store->database());
        QSqlQuery insert(m_store->database());
        insert.prepare(store::SqlNames::insertStatement(QStringLiteral("Cfg"), fresh.keys()));
        for (const QVariant &value : fresh)
            insert.addBindValue(value);
        if (!insert.exec() && !store::Connection::isDuplicateKey(insert.lastError())) {
            if (error)
                *error = insert.lastError().text();
            return false;
        }
        return write.commit(error);
    }
    QVariantMap missing;
    const QVariantMap defaults = completionDefaults();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        if (isEmpty(row->value(it.key())))
            missing.insert(it.key(), it.value());
    if (missing.isEmpty())
        return true;
    return write(missing, row->value(QStringLiteral("STAMP")), error) == WriteResult::Written;
}

CfgStore::WriteResult CfgStore::write(const QVariantMap &changes, const QVariant &stampWhenRead, QString *error)
{
    const store::WriteResult written = m_store->update({QStringLiteral("Cfg"), 1, changes, stampWhenRead});
    if (error)
        *error = written.message;
    switch (written.status) {
    case store::WriteResult::Status::Written:
        return WriteResult::Written;
    case store::WriteResult::Status::ChangedElsewhere:
        return WriteResult::ChangedElsewhere;
    case store::WriteResult::Status::Failed:
        break;
    }
    return WriteResult::Failed;
}

SettingsSnapshot CfgStore::snapshot() const
{
    const std::optional<QVariantMap> row = read();
    if (!row || row->isEmpty())
        return SettingsSnapshot::whenCfgUnavailable();
    return SettingsSnapshot::fromRow(*row);
}

} // namespace vortan::config
