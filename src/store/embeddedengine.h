#pragma once

#include <QString>

namespace vortan::store {

// The embedded Firebird engine opens a database file exclusively for one process unless it runs
// in a shared server mode. So that the program and the admin tool (or two copies of the program
// of one user) can work on the same local file at once, each process points the client library
// at a configuration root of its own that differs from the installed one only by
// "ServerMode = SuperClassic"; the processes then coordinate through the lock folder.
class EmbeddedEngine
{
public:
    // Sets FIREBIRD to the shared-mode root, unless FIREBIRD is set already or no installed
    // engine is found. Returns the root used (empty when nothing was changed).
    static QString shareDatabaseFiles();

    // Builds the root in the folder from the installed engine's root: links to everything but
    // firebird.conf, and that file copied with the server mode replaced. False when it cannot.
    static bool writeRoot(const QString &installedRoot, const QString &folder);

    // The installed engine's root folder (the one holding firebird.conf and plugins/), or empty.
    static QString installedRoot();
};

} // namespace vortan::store
