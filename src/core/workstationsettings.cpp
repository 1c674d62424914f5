#include "workstationsettings.h"

#include "inifile.h"
#include "programfolder.h"
#include "win1250.h"

#include <QSaveFile>

namespace vortan {

namespace {

using Type = WorkstationSettings::Type;

// File, section, key, type and default of every per-workstation setting.
const QList<WorkstationSettings::Definition> Definitions = {
    {Setting::SqlDatabase, "VORTAN.INI", "SQL", "Database", Type::Text, ""},
    {Setting::ImagesPath, "VORTAN.INI", "Images", "Path", Type::Text, ""},
    {Setting::ImagingMode, "VORTAN.INI", "MODE", "Mode", Type::Text, ""},
    {Setting::Mediadent, "VORTAN.INI", "MODE", "Mediadent", Type::Boolean, "0"},
    {Setting::AttachmentsPath, "VORTAN.INI", "ATTACHMENTS", "Path", Type::Text, ""},
    {Setting::LegacyVixWinFolder, "VORTAN.INI", "VixWin", "VixWin", Type::Text, ""},
    {Setting::LegacyVixWinData, "VORTAN.INI", "VixWin", "VXdata", Type::Text, ""},
    {Setting::LegacyVxQuickLink, "VORTAN.INI", "VixWIn", "VX_QLink", Type::Text, ""},
    {Setting::VixWinFolder, "gendex.ini", "VixWin", "VixWin", Type::Text, ""},
    {Setting::VixWinData, "gendex.ini", "VixWin", "VXData", Type::Text, ""},
    {Setting::VxQuickLink, "gendex.ini", "VixWin", "VX_QLink", Type::Text, ""},
    {Setting::VixWinDbMode, "gendex.ini", "VixWin", "DBMode", Type::Integer, "1"},
    {Setting::RsvExePath, "rsv.ini", "RSV", "ExePath", Type::Text, ""},
    {Setting::RsvImagePath, "rsv.ini", "RSV", "ImagePath", Type::Text, ""},
    {Setting::DrSuniPath, "dr_suni.ini", "DrSuni", "Path", Type::Text, ""},
    {Setting::MediadentIniPath, "mediadent.ini", "Mediadent", "IniPath", Type::Text, ""},
    {Setting::MediadentPatientPath, "mediadent.ini", "Mediadent", "PatientPath", Type::Text, ""},
    {Setting::MediadentLogSave, "mediadent.ini", "Mediadent", "LogSave", Type::Boolean, "0"},
    {Setting::MediadentFormTop, "mediadent.ini", "Mediadent", "FormTop", Type::Integer, "0"},
    {Setting::MediadentFormLeft, "mediadent.ini", "Mediadent", "FormLeft", Type::Integer, "0"},
    {Setting::PosnetPort, "posnet.ini", "Thermal", "Port", Type::Text, ""},
    {Setting::PosnetSpeed, "posnet.ini", "Thermal", "Speed", Type::Integer, "0"},
    {Setting::TwainSourceId, "TWAIN.INI", "TWAIN", "SourceID", Type::Integer, "-1"},
    {Setting::TwainSourceName, "TWAIN.INI", "TWAIN", "SourceName", Type::Text, ""},
};

QString latin(const char *text) { return QString::fromLatin1(text); }

IniFile fileOf(const char *name)
{
    return IniFile::inFolder(ProgramFolder::path(), latin(name));
}

IniFile fileOf(Setting setting)
{
    return fileOf(WorkstationSettings::definition(setting).file);
}

// Windows reads a boolean as a number, any but 0 meaning yes; "true"/"false" are read too.
bool booleanOf(const QString &value, bool fallback)
{
    const QString v = value.trimmed().toLower();
    bool number = false;
    const int n = v.toInt(&number);
    if (number)
        return n != 0;
    if (v == QLatin1String("true") || v == QLatin1String("t"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("f"))
        return false;
    return fallback;
}

QString twoLineName(WorkstationSettings::TwoLineFile file)
{
    return file == WorkstationSettings::TwoLineFile::Trophy ? QStringLiteral("trophy.ini")
                                                           : QStringLiteral("kodak.ini");
}

} // namespace

const WorkstationSettings::Definition &WorkstationSettings::definition(Setting setting)
{
    for (const Definition &definition : Definitions)
        if (definition.setting == setting)
            return definition;
    Q_UNREACHABLE();
}

const QList<WorkstationSettings::Definition> &WorkstationSettings::all()
{
    return Definitions;
}

bool WorkstationSettings::fileExists(Setting setting)
{
    return fileOf(setting).exists();
}

QString WorkstationSettings::text(Setting setting)
{
    const Definition &d = definition(setting);
    return fileOf(setting).value(latin(d.section), latin(d.key), latin(d.defaultValue));
}

int WorkstationSettings::integer(Setting setting)
{
    const Definition &d = definition(setting);
    return fileOf(setting).intValue(latin(d.section), latin(d.key), QByteArray(d.defaultValue).toInt());
}

bool WorkstationSettings::boolean(Setting setting)
{
    const Definition &d = definition(setting);
    return booleanOf(text(setting), booleanOf(latin(d.defaultValue), false));
}

bool WorkstationSettings::setText(Setting setting, const QString &value)
{
    const Definition &d = definition(setting);
    IniFile file = fileOf(setting);
    return file.setValue(latin(d.section), latin(d.key), value);
}

bool WorkstationSettings::setInteger(Setting setting, int value)
{
    return setText(setting, QString::number(value));
}

bool WorkstationSettings::setBoolean(Setting setting, bool value)
{
    return setText(setting, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString WorkstationSettings::posnetVatRate(QChar letter)
{
    return fileOf("posnet.ini").value(QStringLiteral("VAT"), QString(letter));
}

bool WorkstationSettings::setPosnetVatRate(QChar letter, const QString &rate)
{
    IniFile file = fileOf("posnet.ini");
    return file.setValue(QStringLiteral("VAT"), QString(letter), rate);
}

QStringList WorkstationSettings::twoLines(TwoLineFile file)
{
    const QStringList lines = IniFile::inFolder(ProgramFolder::path(), twoLineName(file)).lines();
    // Both lines or nothing: a file with one line leaves both folders empty.
    if (lines.size() < 2)
        return {QString(), QString()};
    return {lines.at(0).trimmed(), lines.at(1).trimmed()};
}

bool WorkstationSettings::setTwoLines(TwoLineFile file, const QString &programFolder, const QString &dataFolder)
{
    bool ok = false;
    const QByteArray bytes = Win1250::encode(programFolder + QStringLiteral("\r\n") + dataFolder + QStringLiteral("\r\n"), &ok);
    if (!ok)
        return false;
    QSaveFile out(IniFile::inFolder(ProgramFolder::path(), twoLineName(file)).path());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(bytes);
    return out.commit();
}

QStringList WorkstationSettings::pkwiuLines()
{
    QStringList lines = IniFile(ProgramFolder::filePath(QStringLiteral("pkwiu.txt"))).lines().mid(0, 2);
    for (QString &line : lines)
        line = line.trimmed();
    while (lines.size() < 2)
        lines << QString();
    return lines;
}

} // namespace vortan
