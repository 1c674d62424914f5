#pragma once

#include "databaselocation.h"

#include <QString>
#include <QStringList>

namespace vortan::store {

// The database engine's own services on a practice database: a consistent copy made while other
// workstations go on working (a backup file of the engine, restored into a plain database file),
// and the engine's validation. Embedded databases are served by the engine inside this program;
// a server database by the server, whose folders then hold the files named here.
class DatabaseService
{
public:
    explicit DatabaseService(const DatabaseLocation &database);

    // The engine's backup of the database into backupFile (it must not exist yet).
    bool backup(const QString &backupFile, QString *error) const;
    // A new database file made from a backup file (the file must not exist yet), on the same
    // machine as this service's database.
    bool restore(const QString &backupFile, const QString &newDatabasePath, QString *error) const;

    struct Validation
    {
        bool done = false;     // the check ran to its end
        QStringList errors;    // damage to the data: the database needs care
        QStringList warnings;  // leftovers an interrupted write leaves behind; harmless
        QString failure;       // why the check could not run
        bool clean() const { return done && errors.isEmpty(); }
    };
    // The engine's full check of the database's pages, records and indexes.
    Validation validate() const;

    // "host:service_mgr", or "service_mgr" for the engine inside this program.
    QString serviceName() const;

private:
    DatabaseLocation m_database;
};

} // namespace vortan::store
