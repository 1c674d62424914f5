/*
 * Wraps libzip to pack one file into a ZIP archive, unpack one entry from it and list its entry
 * names. Each function opens the archive by its encoded file name and always releases the libzip
 * handle before returning. packFile() and unpackFile() report a failure as text through an
 * optional error pointer, and each removes the file it was writing when it fails.
 */
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <zip.h>

namespace vortan::store::ZipArchive {

namespace {

// Turns a libzip error code from zip_open into readable text. The zip_error_t is initialised with
// the code and released after its text has been copied into a QString.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

bool packFile(const QString &filePath, const QString &archivePath, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(filePath).isFile())
        return fail(QStringLiteral("Brak pliku ") + filePath);
    // A leftover file from an earlier attempt is removed first, because ZIP_EXCL makes zip_open
    // fail on an existing file.
    const QString partial = archivePath + QStringLiteral(".tworzenie");
    QFile::remove(partial);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive)
        return fail(zipErrorText(code));
    // Reads the whole file (offset 0, length -1). When zip_file_add fails, the source is still the
    // caller's, so it is freed here before the archive is discarded.
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(filePath).constData(), 0, -1);
    const QByteArray name = QFileInfo(filePath).fileName().toUtf8();
    const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        QFile::remove(partial);
        return fail(why);
    }
    // Deflate level 9, the highest. Nothing is written until zip_close, which is why that call is
    // where writing failures show up.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    if (zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(partial);
        return fail(why);
    }
    // Replacing an archive of the same name is the caller's decision, made before.
    QFile::remove(archivePath);
    if (!QFile::rename(partial, archivePath)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Nie można zapisać ") + archivePath);
    }
    return true;
}

bool unpackFile(const QString &archivePath, const QString &entryName, const QString &targetPath, qint64 maxBytes,
                QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // An existing target is refused up front. The NewOnly open below also refuses a file that
    // appears in between.
    if (QFileInfo::exists(targetPath))
        return fail(QStringLiteral("Plik już istnieje: ") + targetPath);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return fail(zipErrorText(code));
    const QByteArray name = entryName.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_NOCASE matches the entry name in any case. An entry that does not record its size is
    // treated like a missing one, because the size check below needs it.
    if (zip_stat(archive, name.constData(), ZIP_FL_NOCASE, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        zip_discard(archive);
        return fail(QStringLiteral("Archiwum nie zawiera pliku ") + entryName);
    }
    if (qint64(stat.size) > maxBytes) {
        zip_discard(archive);
        return fail(QStringLiteral("Plik w archiwum jest zbyt duży."));
    }
    zip_file_t *entry = zip_fopen_index(archive, stat.index, 0);
    QFile target(targetPath);
    if (!entry || !target.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        const QString why = entry ? target.errorString() : QString::fromLocal8Bit(zip_strerror(archive));
        if (entry)
            zip_fclose(entry);
        zip_discard(archive);
        return fail(why);
    }
    // The entry is copied in 1 MiB pieces. The running total is checked too, because the size
    // recorded in the archive can differ from what actually decompresses.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    QString why;
    for (;;) {
        const zip_int64_t read = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            ok = false;
            why = QString::fromLocal8Bit(zip_file_strerror(entry));
            break;
        }
        if (read == 0)
            break;
        total += read;
        if (total > maxBytes || target.write(buffer.constData(), read) != read) {
            ok = false;
            why = total > maxBytes ? QStringLiteral("Plik w archiwum jest zbyt duży.") : target.errorString();
            break;
        }
    }
    zip_fclose(entry);
    zip_discard(archive);
    // Data written but not yet flushed can still fail. Any failure removes the partly written
    // target, so no truncated file is left behind.
    if (ok && !target.flush()) {
        ok = false;
        why = target.errorString();
    }
    target.close();
    if (!ok) {
        QFile::remove(targetPath);
        return fail(why);
    }
    return true;
}

// Names that libzip cannot return are skipped, so the list can be shorter than the entry count.
QStringList entries(const QString &archivePath)
{
    QStringList names;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = zip_get_name(archive, zip_uint64_t(i), 0))
            names << QString::fromUtf8(name);
    zip_discard(archive);
    return names;
}

} // namespace vortan::store::ZipArchive
