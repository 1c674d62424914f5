#include "databasetarget.h"

#include "core/inifile.h"
#include "core/programfolder.h"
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
    const IniFile ini = IniFile::inFolder(ProgramFolder::path(), QStringLiteral("VORTAN.INI"));
    const DatabaseLocation fromIni =
        DatabaseLocation::fromIniValue(ini.value(QStringLiteral("SQL"), QStringLiteral("Database")));
    if (!fromIni.isEmpty())
        return fromIni.connectionString();
    return DatabaseLocation::embeddedFolder(ProgramFolder::filePath(QStringLiteral("DANE"))).connectionString();
}

} // namespace vortan::admin
