#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vortan::config {

// The workstation's own settings as the configuration window edits them: read once when it opens,
// and written back file by file only where a value was changed, so a file whose page was never
// touched (or one of another program) stays byte for byte as it was.
class WorkstationConfig
{
public:
    enum class Item {
        ImagingMode,     // VORTAN.INI [MODE] Mode, kept as stored even when it names no program
        Mediadent,       // VORTAN.INI [MODE] Mediadent
        Attachments,     // VORTAN.INI [ATTACHMENTS] Path
        TrophyProgram,   // trophy.ini line 1
        TrophyData,      // trophy.ini line 2
        KodakProgram,    // kodak.ini line 1
        KodakData,       // kodak.ini line 2
        RsvExe,          // rsv.ini [RSV] ExePath
        RsvImages,       // rsv.ini [RSV] ImagePath
        DrSuni,          // dr_suni.ini [DrSuni] Path
        MediadentData,   // mediadent.ini [Mediadent] IniPath
        MediadentImages, // mediadent.ini [Mediadent] PatientPath
        MediadentLog,    // mediadent.ini [Mediadent] LogSave, "1" / "0"
        VixWinDbMode,    // gendex.ini [VixWin] DBMode
    };

    // What RSV-Imaging is looked for when rsv.ini does not name it.
    static inline const QString DefaultRsvExe = QStringLiteral("c:\\rsvimaging\\rsv-imaging.exe");
    static inline const QString DefaultRsvImages = QStringLiteral("c:\\rsvimaging\\imagerie\\");

    void read();
    QString value(Item item) const { return m_current.value(item); }
    QString stored(Item item) const { return m_read.value(item); }
    void set(Item item, const QString &value) { m_current.insert(item, value); }
    bool isChanged(Item item) const { return m_current.value(item) != m_read.value(item); }
    bool isModified() const;

    // Writes the changed values of the given items (all of them when empty), then takes what was
    // written as stored. Two-line files are written whole only when a line of theirs changed.
    // Returns the messages of what could not be written.
    QStringList write(const QList<Item> &items = {});

    // The imaging mode as a position of the mode list (0 none .. 5 Kodak); -1 for a stored value
    // that names no program, which is left as it is.
    static int modePosition(const QString &mode);
    // The VixWin cooperation mode as the Gendex group shows it: 1 or 2 by gendex.ini and VixWin's own
    // vixwin.ini; -1 when none can be told.
    static int vixWinCooperationMode();

    // The RSV paths with their drive letter replaced; a drive that is not one letter changes nothing.
    static QString withDrive(const QString &path, const QString &drive);

private:
    QHash<Item, QString> m_read;
    QHash<Item, QString> m_current;
};

// The checks of the folders chosen in the configuration window; each gives the message to show,
// or nothing when the folder is fine.
namespace FolderChecks {
QString trophyProgram(const QString &folder);
QString trophyData(const QString &folder);
QString kodakProgram(const QString &folder);
enum class Attachments { Usable, Empty, Missing, NotWritable };
Attachments attachments(const QString &folder);
inline const QString AttachmentsInvalidMessage = QStringLiteral("Ustawiona ścieżka dostępu jest niepoprawna !");
QString attachmentsMissingQuestion(const QString &folder);
QString attachmentsNotWritableMessage(const QString &folder);
// Creates the folder (and its parents); false when that fails.
bool createFolder(const QString &folder);
} // namespace FolderChecks

} // namespace vortan::config
