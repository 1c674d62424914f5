#include "databasetarget.h"

#include "core/programfolder.h"
#include "core/workstationsettings.h"
#include "store/databaselocation.h"

#include <QFileInfo>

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

bool isMissingLocalFile(const QString &databaseString)
{
    // "host:/path" and "host/port:/path" go through a server; a plain path is opened embedded.
    const QString path = databaseString.trimmed();
    return path.startsWith(QLatin1Char('/')) && !QFileInfo::exists(path);
}

QString connectionFailure(const QString &databaseString, const QString &error)
{
    QString message = QStringLiteral("Błąd w połączeniu do bazy SQL: ") + databaseString + QStringLiteral("\n") + error;
    if (error.contains(QLatin1String("incompatible with current"), Qt::CaseInsensitive)
        || error.contains(QLatin1String("Database already opened"), Qt::CaseInsensitive))
        message += QStringLiteral("\nBazę ma otwartą na wyłączność inny proces (program VORTAN lub serwer Firebird)."
                                  "\nZamknij program i powtórz polecenie albo wskaż bazę przez serwer Firebird:"
                                  " --database 127.0.0.1:") + databaseString;
    return message;
}

} // namespace vortan::admin
