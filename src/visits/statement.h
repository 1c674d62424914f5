#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <optional>

namespace vortan::visits {

// One statement with every value bound. On failure the database's message goes to *error.
inline std::optional<QSqlQuery> runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                             QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    return query;
}

} // namespace vortan::visits
