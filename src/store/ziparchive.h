#pragma once

#include <QString>
#include <QStringList>

namespace vortan::store {

// ZIP archives of one file, as the practice's backups are: the file stored under its own name,
// deflated at the highest level.
namespace ZipArchive {

// Packs the file into a new archive at archivePath. The archive appears whole or not at all: it is
// written beside its place under another name and renamed at the end.
bool packFile(const QString &filePath, const QString &archivePath, QString *error);

// Unpacks the entry of that name (no folders) into targetPath, which must not exist yet; refused
// when the entry is larger than maxBytes. A partly written file is removed again.
bool unpackFile(const QString &archivePath, const QString &entryName, const QString &targetPath,
                qint64 maxBytes, QString *error);

// The names of the archive's entries; empty when it cannot be read.
QStringList entries(const QString &archivePath);

} // namespace ZipArchive

} // namespace vortan::store
