#include "attachmentfolder.h"

#include "picturerules.h"

#include "core/windowspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vortan::imaging {

const QString AttachmentFolder::NoRootWarning =
    QStringLiteral("Aby korzystać z tej opcji, należy wskazać ścieżkę zapisu załączników w konfiguracji programu:\n"
                   "Menu: Program -> Konfiguracja");
const QString AttachmentFolder::UnsafeNameMessage =
    QStringLiteral("Nazwa pliku nie może zawierać znaków \"/\", \"\\\", \":\" ani \"..\", zaczynać się kropką ani być pusta.");

AttachmentFolder::AttachmentFolder(const QString &root, int patientId) : m_root(root), m_patientId(patientId) {}

QString AttachmentFolder::path() const
{
    // An empty root, or a Windows drive this computer has no folder for, gives no folder at all,
    // so nothing is ever created at the top of the file system or beside the program.
    const QString root = WindowsPath::toLocal(m_root);
    if (root.isEmpty() || m_patientId <= 0)
        return {};
    return QDir(root).filePath(QString::number(m_patientId));
}

bool AttachmentFolder::ensureExists() const
{
    return isUsable() && QDir().mkpath(path());
}

QList<AttachmentEntry> AttachmentFolder::entries() const
{
    QList<AttachmentEntry> result;
    if (!isUsable())
        return result;
    // Hidden files (".~lock" files of an open document and the like) are no attachments.
    const QFileInfoList files = QDir(path()).entryInfoList(QDir::Files | QDir::System);
    for (const QFileInfo &file : files)
        result << AttachmentEntry{file.fileName(), file.size(), file.lastModified()};
    std::stable_sort(result.begin(), result.end(), [](const AttachmentEntry &a, const AttachmentEntry &b) {
        return dateText(a.written) < dateText(b.written);
    });
    return result;
}

QString AttachmentFolder::sizeText(qint64 bytes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    constexpr qint64 kilo = 1024, mega = kilo * 1024, giga = mega * 1024;
    if (bytes < kilo)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mega)
        return locale.toString(double(bytes) / kilo, 'f', 2) + QStringLiteral(" kB");
    if (bytes < giga)
        return locale.toString(double(bytes) / mega, 'f', 2) + QStringLiteral(" MB");
    return locale.toString(double(bytes) / giga, 'f', 2) + QStringLiteral(" GB");
}

QString AttachmentFolder::dateText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString AttachmentFolder::nameProblem(const QString &name)
{
    // A leading dot would hide the file from the list.
    if (!isPlainFileName(name) || name.contains(QLatin1String("..")) || name.trimmed().isEmpty() || name.startsWith(u'.'))
        return UnsafeNameMessage;
    return {};
}

bool AttachmentFolder::contains(const QString &name) const
{
    return isUsable() && nameProblem(name).isEmpty() && QFileInfo::exists(filePath(name));
}

QString AttachmentFolder::filePath(const QString &name) const
{
    return QDir(path()).filePath(name);
}

AttachmentFolder::Result AttachmentFolder::add(const QString &sourcePath) const
{
    const QString name = QFileInfo(sourcePath).fileName();
    if (!ensureExists() || !nameProblem(name).isEmpty())
        return Result::Failed;
    if (QFileInfo::exists(filePath(name)))
        return Result::Exists;
    return QFile::copy(sourcePath, filePath(name)) ? Result::Done : Result::Failed;
}

bool AttachmentFolder::remove(const QString &name) const
{
    return isUsable() && nameProblem(name).isEmpty() && QFile::remove(filePath(name));
}

AttachmentFolder::Result AttachmentFolder::rename(const QString &from, const QString &to, bool replace,
                                                  QString *error) const
{
    if (const QString problem = nameProblem(to); !problem.isEmpty() || !nameProblem(from).isEmpty()) {
        if (error)
            *error = problem.isEmpty() ? UnsafeNameMessage : problem;
        return Result::Failed;
    }
    if (from == to)
        return Result::Done;
    const QString target = filePath(to);
    // A name differing only in letter case is the same file on some disks: no replacing then.
    const QString source = QFileInfo(filePath(from)).canonicalFilePath();
    const bool sameFile = !source.isEmpty() && source == QFileInfo(target).canonicalFilePath();
    if (!sameFile && QFileInfo::exists(target) && !replace)
        return Result::Exists;
    // One rename that replaces the target in a single step: a failure leaves both files as they were.
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(filePath(from)).toStdString(), QFile::encodeName(target).toStdString(),
                            failure);
    return failure ? Result::Failed : Result::Done;
}

AttachmentFolder::Result AttachmentFolder::saveScan(const QImage &page, const QString &name, bool replace,
                                                    QString *error) const
{
    const QString fileName = scanFileName(name);
    if (const QString problem = nameProblem(fileName); !problem.isEmpty() || !nameProblem(name).isEmpty()) {
        if (error)
            *error = UnsafeNameMessage;
        return Result::Failed;
    }
    if (!ensureExists()) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć katalogu:\n") + path();
        return Result::Failed;
    }
    if (QFileInfo::exists(filePath(fileName)) && !replace)
        return Result::Exists;
    QSaveFile file(filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    QImageWriter writer(&file, "jpg");
    writer.setQuality(98);
    if (!writer.write(page) || !file.commit()) {
        if (error)
            *error = writer.errorString().isEmpty() ? file.errorString() : writer.errorString();
        file.cancelWriting();
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace vortan::imaging
