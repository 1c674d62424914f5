#pragma once

#include <QString>

namespace vortan::admin {

// Which database a subcommand works on: --database when given (a database file, server:file, or a
// folder written the way VORTAN.INI holds it), else VORTAN.INI of the program folder, else the
// program folder's DANE/vortan.fdb — the same order the program follows.
QString resolveDatabaseString(const QString &databaseOption);

// A database file on this machine (no server in front of it) that does not exist yet.
bool isMissingLocalFile(const QString &databaseString);

// The message for a failed connection: the database's own error, and when the program holds a
// local file exclusively, what to do about it.
QString connectionFailure(const QString &databaseString, const QString &error);

} // namespace vortan::admin
