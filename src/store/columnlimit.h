#pragma once

#include "schema.h"

#include <QLineEdit>

namespace vortan::store {

// A text field takes no more characters than its column keeps, so the cut shows while typing
// rather than silently at the save.
inline void limitToColumn(QLineEdit *field, const QString &table, const QString &column)
{
    if (const int width = Schema::textWidth(table, column); width > 0)
        field->setMaxLength(width);
}

} // namespace vortan::store
