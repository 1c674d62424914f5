#include "windowspath.h"

#include "inifile.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vortan::WindowsPath {

QString driveOf(const QString &stored)
{
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):([\\\\/]|$)"));
    const QRegularExpressionMatch match = drive.match(stored.trimmed());
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

QString unmappedDriveMessage(const QString &stored)
{
    return QStringLiteral("Ścieżka ") + stored + QStringLiteral(" wskazuje dysk ") + driveOf(stored)
           + QStringLiteral(": systemu Windows.\nPrzypisz go do folderu tego komputera w pliku VORTAN.INI, "
                            "w sekcji [Drives], np. ")
           + driveOf(stored) + QStringLiteral("=/home/gabinet/") + driveOf(stored).toLower();
}

QString toLocal(const QString &stored)
{
    QString path = stored.trimmed();
    if (path.isEmpty())
        return {};
    path.replace(u'\\', u'/');
    if (const QString drive = driveOf(stored); !drive.isEmpty()) {
        const IniFile ini = IniFile::inFolder(ProgramFolder::path(), QStringLiteral("VORTAN.INI"));
        const QString root = ini.value(QStringLiteral("Drives"), drive).trimmed();
        if (root.isEmpty())
            return {};
        path = root + u'/' + path.mid(2);
    }
    // Each component as it exists, found without regard to case when the exact one is missing.
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString result = absolute ? QStringLiteral("/") : QString();
    const auto joined = [](const QString &folder, const QString &name) {
        return folder.isEmpty() || folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
    };
    for (const QString &part : parts) {
        QString next = joined(result, part);
        if (!QFileInfo::exists(next) && part != QLatin1String("..") && part != QLatin1String(".")) {
            const QDir parent(result.isEmpty() ? QStringLiteral(".") : result);
            const QStringList entries = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = joined(result, entry);
                    break;
                }
        }
        result = next;
    }
    return QDir::cleanPath(result);
}

} // namespace vortan::WindowsPath
