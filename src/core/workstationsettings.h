#pragma once

#include <QString>
#include <QStringList>

namespace vortan {

// Every setting that belongs to one workstation, in the INI files of the program folder. This is
// the only place that spells a file, section or key: the rest of the program names a Setting.
// Reading never creates a file; each write reaches its file at once.
enum class Setting {
    // VORTAN.INI
    SqlDatabase,          // folder of the database, optionally "server:" before it
    ImagesPath,           // folder of the patient images
    ImagingMode,          // one digit naming the imaging program beside the system
    Mediadent,            // "1" when the Mediadent bridge is on
    AttachmentsPath,
    LegacyVixWinFolder,   // [VixWin] in VORTAN.INI, read only when gendex.ini does not exist
    LegacyVixWinData,
    LegacyVxQuickLink,
    // gendex.ini
    VixWinFolder,
    VixWinData,
    VxQuickLink,
    VixWinDbMode,
    // rsv.ini
    RsvExePath,
    RsvImagePath,
    // dr_suni.ini
    DrSuniPath,
    // mediadent.ini
    MediadentIniPath,
    MediadentPatientPath,
    MediadentLogSave,
    MediadentFormTop,
    MediadentFormLeft,
    // posnet.ini
    PosnetPort,
    PosnetSpeed,
    // TWAIN.INI
    TwainSourceId,
    TwainSourceName,
};

class WorkstationSettings
{
public:
    enum class Type { Text, Integer, Boolean };
    struct Definition
    {
        Setting setting;
        const char *file;
        const char *section;
        const char *key;
        Type type;
        const char *defaultValue;
    };

    static const Definition &definition(Setting setting);
    static const QList<Definition> &all();

    static bool fileExists(Setting setting);
    static QString text(Setting setting);
    static int integer(Setting setting);
    static bool boolean(Setting setting);
    static bool setText(Setting setting, const QString &value);
    static bool setInteger(Setting setting, int value);
    static bool setBoolean(Setting setting, bool value);

    // posnet.ini [VAT]: the rate held by one VAT letter of the fiscal printer.
    static QString posnetVatRate(QChar letter);
    static bool setPosnetVatRate(QChar letter, const QString &rate);

    // trophy.ini and kodak.ini hold two bare lines: the program folder and the data folder.
    // A missing line reads as empty; writing replaces the whole file.
    enum class TwoLineFile { Trophy, Kodak };
    static QStringList twoLines(TwoLineFile file);
    static bool setTwoLines(TwoLineFile file, const QString &programFolder, const QString &dataFolder);

    // pkwiu.txt: its first two lines replace the standard product classification codes. Never written.
    static QStringList pkwiuLines();
};

} // namespace vortan
