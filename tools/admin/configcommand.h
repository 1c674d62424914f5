#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>

namespace vortan::admin {

// "config show", "config get KEY", "config set KEY VALUE": the practice's configuration row,
// checked by the rules of the configuration window. Returns the exit code (0 done, 1 refused or
// failed, 2 wrong use).
int configCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// The same on an open connection, for the tests.
int configCommandOn(const QSqlDatabase &db, const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
