#include "fieldcheck.h"

#include "schema.h"

#include "core/win1250.h"

#include <QRegularExpression>

namespace vortan::store::FieldCheck {

QString problem(const QString &table, const QVariantMap &values)
{
    const TableDef *def = Schema::table(table);
    if (!def)
        return {};
    static const QRegularExpression width(QStringLiteral("^(?:VAR)?CHAR\\((\\d+)\\)$"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ColumnDef *column = def->column(it.key());
        if (!column || column->bytes || it.value().typeId() != QMetaType::QString)
            continue;
        const QString text = it.value().toString();
        if (column->type.startsWith(QLatin1String("BLOB TEXT")) || column->type.contains(QLatin1String("CHAR"))) {
            const QString bad = Win1250::firstUnencodable(text);
            if (!bad.isEmpty())
                return QStringLiteral("Pole %1 zawiera znak, którego nie można zapisać w bazie danych: %2")
                    .arg(column->name, bad);
        }
        const auto match = width.match(column->type);
        if (match.hasMatch() && text.size() > match.captured(1).toInt())
            return QStringLiteral("Pole %1 może mieć najwyżej %2 znaków.").arg(column->name, match.captured(1));
    }
    return {};
}

} // namespace vortan::store::FieldCheck
