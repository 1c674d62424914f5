/*
 * Opens and closes named QIBASE (Firebird) connections with the program's fixed user, and
 * classifies Firebird errors. Every open first runs a one-time environment setup, then drops any
 * connection of the same name so the name never keeps a stale handle. Callers must let their
 * QSqlDatabase copies go out of scope before close() removes the name.
 */
#include "connection.h"

#include "embeddedengine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include <unistd.h>

namespace vortan::store {

const QString Connection::User = QStringLiteral("vortan");
const QString Connection::Password = QStringLiteral("qelmur");

void Connection::prepareEnvironment()
{
    // The lambda runs once per process, on the first open; the static bool exists only to make it
    // run once.
    static const bool prepared = [] {
        EmbeddedEngine::shareDatabaseFiles();
        // A lock folder already set in the environment is left as it is.
        if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            return true;
        const QFileInfo shared(QStringLiteral("/tmp/firebird"));
        // When /tmp/firebird exists but this user cannot write to it, lock files go to a per-user
        // folder such as /tmp/firebird-1000.
        if (!shared.exists() || shared.isWritable())
            return true;
        const QString own = QDir::tempPath() + QStringLiteral("/firebird-") + QString::number(getuid());
        QDir().mkpath(own);
        qputenv("FIREBIRD_LOCK", own.toLocal8Bit());
        return true;
    }();
    Q_UNUSED(prepared);
}

QSqlDatabase Connection::open(const QString &connectionName, const QString &databaseString,
                              QString *error)
{
    prepareEnvironment();
    // Reopening under a used name first closes and removes the old connection.
    close(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(databaseString);
    db.setUserName(User);
    db.setPassword(Password);
    if (db.open())
        return db;
    if (error)
        *error = db.lastError().text();
    // The local handle is cleared before removeDatabase so no copy of the connection is still in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    return QSqlDatabase();
}

void Connection::close(const QString &connectionName)
{
    // Closing an unknown name does nothing.
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// The message text is checked too, for errors whose native code is not -803.
bool Connection::isDuplicateKey(const QSqlError &error)
{
    // QIBASE reports the SQLCODE as the native code: -803 is "violation of PRIMARY or UNIQUE KEY".
    return error.nativeErrorCode() == QLatin1String("-803")
        || error.databaseText().contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

bool Connection::isLockConflict(const QSqlError &error)
{
    const QString text = error.databaseText();
    // Any of these texts in the server's message counts as a conflict, compared
    // case-insensitively.
    for (const char *sign : {"lock time-out", "deadlock", "update conflicts with concurrent update",
                             "lock conflict"})
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace vortan::store
