#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QImage;

namespace vortan::imaging {

// One attached file of a patient as the ZAŁĄCZNIKI list shows it.
struct AttachmentEntry
{
    QString name;
    qint64 size = 0;
    QDateTime written; // the last write, local time
};

// The folder of a patient's attached files: the attachments root and the patient's number. The
// files are plain files; the database knows nothing of them. Every name a person types is checked
// to stay inside the folder, and no file is replaced without the caller having asked.
class AttachmentFolder
{
public:
    AttachmentFolder(const QString &root, int patientId);

    static const QString NoRootWarning;

    // The patient's folder; empty when there is no root or no patient.
    QString path() const;
    bool isUsable() const { return !path().isEmpty(); }
    // Creates the folder when it is missing; false when that fails.
    bool ensureExists() const;

    // The files of the folder (no subfolders), by the time of their last write, oldest first.
    QList<AttachmentEntry> entries() const;

    // The size column: "1023 B", "1,00 kB", "1,50 MB", "2,00 GB" (decimal comma of the locale).
    static QString sizeText(qint64 bytes);
    // The date columns: "yyyy-mm-dd hh:nn:ss".
    static QString dateText(const QDateTime &when);

    // Why a typed name cannot be a file of the folder (a separator, "..", NUL, nothing); empty when
    // it can.
    static QString nameProblem(const QString &name);
    static const QString UnsafeNameMessage;

    bool contains(const QString &name) const;
    QString filePath(const QString &name) const;

    enum class Result { Done, Exists, Failed };
    // Copies a file in under its own name; an existing file of that name is never replaced.
    Result add(const QString &sourcePath) const;
    // Deletes one file of the folder.
    bool remove(const QString &name) const;
    // Renames within the folder; Exists when the new name is taken and replacing was not allowed.
    Result rename(const QString &from, const QString &to, bool replace, QString *error = nullptr) const;
    // Writes a scanned page as `name`.jpg at quality 98, atomically; Exists when the file is there
    // and replacing was not allowed.
    Result saveScan(const QImage &page, const QString &name, bool replace, QString *error = nullptr) const;
    static QString scanFileName(const QString &typedName) { return typedName + QStringLiteral(".jpg"); }

private:
    QString m_root;
    int m_patientId;
};

} // namespace vortan::imaging
