#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vortan::store {

// Opening a Firebird connection the one way the program does it: the QIBASE driver, the
// practice's database user, read committed, every statement committing on its own.
class Connection
{
public:
    static const QString User;
    static const QString Password;

    // Opens (or reopens) the named connection. On failure the error text is returned in *error and
    // the connection is removed again.
    static QSqlDatabase open(const QString &connectionName, const QString &databaseString,
                             QString *error);
    static void close(const QString &connectionName);

    // Once per process, before the Firebird client is first used: when the shared lock folder of
    // the engine belongs to the server's own user (a machine that also runs the Firebird server),
    // embedded work by an ordinary user gets a lock folder of its own instead of failing; and the
    // embedded engine shares database files between this user's processes (EmbeddedEngine).
    static void prepareEnvironment();

    // Firebird's duplicate-key error (a lost race for the same ID between workstations).
    static bool isDuplicateKey(const class QSqlError &error);
    // A row another workstation is writing at this moment (the lock wait ran out, a deadlock) or
    // wrote since this transaction began.
    static bool isLockConflict(const class QSqlError &error);
};

} // namespace vortan::store
