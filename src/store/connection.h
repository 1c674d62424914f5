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

    // Firebird's duplicate-key error (a lost race for the same ID between workstations).
    static bool isDuplicateKey(const class QSqlError &error);
};

} // namespace vortan::store
