#include "cfgstore.h"

#include "store/conflict.h"
#include "store/schema.h"
#include "store/sqlnames.h"
#include "store/td.h"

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

CfgStore::CfgStore(store::TD *store) : m_store(store) {}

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
        QSqlQuery insert(m_store->database());
        insert.prepare(store::SqlNames::insertStatement(QStringLiteral("Cfg"), fresh.keys()));
        for (const QVariant &value : fresh)
            insert.addBindValue(value);
        if (!insert.exec()) {
            if (error)
                *error = insert.lastError().text();
            return false;
        }
        refreshDataset();
        return true;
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
    QVariantMap values = changes;
    values.remove(QStringLiteral("ID"));
    values.remove(QStringLiteral("STAMP"));
    values.remove(QStringLiteral("PSTAMP"));
    m_store->Stamp(QStringLiteral("Cfg"), values);
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!store::SqlNames::isIdentifier(it.key())) {
            if (error)
                *error = QStringLiteral("Niepoprawna nazwa kolumny: ") + it.key();
            return WriteResult::Failed;
        }
        assignments << it.key() + QStringLiteral(" = ?");
    }
    QSqlQuery update(m_store->database());
    const bool unstamped = stampWhenRead.isNull();
    const bool prepared = update.prepare(QStringLiteral("update Cfg set ") + assignments.join(QStringLiteral(", "))
                                         + (unstamped ? QStringLiteral(" where ID = 1 and STAMP is null")
                                                      : QString(QStringLiteral(" where ID = 1 and ") + store::SqlNames::StampUnchanged)));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        update.addBindValue(it.value());
    if (!unstamped)
        update.addBindValue(stampWhenRead.toDateTime());
    if (!prepared || !update.exec()) {
        if (error)
            *error = update.lastError().text();
        return WriteResult::Failed;
    }
    if (update.numRowsAffected() != 1) {
        if (error)
            *error = store::ChangedElsewhereMessage;
        return WriteResult::ChangedElsewhere;
    }
    refreshDataset();
    return WriteResult::Written;
}

SettingsSnapshot CfgStore::snapshot() const
{
    const std::optional<QVariantMap> row = read();
    if (!row || row->isEmpty())
        return SettingsSnapshot::whenCfgUnavailable();
    return SettingsSnapshot::fromRow(*row);
}

void CfgStore::refreshDataset()
{
    if (store::Dataset *cfg = m_store->dataset(QStringLiteral("Cfg")))
        cfg->refresh();
}

} // namespace vortan::config
