#include "workstationconfig.h"

#include "core/inifile.h"
#include "core/windowspath.h"
#include "core/workstationsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace vortan::config {

namespace {

using Item = WorkstationConfig::Item;
using Two = WorkstationSettings::TwoLineFile;

struct IniItem
{
    Item item;
    Setting setting;
};

const IniItem IniItems[] = {
    {Item::ImagingMode, Setting::ImagingMode},         {Item::Attachments, Setting::AttachmentsPath},
    {Item::RsvExe, Setting::RsvExePath},               {Item::RsvImages, Setting::RsvImagePath},
    {Item::DrSuni, Setting::DrSuniPath},               {Item::MediadentData, Setting::MediadentIniPath},
    {Item::MediadentImages, Setting::MediadentPatientPath},
};

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString localFolder(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    return trimmed.isEmpty() ? QString() : WindowsPath::toLocal(trimmed);
}

bool holdsFile(const QString &folder, const QString &name)
{
    const QString local = localFolder(folder);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        return false;
    // Looked up without regard to case, as Windows finds "tw.exe" for "TW.EXE".
    for (const QString &entry : QDir(local).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void WorkstationConfig::read()
{
    m_read.clear();
    for (const IniItem &i : IniItems)
        m_read.insert(i.item, WorkstationSettings::text(i.setting));
    m_read.insert(Item::Mediadent, flag(WorkstationSettings::boolean(Setting::Mediadent)));
    m_read.insert(Item::MediadentLog, flag(WorkstationSettings::boolean(Setting::MediadentLogSave)));
    m_read.insert(Item::VixWinDbMode, WorkstationSettings::text(Setting::VixWinDbMode));
    const QStringList trophy = WorkstationSettings::twoLines(Two::Trophy);
    const QStringList kodak = WorkstationSettings::twoLines(Two::Kodak);
    m_read.insert(Item::TrophyProgram, trophy.value(0));
    m_read.insert(Item::TrophyData, trophy.value(1));
    m_read.insert(Item::KodakProgram, kodak.value(0));
    m_read.insert(Item::KodakData, kodak.value(1));
    m_current = m_read;
}

bool WorkstationConfig::isModified() const
{
    return m_current != m_read;
}

QStringList WorkstationConfig::write(const QList<Item> &items)
{
    const auto wanted = [&](Item item) { return (items.isEmpty() || items.contains(item)) && isChanged(item); };
    QStringList failures;
    const auto fail = [&](const QString &file) { failures << QStringLiteral("Nie można zapisać pliku ") + file; };
    for (const IniItem &i : IniItems)
        if (wanted(i.item)) {
            if (WorkstationSettings::setText(i.setting, m_current.value(i.item)))
                m_read.insert(i.item, m_current.value(i.item));
            else
                fail(QString::fromLatin1(WorkstationSettings::definition(i.setting).file));
        }
    const std::pair<Item, Setting> flags[] = {{Item::Mediadent, Setting::Mediadent},
                                              {Item::MediadentLog, Setting::MediadentLogSave},
                                              {Item::VixWinDbMode, Setting::VixWinDbMode}};
    for (const auto &[item, setting] : flags)
        if (wanted(item)) {
            if (WorkstationSettings::setText(setting, m_current.value(item)))
                m_read.insert(item, m_current.value(item));
            else
                fail(QString::fromLatin1(WorkstationSettings::definition(setting).file));
        }
    const std::tuple<Two, Item, Item, const char *> twoLineFiles[] = {
        {Two::Trophy, Item::TrophyProgram, Item::TrophyData, "trophy.ini"},
        {Two::Kodak, Item::KodakProgram, Item::KodakData, "kodak.ini"}};
    for (const auto &[file, program, data, name] : twoLineFiles)
        if (wanted(program) || wanted(data)) {
            if (WorkstationSettings::setTwoLines(file, m_current.value(program), m_current.value(data))) {
                m_read.insert(program, m_current.value(program));
                m_read.insert(data, m_current.value(data));
            } else {
                fail(QString::fromLatin1(name));
            }
        }
    return failures;
}

int WorkstationConfig::modePosition(const QString &mode)
{
    bool ok = false;
    const int position = mode.toInt(&ok);
    return ok && mode.size() == 1 && position >= 0 && position <= 5 ? position : -1;
}

int WorkstationConfig::vixWinCooperationMode()
{
    const QString dbMode = WorkstationSettings::fileExists(Setting::VixWinDbMode)
                               ? WorkstationSettings::text(Setting::VixWinDbMode).trimmed()
                               : QString();
    const QString folder = localFolder(WorkstationSettings::text(Setting::VixWinFolder));
    bool ok = false;
    if (!WorkstationSettings::text(Setting::VixWinFolder).trimmed().isEmpty()) {
        if (folder.isEmpty())
            return -1;
        const IniFile vixwin = IniFile::inFolder(folder, QStringLiteral("vixwin.ini"));
        if (!vixwin.exists())
            return -1;
        if (dbMode == QLatin1String("2"))
            return 2;
        const int mode = vixwin.value(QStringLiteral("System"), QStringLiteral("Database")).trimmed().toInt(&ok);
        return ok && mode >= 0 && mode <= 2 ? mode : -1;
    }
    const int mode = dbMode.toInt(&ok);
    return ok && mode >= 0 && mode <= 2 ? mode : -1;
}

QString WorkstationConfig::withDrive(const QString &path, const QString &drive)
{
    const QString letter = drive.trimmed();
    if (letter.size() != 1 || path.isEmpty())
        return path;
    return letter + path.mid(1);
}

namespace FolderChecks {

QString trophyProgram(const QString &folder)
{
    return holdsFile(folder, QStringLiteral("TW.EXE")) ? QString()
                                                       : QStringLiteral("Ustawiony katalog programu Trophy jest niepoprawny !");
}

QString trophyData(const QString &folder)
{
    return holdsFile(folder, QStringLiteral("patients.dbf"))
               ? QString()
               : QStringLiteral("Ustawiony katalog danych Trophy jest niepoprawny !");
}

QString kodakProgram(const QString &folder)
{
    return holdsFile(folder, QStringLiteral("TW.EXE")) ? QString()
                                                       : QStringLiteral("Ustawiony katalog programu Kodak jest niepoprawny !");
}

Attachments attachments(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return Attachments::Empty;
    const QString local = localFolder(folder);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        return Attachments::Missing;
    // Trying is the only sure test: permissions alone miss read-only mounts.
    QTemporaryFile probe(QDir(local).filePath(QStringLiteral(".vortan-XXXXXX")));
    return probe.open() ? Attachments::Usable : Attachments::NotWritable;
}

QString attachmentsMissingQuestion(const QString &folder)
{
    return QStringLiteral("Folder załączników nie istnieje:\n") + folder.trimmed()
           + QStringLiteral("\nCzy utworzyć go teraz ?");
}

QString attachmentsNotWritableMessage(const QString &folder)
{
    return QStringLiteral("W folderze załączników nie można zapisywać plików:\n") + folder.trimmed();
}

bool createFolder(const QString &folder)
{
    const QString local = localFolder(folder);
    return !local.isEmpty() && QDir().mkpath(local);
}

} // namespace FolderChecks

} // namespace vortan::config
