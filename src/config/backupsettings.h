#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace vortan::config {

// The backup columns of the configuration row as the backup window uses them.
namespace BackupSettings {

// Where archives go when the practice has chosen nothing usable: a folder in the program folder.
QString defaultFolder();
// The stored BACKUPPATH as a folder of this computer: empty, too short or a Windows drive path
// (which means nothing here) gives the default folder.
QString folderFrom(const QVariant &stored);
// The columns the window fills in when they are empty: the folder, the day's archive name and
// one day between backups.
QVariantMap completion(const QVariantMap &row, const QString &folder, const QDate &today);
// What closing the window writes: the next backup date (last date plus the days between backups,
// when there is a last date) and the folder shown.
QVariantMap onClosing(const QVariantMap &row, const QString &folder);

} // namespace BackupSettings

} // namespace vortan::config
