#include "databasetarget.h"

#include "core/programfolder.h"
#include "core/workstationsettings.h"
#include "store/databaselocation.h"

namespace vortan::admin {

QString resolveDatabaseString(const QString &databaseOption)
{
    using store::DatabaseLocation;
    const QString option = databaseOption.trimmed();
    if (option.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive))
        return option;
    if (!option.isEmpty())
        return DatabaseLocation::fromIniValue(option).connectionString();
    const DatabaseLocation fromIni = DatabaseLocation::fromIniValue(WorkstationSettings::text(Setting::SqlDatabase));
    if (!fromIni.isEmpty())
        return fromIni.connectionString();
    return DatabaseLocation::embeddedFolder(ProgramFolder::filePath(QStringLiteral("DANE"))).connectionString();
}

} // namespace vortan::admin
