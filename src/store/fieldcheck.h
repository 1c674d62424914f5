#pragma once

#include <QString>
#include <QVariantMap>

namespace vortan::store {

// Checks values against their columns before anything is written, so the user hears which field is
// too long or holds a character the database cannot keep (it stores Windows-1250), instead of the
// database's "string right truncation". Empty result: all values fit.
namespace FieldCheck {
QString problem(const QString &table, const QVariantMap &values);
}

} // namespace vortan::store
