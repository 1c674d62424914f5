#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vortan::test {

// The local Firebird server for tests of several workstations on one database. Started on loopback
// by the project's script when it is not running yet.
class FirebirdServer
{
public:
    // True when the server answers on 127.0.0.1:3050 (starting it if needed); *why says otherwise.
    static bool ensureRunning(QString *why);
};

// A folder the server (running as its own user) may create databases in.
class ServerFolder
{
public:
    ServerFolder();
    QString path() const { return m_dir.path(); }
    // The VORTAN.INI form of this folder through the server on loopback.
    QString iniValue() const { return QStringLiteral("localhost:") + m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

// A fresh delivered database on the server (started when needed), for tests of several
// workstations: isValid() tells whether it could be made, error() why not.
class ServerDatabase : public ServerFolder
{
public:
    ServerDatabase();
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QString m_error;
};

} // namespace vortan::test
