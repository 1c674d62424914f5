#include "sqlnames.h"

#include <QRegularExpression>

namespace vortan::store::SqlNames {

bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return pattern.match(name).hasMatch();
}

} // namespace vortan::store::SqlNames
