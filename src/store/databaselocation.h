#pragma once

#include <QString>

namespace vortan::store {

// Where the practice database lives, as VORTAN.INI [SQL] Database names it: a folder, optionally
// preceded by a server and a colon. The file name vortan.fdb is appended by the program.
//   /home/gabinet/DANE/         embedded, the engine opens the file itself
//   serwer:/srv/vortan/         through the Firebird server on "serwer"
//   192.168.1.5:\srv\vortan\    the Windows "IP:\PATH" form, mapped to 192.168.1.5:/srv/vortan/
//   192.168.1.5:D:\VORTAN\      a Windows server's own path, kept as written
class DatabaseLocation
{
public:
    static DatabaseLocation fromIniValue(const QString &value);
    static DatabaseLocation embeddedFolder(const QString &folder);

    bool isEmpty() const { return m_folder.isEmpty(); }
    bool isServer() const { return !m_server.isEmpty(); }
    QString server() const { return m_server; }
    QString folder() const { return m_folder; } // always ends with its separator

    // What the Firebird client attaches to: [server:]folder/vortan.fdb
    QString connectionString() const;
    // What goes back into VORTAN.INI: the connection string up to and including its last separator.
    QString iniValue() const;
    // The database file on this machine (embedded only).
    QString localFilePath() const;

    static const QString FileName;

private:
    QString m_server;
    QString m_folder;
};

} // namespace vortan::store
