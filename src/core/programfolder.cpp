#include "programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace vortan {

QString ProgramFolder::path()
{
    const QString home = qEnvironmentVariable("VORTAN_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/vortan"));
}

QString ProgramFolder::filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

bool ProgramFolder::ensureExists()
{
    return QDir().mkpath(path());
}

} // namespace vortan
