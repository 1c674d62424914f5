#include "backupsettings.h"

#include "core/programfolder.h"
#include "store/backup.h"

#include <QRegularExpression>

namespace vortan::config::BackupSettings {

namespace {

bool isEmpty(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

QString defaultFolder()
{
    return ProgramFolder::filePath(QStringLiteral("VORTAN.Archiwum"));
}

QString folderFrom(const QVariant &stored)
{
    const QString folder = stored.toString().trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (folder.size() < 2 || drive.match(folder).hasMatch() || folder.contains(QLatin1Char('\\')))
        return defaultFolder();
    return folder;
}

QVariantMap completion(const QVariantMap &row, const QString &folder, const QDate &today)
{
    QVariantMap columns;
    if (isEmpty(row.value(QStringLiteral("BACKUPPATH"))))
        columns.insert(QStringLiteral("BACKUPPATH"), folder);
    if (isEmpty(row.value(QStringLiteral("BACKUPARCHIVE"))))
        columns.insert(QStringLiteral("BACKUPARCHIVE"), store::Backup::archiveName(today));
    if (isEmpty(row.value(QStringLiteral("BACKUPNEXT"))))
        columns.insert(QStringLiteral("BACKUPNEXT"), 1);
    return columns;
}

QVariantMap onClosing(const QVariantMap &row, const QString &folder)
{
    QVariantMap columns{{QStringLiteral("BACKUPPATH"), folder}};
    const QDate last = row.value(QStringLiteral("BACKUPLASTDATE")).toDate();
    if (last.isValid()) {
        const int days = isEmpty(row.value(QStringLiteral("BACKUPNEXT"))) ? 1 : row.value(QStringLiteral("BACKUPNEXT")).toInt();
        columns.insert(QStringLiteral("BACKUPNEXTDATE"), last.addDays(days));
    }
    return columns;
}

} // namespace vortan::config::BackupSettings
