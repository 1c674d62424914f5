#pragma once

#include <QString>
#include <QTextStream>

namespace vortan::admin {

// vortan-admin backup / restore / validate: the practice's archives made and read without the
// program's window, e.g. every night on the server. Each returns the process's exit code.
int backupCommand(const QString &databaseString, const QString &folder, QTextStream &out, QTextStream &err);
int restoreCommand(const QString &archive, const QString &databaseString, QTextStream &out, QTextStream &err);
// vortan-admin migrate: an old practice database (its backup file) moved into a new one.
int migrateCommand(const QString &oldBackup, const QString &databaseString, QTextStream &out, QTextStream &err);
int validateCommand(const QString &databaseString, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
