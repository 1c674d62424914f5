#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <optional>

namespace vortan::store {

// One statement with every value bound, its rows read forward. On failure the database's message
// goes to *error. Sums read in high precision come as text, so they stay exact.
inline std::optional<QSqlQuery> runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                             QString *error,
                                             QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(precision);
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

} // namespace vortan::store
