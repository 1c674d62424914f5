#include "backupcommands.h"

#include "store/backup.h"
#include "store/databaseservice.h"
#include "store/migration.h"

#include <QDate>

namespace vortan::admin {

int backupCommand(const QString &databaseString, const QString &folder, QTextStream &out, QTextStream &err)
{
    // Run by a timer nobody watches: a second run on the same day replaces the day's archive with
    // the fresher copy.
    const store::Backup::Result made = store::Backup::make(store::DatabaseLocation::fromIniValue(databaseString), folder,
                                                           QDate::currentDate(), true);
    if (!made.ok) {
        err << made.message << "\n";
        return 1;
    }
    out << "Kopia Zapasowa została wykonana poprawnie: " << made.archivePath << "\n";
    return 0;
}

int restoreCommand(const QString &archive, const QString &databaseString, QTextStream &out, QTextStream &err)
{
    const store::Backup::Result restored =
        store::Backup::restore(archive, store::DatabaseLocation::fromIniValue(databaseString));
    if (!restored.ok) {
        err << restored.message << "\n";
        return 1;
    }
    out << "Kopia Zapasowa " << archive << " została ODTWORZONA.\n";
    if (!restored.keptAside.isEmpty())
        out << "Poprzednia baza danych została zachowana jako " << restored.keptAside << "\n";
    return 0;
}

int migrateCommand(const QString &oldBackup, const QString &databaseString, QTextStream &out, QTextStream &err)
{
    const store::Migration::Result moved = store::Migration::migrate(
        oldBackup, store::DatabaseLocation::fromIniValue(databaseString),
        [&out](const QString &table) { out << "Przenoszenie tabeli " << table << "...\n" << Qt::flush; });
    for (const store::Migration::TableCount &count : moved.tables)
        if (count.before > 0)
            out << count.table << ": " << count.before << " -> " << count.after << "\n";
    if (!moved.ok) {
        err << moved.message << "\n";
        return 1;
    }
    out << "Dane gabinetu zostały przeniesione do " << databaseString << "\n";
    return 0;
}

int validateCommand(const QString &databaseString, QTextStream &out, QTextStream &err)
{
    const store::DatabaseService::Validation check =
        store::DatabaseService(store::DatabaseLocation::fromIniValue(databaseString)).validate();
    if (!check.done) {
        err << "Nie można sprawdzić bazy danych " << databaseString << ":\n" << check.failure << "\n";
        return 2;
    }
    for (const QString &line : check.errors)
        out << "BŁĄD: " << line << "\n";
    for (const QString &line : check.warnings)
        out << "uwaga: " << line << "\n";
    if (!check.errors.isEmpty()) {
        out << "Baza danych jest uszkodzona (błędów: " << check.errors.size()
            << "). Przed dalszą pracą odtwórz ją z ostatniej kopii zapasowej.\n";
        return 1;
    }
    if (!check.warnings.isEmpty())
        out << "Dane są w porządku. Uwagi dotyczą pozostałości po przerwanym zapisie (np. po wyłączeniu "
               "komputera) i nie wymagają działania.\n";
    else
        out << "Baza danych jest w porządku.\n";
    return 0;
}

} // namespace vortan::admin
