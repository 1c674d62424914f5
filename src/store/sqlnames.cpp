/*
 * isIdentifier accepts a letter followed by up to 30 letters, digits, "_" or "$", so 1 to 31
 * characters. insertStatement writes one "?" per column, in column order.
 */
#include "sqlnames.h"

#include <QRegularExpression>

namespace vortan::store::SqlNames {

bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return pattern.match(name).hasMatch();
}

QString insertStatement(const QString &table, const QStringList &columns)
{
    const QStringList marks(columns.size(), QStringLiteral("?"));
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
         + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace vortan::store::SqlNames
