#pragma once

#include <QString>

namespace vortan::store {

// Table and column names that go into SQL text are the program's own constants; this refuses
// anything else, so no typed text can ever become part of a statement.
namespace SqlNames {
bool isIdentifier(const QString &name);
}

} // namespace vortan::store
