#pragma once

#include <QString>

namespace vortan {

// The one folder that holds everything a workstation keeps beside the program: VORTAN.INI and the
// other INI files, the log, colors.dat, DANE/ with the embedded database, caches and exports.
// $VORTAN_HOME when set, else $XDG_DATA_HOME/vortan (~/.local/share/vortan). The installed program
// folder is read-only on Linux, so nothing is ever written next to the executable.
class ProgramFolder
{
public:
    static QString path();                        // absolute, without a trailing separator
    static QString filePath(const QString &name); // path() + "/" + name
    static bool ensureExists();
};

} // namespace vortan
