#pragma once

#include <QString>

namespace vortan::admin {

// Which database a subcommand works on: --database when given (a database file, server:file, or a
// folder written the way VORTAN.INI holds it), else VORTAN.INI of the program folder, else the
// program folder's DANE/vortan.fdb — the same order the program follows.
QString resolveDatabaseString(const QString &databaseOption);

} // namespace vortan::admin
