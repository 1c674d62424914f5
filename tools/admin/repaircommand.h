#pragma once

#include <QStringList>
#include <QTextStream>

namespace vortan::admin {

// vortan-admin repair duplicates|orphans [--dry-run] [--database DB]: the register's service
// repairs without the program, printing what they would do (--dry-run) or did.
int repairCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
