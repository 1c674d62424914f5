/*
 * Makes and restores the practice's database backups. make() has the engine back up the live
 * database into a work folder beside the archive, restores that into a fresh file, validates the
 * copy and zips only the restored file. restore() refuses while other attachments are open and
 * unpacks the archive's database beside the live file under a timestamped name. That file is then
 * moved into a check folder, where it must open, match the schema and validate. Only then is the
 * live file renamed aside and the new one renamed into place, and the renames are undone if the
 * swapped file will not open.
 */
#include "backup.h"

#include "connection.h"
#include "databaseservice.h"
#include "schemacheck.h"
#include "ziparchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>

namespace vortan::store::Backup {

namespace {

// Result starts with ok false, so a failure only needs its message.
Result failed(const QString &message)
{
    Result result;
    result.message = message;
    return result;
}

// Files the server writes for us must be on this machine, in folders its own user may write.
bool isOnThisMachine(const DatabaseLocation &database)
{
    // A local file database is always on this machine. A server one counts only when its host is
    // localhost, a 127. address, ::1 or this computer's host name, compared case-insensitively.
    if (!database.isServer())
        return true;
    const QString host = database.server().toLower();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
           || host == QLatin1String("::1") || host == QSysInfo::machineHostName().toLower();
}

DatabaseLocation beside(const DatabaseLocation &database, const QString &folder)
{
    // The trailing slash is added when missing, and a server database keeps its "server:" prefix,
    // so the new location is reached through the same server.
    const QString value = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return DatabaseLocation::fromIniValue(database.isServer() ? database.server() + QLatin1Char(':') + value : value);
}

// Opens the database file for a moment: whether it opens and holds the program's tables.
QString openingProblem(const DatabaseLocation &database)
{
    // Each check gets a connection name not used before, so it cannot collide with a connection
    // still registered from an earlier check.
    static int checks = 0;
    const QString name = QStringLiteral("vortan-backup-check-%1").arg(++checks);
    QString error;
    QString problem;
    {
        // The inner block drops the QSqlDatabase handle before close() removes the connection,
        // because Qt warns when a connection is removed while still in use.
        QSqlDatabase db = Connection::open(name, database.connectionString(), &error);
        // Only the first five schema differences go into the message.
        if (!db.isOpen())
            problem = error;
        else if (const QStringList differences = SchemaCheck::differences(db); !differences.isEmpty())
            problem = QStringLiteral("Baza w archiwum nie jest bazą programu:\n") + differences.mid(0, 5).join(QLatin1Char('\n'));
    }
    Connection::close(name);
    return problem;
}

// How many other attachments work with the database; -1 with *why when it cannot be opened.
int otherAttachments(const DatabaseLocation &database, QString *why)
{
    static int checks = 0;
    const QString name = QStringLiteral("vortan-restore-check-%1").arg(++checks);
    int others = -1;
    {
        QSqlDatabase db = Connection::open(name, database.connectionString(), why);
        if (db.isOpen()) {
            QSqlQuery query(db);
            // Counts user attachments other than this check's own connection; system attachments
            // are excluded by MON$SYSTEM_FLAG = 0.
            if (query.exec(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"))
                && query.next())
                others = query.value(0).toInt();
        }
    }
    Connection::close(name);
    // -1 means the count is unknown because the database did not open or the query failed.
    return others;
}

QString stampSuffix()
{
    // A stamp to the second, such as "20240309-142501", keeps the file names of separate restores
    // apart.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

QString archiveName(const QDate &day)
{
    return QStringLiteral("DANE-VORTAN_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
}

bool isArchiveName(const QString &fileName)
{
    // Only the shape is checked: any four, two and two characters pass as the date.
    static const QRegularExpression pattern(QStringLiteral("^DANE-VORTAN_.{4}-.{2}-.{2}\\.zip$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

Result make(const DatabaseLocation &database, const QString &folder, const QDate &day, bool replace)
{
    if (!isOnThisMachine(database))
        return failed(QStringLiteral("Kopię bazy danych na serwerze ") + database.server()
                      + QStringLiteral(" wykonuje się na komputerze serwera poleceniem: vortan-admin backup --to FOLDER"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("Nie można utworzyć katalogu: ") + folder);
    const QString archive = QDir(folder).filePath(archiveName(day));
    // Checked before any work, so an existing archive is untouched unless replace is set.
    if (QFileInfo::exists(archive) && !replace)
        return failed(QStringLiteral("Archiwum o podanej nazwie już istnieje."));

    // The work files lie beside the archive (the same disk): the server writes them as its own
    // user, so the folder is open to it for as long as it exists.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".kopia-XXXXXX")));
    if (!work.isValid())
        return failed(QStringLiteral("Nie można utworzyć katalogu roboczego w ") + folder);
    // Opened to everyone so the server, running as its own user, can write the backup and the
    // restored file there. QTemporaryDir removes the folder and its contents when work goes out of
    // scope, on every return.
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                           | QFile::WriteOther | QFile::ExeOther);
    const QString backupFile = work.filePath(QStringLiteral("vortan.fbk"));
    // Points the engine at the work folder, reached the same way as the live database.
    const DatabaseLocation copy = beside(database, work.path());
    QString error;
    // The engine's backup takes a consistent copy while other workstations keep working.
    if (!DatabaseService(database).backup(backupFile, &error))
        return failed(QStringLiteral("Nie można utworzyć Archiwum.\n") + error);
    // Restoring into a new file proves the backup reads back and gives a plain database file to
    // pack.
    if (!DatabaseService(database).restore(backupFile, copy.folder() + DatabaseLocation::FileName, &error))
        return failed(QStringLiteral("Nie można utworzyć Archiwum.\n") + error);
    // Removed before validation and packing to free disk space sooner.
    QFile::remove(backupFile);
    const DatabaseService::Validation check = DatabaseService(copy).validate();
    // The engine's failure text, when present, is shown instead of the list of errors found.
    if (!check.clean())
        return failed(QStringLiteral("Kopia bazy danych nie przeszła sprawdzenia:\n")
                      + (check.failure.isEmpty() ? check.errors.join(QLatin1Char('\n')) : check.failure));
    // Only the restored database file goes into the archive.
    if (!ZipArchive::packFile(work.filePath(DatabaseLocation::FileName), archive, &error))
        return failed(QStringLiteral("Nie można utworzyć Archiwum.\n") + error);
    Result result;
    result.ok = true;
    result.archivePath = archive;
    return result;
}

Result restore(const QString &archivePath, const DatabaseLocation &target)
{
    if (!isOnThisMachine(target))
        return failed(QStringLiteral("Bazę danych na serwerze ") + target.server()
                      + QStringLiteral(" odtwarza się na komputerze serwera poleceniem: vortan-admin restore"));
    // The archive must list an entry named DatabaseLocation::FileName, matched without regard to
    // case.
    if (!ZipArchive::entries(archivePath).contains(DatabaseLocation::FileName, Qt::CaseInsensitive))
        return failed(QStringLiteral("Plik ") + archivePath + QStringLiteral(" nie jest kopią zapasową bazy danych."));

    const QString liveFile = target.folder() + DatabaseLocation::FileName;
    // When no database exists yet, there is no attachment check and nothing is kept aside.
    const bool replacing = QFileInfo::exists(liveFile);
    if (replacing) {
        QString why;
        const int others = otherAttachments(target, &why);
        // Both a positive count and -1 (unknown) refuse the restore.
        if (others != 0)
            return failed(others > 0
                              ? QStringLiteral("Z bazą danych pracują inne stanowiska (%1). Odtworzenie jest możliwe, "
                                               "gdy wszystkie zakończą pracę.")
                                    .arg(others)
                              : QStringLiteral("Nie można sprawdzić, czy z bazą danych nikt nie pracuje:\n") + why);
    }

    // Unpacked beside the live file (the same disk, so the swap is a rename) under another name.
    const QString suffix = stampSuffix();
    const QString incoming = liveFile + QStringLiteral(".odtwarzana-") + suffix;
    const QStorageInfo disk(target.folder());
    QString error;
    // The free space on the target disk is passed as the unpacking limit, or the largest qint64
    // when the disk cannot be queried.
    if (!ZipArchive::unpackFile(archivePath, DatabaseLocation::FileName, incoming,
                                disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max(), &error))
        return failed(QStringLiteral("Nie można rozpakować archiwum:\n") + error);
    QFile::setPermissions(incoming, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                        | QFile::ReadOther | QFile::WriteOther);

    // The new file is checked under a name of its own before anything is swapped.
    QTemporaryDir checkFolder(target.folder() + QStringLiteral(".sprawdzanie-XXXXXX"));
    // An invalid check folder leaves checked empty, and the next test treats that as failure.
    const QString checked = checkFolder.isValid() ? checkFolder.filePath(DatabaseLocation::FileName) : QString();
    QFile::setPermissions(checkFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::WriteOther | QFile::ExeOther);
    // On failure the unpacked file is deleted, so nothing is left beside the live database.
    if (checked.isEmpty() || !QFile::rename(incoming, checked)) {
        QFile::remove(incoming);
        return failed(QStringLiteral("Nie można przygotować odtwarzanej bazy danych w ") + target.folder());
    }
    const DatabaseLocation checkLocation = beside(target, checkFolder.path());
    // The check never touches the live file, and any failure return deletes checkFolder and the
    // file in it on scope exit.
    QString problem = openingProblem(checkLocation);
    if (problem.isEmpty()) {
        const DatabaseService::Validation check = DatabaseService(checkLocation).validate();
        if (!check.clean())
            problem = check.failure.isEmpty() ? check.errors.join(QLatin1Char('\n')) : check.failure;
    }
    if (!problem.isEmpty())
        return failed(QStringLiteral("Kopia zapasowa nie nadaje się do odtworzenia:\n") + problem);

    Result result;
    if (replacing) {
        result.keptAside = liveFile + QStringLiteral(".przed-odtworzeniem-") + suffix;
        // If the live file cannot be moved aside, the checked copy goes with checkFolder and the
        // live file stays where it was.
        if (!QFile::rename(liveFile, result.keptAside))
            return failed(QStringLiteral("Nie można odłożyć bieżącej bazy danych ") + liveFile);
    }
    // If the new file cannot take the live name, the kept-aside file is renamed back.
    if (!QFile::rename(checked, liveFile)) {
        if (replacing)
            QFile::rename(result.keptAside, liveFile);
        return failed(QStringLiteral("Nie można zastąpić bazy danych ") + liveFile);
    }
    // A final open through the real location; if it fails, the new file is deleted and the
    // previous one renamed back.
    if (const QString opening = openingProblem(target); !opening.isEmpty()) {
        QFile::remove(liveFile);
        if (replacing)
            QFile::rename(result.keptAside, liveFile);
        return failed(QStringLiteral("Odtworzona baza danych nie daje się otworzyć; bieżąca pozostała bez zmian:\n") + opening);
    }
    result.ok = true;
    // keptAside stays empty when there was no previous file.
    result.archivePath = archivePath;
    return result;
}

} // namespace vortan::store::Backup
