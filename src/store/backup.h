#pragma once

#include "databaselocation.h"

#include <QDate>
#include <QString>

namespace vortan::store {

// The practice's backups: ZIP archives named after the day, each holding one plain database file
// named vortan.fdb. The copy is taken by the engine's own backup while other workstations go on
// working, restored into a new file and checked before it is packed, so an archive never holds a
// half-written transaction and always opens.
namespace Backup {

// "DANE-VORTAN_2024-03-09.zip"
QString archiveName(const QDate &day);
// Only archives named like that are offered for restoring.
bool isArchiveName(const QString &fileName);

struct Result
{
    bool ok = false;
    QString message;      // what went wrong, in words for the practice
    QString archivePath;  // the archive made
    QString keptAside;    // after a restore over a database: where the previous file was kept
};

// Packs a consistent copy of the database into folder/archiveName(day). An archive of that name is
// replaced only when replace is true. A server database can be copied only on the server itself.
Result make(const DatabaseLocation &database, const QString &folder, const QDate &day, bool replace);

// Replaces the database file at target (a local file) with the one of the archive. Refused while
// any workstation works with it. The archive is unpacked beside the database and checked (it opens,
// its tables are the program's, the engine finds no damage) before the live file is swapped; the
// previous file is kept aside (see Result::keptAside). Any failure leaves the live file as it was.
Result restore(const QString &archivePath, const DatabaseLocation &target);

} // namespace Backup

} // namespace vortan::store
