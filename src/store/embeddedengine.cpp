#include "embeddedengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace vortan::store {

namespace {

const QString ConfName = QStringLiteral("firebird.conf");

bool isEngineRoot(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1Char('/') + ConfName) && QFileInfo(folder + QStringLiteral("/plugins")).isDir();
}

// The character-set modules are refused when reached through a link from another folder: they
// are copied (once, and again after an update of the engine); their configuration is linked.
bool copyIntl(const QString &from, const QString &to)
{
    QDir target(to);
    QFile::remove(to); // a link made by an older version of this folder
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files)) {
        const QString copy = target.filePath(file.fileName());
        const QFileInfo existing(copy);
        if (file.suffix() != QLatin1String("so")) {
            if (!existing.isSymLink() && !QFile::link(file.absoluteFilePath(), copy) && !QFileInfo::exists(copy))
                return false;
            continue;
        }
        if (existing.exists() && existing.size() == file.size() && existing.lastModified() >= file.lastModified())
            continue;
        const QString part = copy + QStringLiteral(".part") + QString::number(getpid());
        QFile::remove(part);
        if (!QFile::copy(file.absoluteFilePath(), part))
            return false;
        QFile::remove(copy);
        if (!QFile::rename(part, copy) && !QFileInfo::exists(copy))
            return false;
        QFile::remove(part);
    }
    return true;
}

} // namespace

QString EmbeddedEngine::installedRoot()
{
    QStringList candidates;
    // Debian and Ubuntu keep the engine under the multiarch library folder.
    for (const QFileInfo &arch : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << arch.filePath() + QStringLiteral("/firebird/3.0");
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &candidate : candidates)
        if (isEngineRoot(candidate))
            return candidate;
    return {};
}

bool EmbeddedEngine::writeRoot(const QString &installedRoot, const QString &folder)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QDir installed(installedRoot);
    // With a root of its own the engine looks for every configuration file there, also those a
    // distribution keeps in its own folder (Debian: /etc/firebird/3.0/fbintl.conf).
    const QDir confFolder(QFileInfo(installed.filePath(ConfName)).canonicalPath());
    QFileInfoList entries = installed.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &conf : confFolder.entryInfoList({QStringLiteral("*.conf")}, QDir::Files))
        if (!installed.exists(conf.fileName()))
            entries << conf;
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (entry.fileName() == ConfName)
            continue;
        if (entry.fileName() == QLatin1String("intl") && entry.isDir()) {
            if (!copyIntl(entry.absoluteFilePath(), dir.filePath(entry.fileName())))
                return false;
            continue;
        }
        const QString link = dir.filePath(entry.fileName());
        if (QFileInfo(link).symLinkTarget() == entry.absoluteFilePath())
            continue;
        QFile::remove(link);
        // Another process of the user may be making the same link this moment: what counts is
        // that it is there afterwards.
        if (!QFile::link(entry.absoluteFilePath(), link) && !QFileInfo::exists(link))
            return false;
    }
    QFile original(installed.filePath(ConfName));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    QByteArray conf;
    for (const QByteArray &line : original.readAll().split('\n'))
        if (!line.trimmed().toLower().startsWith("servermode"))
            conf += line + '\n';
    conf += "# Several processes of this user may open one database file.\nServerMode = SuperClassic\n";
    QFile current(dir.filePath(ConfName));
    if (current.open(QIODevice::ReadOnly) && current.readAll() == conf)
        return true;
    current.close();
    QSaveFile file(dir.filePath(ConfName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(conf);
    return file.commit();
}

QString EmbeddedEngine::shareDatabaseFiles()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return {};
    const QString installed = installedRoot();
    if (installed.isEmpty())
        return {};
    // A folder only this user writes to: the engine loads its plugins through these links.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/vortan/firebird-") + QString::number(getuid());
    if (!writeRoot(installed, folder))
        return {};
    qputenv("FIREBIRD", QFile::encodeName(folder));
    return folder;
}

} // namespace vortan::store
