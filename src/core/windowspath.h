#pragma once

#include <QString>

namespace vortan {

// Paths as the Windows programs stored them ("X:\Gabinet\Zalaczniki", "C:/TW") on this computer.
// A drive letter is mapped through VORTAN.INI's [Drives] section (C=/home/gabinet/c); both
// separators are accepted; a component missing in its exact spelling is looked up without regard
// to case, as Windows would find it. A local path ("/srv/vortan") passes through.
namespace WindowsPath {

// The local path; empty when a drive letter has no mapping (so nothing is ever created at a
// guessed place), or for an empty path.
QString toLocal(const QString &stored);
// The drive letter of a Windows path ("X"), empty for other paths.
QString driveOf(const QString &stored);
// The message for a drive without a mapping.
QString unmappedDriveMessage(const QString &stored);

} // namespace WindowsPath

} // namespace vortan
