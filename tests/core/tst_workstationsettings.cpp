/*
 * Tests vortan::WorkstationSettings and vortan::Registry against files that each test writes into
 * a fresh TestFolder. Getters return type defaults and never create files, and each setting is
 * read from its own INI file, section and key, with case ignored in all three. Setters change only
 * their own key, keep the existing spelling of the file name, and leave comments and other values
 * in place. The two-line files and pkwiu.txt are read as Windows-1250 lines, and Registry keeps
 * typed values in registry.ini as "dword:" and "hex:" text. typedValue and the setter switch pick
 * the getter or setter from each setting's declared type.
 */
#include "testfolder.h"

#include "core/inifile.h"
#include "core/registry.h"
#include "core/workstationsettings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using TwoLineFile = WorkstationSettings::TwoLineFile;

// These declarations let Setting and TwoLineFile be used as QTest data columns and as QVariant
// contents.
Q_DECLARE_METATYPE(vortan::Setting)
Q_DECLARE_METATYPE(vortan::WorkstationSettings::TwoLineFile)

namespace {

// On failure, QVERIFY2 and QCOMPARE return from this helper, which is why it returns void. The
// calling test goes on and then fails on the file contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives an empty array, so a missing file and an empty one compare
// the same here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list includes hidden and system entries, so any stray file that the code under test leaves
// behind, of any kind, shows up in the comparison.
QStringList folderEntries(const TestFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                         QDir::Name);
}

// The setting read through the getter of its type.
QVariant typedValue(Setting setting)
{
    // Text leaves the switch and shares the final return, so every path returns a value and every
    // enumerator is handled.
    switch (WorkstationSettings::definition(setting).type) {
    case WorkstationSettings::Type::Integer:
        return WorkstationSettings::integer(setting);
    case WorkstationSettings::Type::Boolean:
        return WorkstationSettings::boolean(setting);
    case WorkstationSettings::Type::Text:
        break;
    }
    return WorkstationSettings::text(setting);
}

// Each path is a hive prefix plus a subkey. The same string is used as a registry key in the API
// and as the section header inside registry.ini.
const QString GendexPatient = Registry::CurrentUser + QStringLiteral("Software\\Gendex\\VixWin32\\Patient");
const QString GendexDatabase = Registry::CurrentUser + QStringLiteral("Software\\Gendex\\VixWin32\\Database");
const QString FirebirdInstances =
    Registry::LocalMachine + QStringLiteral("SOFTWARE\\Firebird Project\\Firebird Server\\Instances");

} // namespace

class TstWorkstationSettings : public QObject
{
    Q_OBJECT
private slots:
    void missingFilesGiveDefaultsAndStayMissing();
    void readsEachFile_data();
    void readsEachFile();
    void settersWriteTheirKeyAndKeepOtherLines_data();
    void settersWriteTheirKeyAndKeepOtherLines();
    void posnetVatRates();
    void twoLineFiles_data();
    void twoLineFiles();
    void setTwoLinesRewritesTheWholeFile();
    void pkwiuLines_data();
    void pkwiuLines();
    void registryRoundTrip();
    void registryValuesOfTheWrongForm_data();
    void registryValuesOfTheWrongForm();
    void registryKeyExists_data();
    void registryKeyExists();
};

// An empty folder must give each setting its default and stay empty afterwards. Most defaults are
// empty, false or 0, but the DB mode integer defaults to 1 and the scanner source id to -1.
void TstWorkstationSettings::missingFilesGiveDefaultsAndStayMissing()
{
    TestFolder folder;

    QCOMPARE(WorkstationSettings::text(Setting::SqlDatabase), QString());
    QCOMPARE(WorkstationSettings::text(Setting::ImagingMode), QString());
    QCOMPARE(WorkstationSettings::boolean(Setting::Mediadent), false);
    QCOMPARE(WorkstationSettings::integer(Setting::VixWinDbMode), 1);
    QCOMPARE(WorkstationSettings::boolean(Setting::MediadentLogSave), false);
    QCOMPARE(WorkstationSettings::integer(Setting::MediadentFormTop), 0);
    QCOMPARE(WorkstationSettings::integer(Setting::MediadentFormLeft), 0);
    QCOMPARE(WorkstationSettings::integer(Setting::PosnetSpeed), 0);
    QCOMPARE(WorkstationSettings::integer(Setting::TwainSourceId), -1);
    QCOMPARE(WorkstationSettings::text(Setting::TwainSourceName), QString());
    // Every defined setting is read through its typed getter, and the value is thrown away. If any
    // getter created a file, the check at the end would catch it.
    for (const WorkstationSettings::Definition &d : WorkstationSettings::all()) {
        QVERIFY(!WorkstationSettings::fileExists(d.setting));
        (void)typedValue(d.setting);
    }
    QCOMPARE(WorkstationSettings::posnetVatRate(u'A'), QString());
    QCOMPARE(WorkstationSettings::twoLines(TwoLineFile::Trophy), QStringList({QString(), QString()}));
    QCOMPARE(WorkstationSettings::twoLines(TwoLineFile::Kodak), QStringList({QString(), QString()}));
    QCOMPARE(WorkstationSettings::pkwiuLines(), QStringList({QString(), QString()}));
    // With no registry.ini, no key exists and each typed lookup gives an empty optional.
    QVERIFY(!Registry::keyExists(FirebirdInstances));
    QVERIFY(!Registry::string(FirebirdInstances, QStringLiteral("DefaultInstance")));
    QVERIFY(!Registry::dword(GendexDatabase, QStringLiteral("DBMode")));

    // This is the check that proves reading created nothing.
    QCOMPARE(folderEntries(folder), QStringList());
}

void TstWorkstationSettings::readsEachFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QVariant>("expected");

    // Wraps text as a QString QVariant, so it compares equal to what typedValue returns for a text
    // setting.
    auto text = [](const char *value) { return QVariant(QString::fromLatin1(value)); };

    // VORTAN.INI, whatever the case of its name and sections.
    QTest::newRow("VORTAN.INI [sql] database") << "VORTAN.INI" << QByteArray("[sql]\r\ndatabase=10.0.0.5:C:\\VORTAN\\DANE\\\r\n")
                                               << Setting::SqlDatabase << text("10.0.0.5:C:\\VORTAN\\DANE\\");
    // The lower-case file name, "[SQL]" and "Database" are all matched, because file names,
    // sections and keys are looked up without regard to case.
    QTest::newRow("vortan.ini [Images] Path") << "vortan.ini" << QByteArray("[SQL]\r\nDatabase=C:\\D\r\n[Images]\r\nPath=C:\\D\\IMG\r\n")
                                              << Setting::ImagesPath << text("C:\\D\\IMG");
    // A Path key counts for the images path only under [Images]. The same key under [SQL] gives an
    // empty string.
    QTest::newRow("Path of [SQL] is not the images path")
        << "VORTAN.INI" << QByteArray("[SQL]\r\nPath=C:\\D\\IMG\r\n") << Setting::ImagesPath << text("");
    // The same file serves two rows. "5" is read back as text for the mode, while "1" is read as
    // true for the boolean.
    QTest::newRow("[mode] mode") << "Vortan.ini" << QByteArray("[mode]\r\nmode=5\r\nmediadent=1\r\n")
                                 << Setting::ImagingMode << text("5");
    QTest::newRow("[mode] mediadent 1") << "Vortan.ini" << QByteArray("[mode]\r\nmode=5\r\nmediadent=1\r\n")
                                        << Setting::Mediadent << QVariant(true);
    QTest::newRow("[MODE] Mediadent 0") << "VORTAN.INI" << QByteArray("[MODE]\r\nMediadent=0\r\n")
                                        << Setting::Mediadent << QVariant(false);
    // An absent boolean key reads as false.
    QTest::newRow("[MODE] Mediadent missing") << "VORTAN.INI" << QByteArray("[MODE]\r\nMode=1\r\n")
                                              << Setting::Mediadent << QVariant(false);
    QTest::newRow("[ATTACHMENTS] Path") << "VORTAN.INI" << QByteArray("[Attachments]\r\nPath=/srv/zal\r\n")
                                        << Setting::AttachmentsPath << text("/srv/zal");
    // VORTAN.INI may hold an old VixWin section. Only the Legacy* settings read from it, and the
    // key case may differ, as with VXdata against VXData.
    const QByteArray legacyVixWin("[VixWin]\r\nVixWin=C:\\VixWin\r\nVXdata=C:\\VXData\r\nVX_QLink=C:\\QL\r\n");
    QTest::newRow("VORTAN.INI [VixWin] VXdata") << "VORTAN.INI" << legacyVixWin << Setting::LegacyVixWinData
                                                << text("C:\\VXData");
    QTest::newRow("VORTAN.INI [VixWIn] VX_QLink") << "VORTAN.INI" << legacyVixWin << Setting::LegacyVxQuickLink
                                                  << text("C:\\QL");
    // The non-legacy folder setting is looked up only in gendex.ini, so this data gives it an
    // empty value.
    QTest::newRow("gendex.ini is not VORTAN.INI") << "VORTAN.INI" << legacyVixWin << Setting::VixWinFolder << text("");

    // gendex.ini
    const QByteArray gendex("[VixWin]\r\nVixWin=C:\\VixWin\r\nVXData=C:\\VXData\r\nVX_QLink=C:\\QL\r\n");
    QTest::newRow("gendex VixWin") << "gendex.ini" << gendex << Setting::VixWinFolder << text("C:\\VixWin");
    QTest::newRow("gendex VXData") << "gendex.ini" << gendex << Setting::VixWinData << text("C:\\VXData");
    QTest::newRow("gendex VX_QLink") << "gendex.ini" << gendex << Setting::VxQuickLink << text("C:\\QL");
    // A missing integer key falls back to its default, which here is 1.
    QTest::newRow("gendex DBMode missing") << "gendex.ini" << gendex << Setting::VixWinDbMode << QVariant(1);
    QTest::newRow("gendex DBMode 0") << "gendex.ini" << QByteArray("[VixWin]\r\nDBMode=0\r\n") << Setting::VixWinDbMode
                                     << QVariant(0);
    // The key counts only in its own section. Under [Other] it is ignored and the default 1 still
    // applies.
    QTest::newRow("gendex DBMode in another section") << "gendex.ini" << QByteArray("[Other]\r\nDBMode=3\r\n")
                                                      << Setting::VixWinDbMode << QVariant(1);
    // The reverse also holds: legacy settings are never read from gendex.ini.
    QTest::newRow("legacy keys are not in gendex.ini") << "gendex.ini" << gendex << Setting::LegacyVixWinFolder
                                                       << text("");

    // rsv.ini, dr_suni.ini
    const QByteArray rsv("[RSV]\r\nExePath=D:\\RSV\\rsv.exe\r\nImagePath=D:\\RSV\\Img\r\n");
    QTest::newRow("rsv ExePath") << "rsv.ini" << rsv << Setting::RsvExePath << text("D:\\RSV\\rsv.exe");
    QTest::newRow("rsv ImagePath") << "rsv.ini" << rsv << Setting::RsvImagePath << text("D:\\RSV\\Img");
    QTest::newRow("dr_suni Path") << "dr_suni.ini" << QByteArray("[DrSuni]\r\nPath=C:\\DrSuni\\suni.exe\r\n")
                                  << Setting::DrSuniPath << text("C:\\DrSuni\\suni.exe");

    // mediadent.ini
    const QByteArray mediadent("[Mediadent]\r\nIniPath=C:\\MD\r\nPatientPath=C:\\MD\\P\r\nFormTop=120\r\n");
    QTest::newRow("mediadent IniPath") << "mediadent.ini" << mediadent << Setting::MediadentIniPath << text("C:\\MD");
    QTest::newRow("mediadent PatientPath") << "mediadent.ini" << mediadent << Setting::MediadentPatientPath
                                           << text("C:\\MD\\P");
    QTest::newRow("mediadent LogSave missing") << "mediadent.ini" << mediadent << Setting::MediadentLogSave
                                               << QVariant(false);
    QTest::newRow("mediadent LogSave 1") << "mediadent.ini" << QByteArray("[Mediadent]\r\nLogSave=1\r\n")
                                         << Setting::MediadentLogSave << QVariant(true);
    QTest::newRow("mediadent LogSave 0") << "mediadent.ini" << QByteArray("[Mediadent]\r\nLogSave=0\r\n")
                                         << Setting::MediadentLogSave << QVariant(false);
    QTest::newRow("mediadent FormTop") << "mediadent.ini" << mediadent << Setting::MediadentFormTop << QVariant(120);
    QTest::newRow("mediadent FormLeft missing") << "mediadent.ini" << mediadent << Setting::MediadentFormLeft
                                                << QVariant(0);
    // Integer settings keep their sign, so "-40" reads as -40.
    QTest::newRow("mediadent FormLeft negative") << "mediadent.ini" << QByteArray("[Mediadent]\r\nFormLeft=-40\r\n")
                                                 << Setting::MediadentFormLeft << QVariant(-40);

    // posnet.ini
    const QByteArray posnet("[Thermal]\r\nPort=COM3\r\nSpeed=2\r\n[VAT]\r\nA=23\r\n");
    QTest::newRow("posnet Port") << "posnet.ini" << posnet << Setting::PosnetPort << text("COM3");
    QTest::newRow("posnet Speed") << "posnet.ini" << posnet << Setting::PosnetSpeed << QVariant(2);
    // Without a Speed key the integer default is 0.
    QTest::newRow("posnet Speed missing") << "posnet.ini" << QByteArray("[Thermal]\r\nPort=COM1\r\n")
                                          << Setting::PosnetSpeed << QVariant(0);

    // TWAIN.INI
    QTest::newRow("TWAIN SourceID missing") << "TWAIN.INI" << QByteArray("[TWAIN]\r\nSourceName=HP Scanjet\r\n")
                                            << Setting::TwainSourceId << QVariant(-1);
    QTest::newRow("TWAIN SourceID") << "TWAIN.INI" << QByteArray("[TWAIN]\r\nSourceID=4\r\n") << Setting::TwainSourceId
                                    << QVariant(4);
    // File name, section and key are all lower case, and the value is still found.
    QTest::newRow("twain.ini SourceName") << "twain.ini" << QByteArray("[twain]\r\nsourcename=HP Scanjet\r\n")
                                          << Setting::TwainSourceName << text("HP Scanjet");
}

void TstWorkstationSettings::readsEachFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(Setting, setting);
    QFETCH(QVariant, expected);

    TestFolder folder;
    writeFile(folder.filePath(fileName), content);
    QCOMPARE(typedValue(setting), expected);
    // This shows that reading leaves the file's bytes untouched, including its CRLF line ends.
    QCOMPARE(fileBytes(folder.filePath(fileName)), content); // reading leaves the file as it was
}

void TstWorkstationSettings::settersWriteTheirKeyAndKeepOtherLines_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QVariant>("value");
    // For vortan.ini and gendex.ini this is the lower-case spelling that is already on disk, so
    // the setter must reuse it and not create, say, VORTAN.INI.
    QTest::addColumn<QString>("fileName"); // the file that must hold the value afterwards
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    // The folder already holds vortan.ini and gendex.ini (see below); the rest are created.
    QTest::newRow("images path into vortan.ini") << Setting::ImagesPath << QVariant(QStringLiteral("C:\\D\\IMG\\"))
                                                 << "vortan.ini" << "Images" << "Path" << "C:\\D\\IMG\\";
    QTest::newRow("database replaces its line") << Setting::SqlDatabase << QVariant(QStringLiteral("E:\\NOWE\\"))
                                                << "vortan.ini" << "SQL" << "Database" << "E:\\NOWE\\";
    // Booleans are stored as "1" and "0".
    QTest::newRow("mediadent on") << Setting::Mediadent << QVariant(true) << "vortan.ini" << "MODE" << "Mediadent"
                                  << "1";
    QTest::newRow("mediadent off") << Setting::Mediadent << QVariant(false) << "vortan.ini" << "MODE" << "Mediadent"
                                   << "0";
    // The imaging mode is a text setting, so "-1" is stored exactly as given.
    QTest::newRow("imaging mode") << Setting::ImagingMode << QVariant(QStringLiteral("-1")) << "vortan.ini" << "MODE"
                                  << "Mode" << "-1";
    QTest::newRow("DBMode into gendex.ini") << Setting::VixWinDbMode << QVariant(2) << "gendex.ini" << "VixWin"
                                            << "DBMode" << "2";
    QTest::newRow("rsv.ini created") << Setting::RsvImagePath << QVariant(QStringLiteral("D:\\RSV\\Img"))
                                     << "rsv.ini" << "RSV" << "ImagePath" << "D:\\RSV\\Img";
    QTest::newRow("dr_suni.ini created") << Setting::DrSuniPath << QVariant(QStringLiteral("C:\\Suni\\suni.exe"))
                                         << "dr_suni.ini" << "DrSuni" << "Path" << "C:\\Suni\\suni.exe";
    QTest::newRow("LogSave into mediadent.ini") << Setting::MediadentLogSave << QVariant(true) << "mediadent.ini"
                                                << "Mediadent" << "LogSave" << "1";
    QTest::newRow("posnet speed") << Setting::PosnetSpeed << QVariant(3) << "posnet.ini" << "Thermal" << "Speed"
                                  << "3";
    // A file the setter creates gets its fixed spelling, here TWAIN.INI in capitals, while rsv.ini
    // and the others come out in lower case.
    QTest::newRow("scanner id") << Setting::TwainSourceId << QVariant(7) << "TWAIN.INI" << "TWAIN" << "SourceID"
                                << "7";
}

void TstWorkstationSettings::settersWriteTheirKeyAndKeepOtherLines()
{
    QFETCH(Setting, setting);
    QFETCH(QVariant, value);
    QFETCH(QString, fileName);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);

    TestFolder folder;
    // Besides the keys the rows change, the seed has a comment line, blank lines and an [Other]
    // section with its own Path key. A setter that wrote to the wrong section or rewrote the file
    // carelessly would disturb one of them.
    const QList<QByteArray> vortanLines = {"; stanowisko recepcji", "[SQL]", "Database=C:\\VORTAN\\DANE\\", "",
                                           "[MODE]", "Mode=2", "Mediadent=1", "", "[Other]", "Path=keep"};
    const QList<QByteArray> gendexLines = {"[VixWin]", "VixWin=C:\\VixWin", "DBMode=1", "VX_QLink=C:\\QL"};
    // Lines are joined with CRLF and end with one more, the same form a setter must keep.
    writeFile(folder.filePath(QStringLiteral("vortan.ini")), vortanLines.join("\r\n") + "\r\n");
    writeFile(folder.filePath(QStringLiteral("gendex.ini")), gendexLines.join("\r\n") + "\r\n");
    // Snapshot taken before the write, so the entry check below can tell exactly what the setter
    // added.
    const QStringList before = folderEntries(folder);

    bool written = false;
    // Chooses the setter the same way typedValue chooses the getter, so each row passes its value
    // with the right type.
    switch (WorkstationSettings::definition(setting).type) {
    case WorkstationSettings::Type::Integer:
        written = WorkstationSettings::setInteger(setting, value.toInt());
        break;
    case WorkstationSettings::Type::Boolean:
        written = WorkstationSettings::setBoolean(setting, value.toBool());
        break;
    case WorkstationSettings::Type::Text:
        written = WorkstationSettings::setText(setting, value.toString());
        break;
    }
    QVERIFY(written);

    // On failure, the message lists what the folder actually holds.
    QVERIFY2(QFile::exists(folder.filePath(fileName)), qPrintable(folderEntries(folder).join(u' ')));
    // IniFile reads the raw stored text without going through WorkstationSettings. This checks the
    // on-disk form, for example "1" for true.
    QCOMPARE(IniFile(folder.filePath(fileName)).value(section, key), stored);
    // Reading back through the typed getter must give the same QVariant the row passed in.
    QCOMPARE(typedValue(setting), value);

    // No second file of another spelling next to an existing one, nothing else created.
    QStringList expectedEntries = before;
    // For example, an existing vortan.ini leaves the list as {gendex.ini, vortan.ini}, while
    // rsv.ini adds one sorted entry.
    if (!expectedEntries.contains(fileName)) {
        expectedEntries << fileName;
        expectedEntries.sort();
    }
    QStringList entries = folderEntries(folder);
    // Both lists are re-sorted with QStringList::sort, so a difference between QDir's name order
    // and this order cannot cause a false mismatch.
    entries.sort();
    QCOMPARE(entries, expectedEntries);

    // Every other value is as it was, and so is the comment.
    struct Entry
    {
        // Plain C strings let the table below be brace-initialised as literals.
        const char *file, *section, *key, *value;
    };
    const QList<Entry> untouched = {{"vortan.ini", "SQL", "Database", "C:\\VORTAN\\DANE\\"},
                                    {"vortan.ini", "MODE", "Mode", "2"},
                                    {"vortan.ini", "MODE", "Mediadent", "1"},
                                    {"vortan.ini", "Other", "Path", "keep"},
                                    {"gendex.ini", "VixWin", "VixWin", "C:\\VixWin"},
                                    {"gendex.ini", "VixWin", "DBMode", "1"},
                                    {"gendex.ini", "VixWin", "VX_QLink", "C:\\QL"}};
    for (const Entry &e : untouched) {
        const QString file = QString::fromLatin1(e.file);
        // This skips only the entry the row was meant to change, for example "database replaces
        // its line" skips [SQL] Database. Section and key are matched without case, as the
        // settings code does.
        if (file == fileName && section.compare(QLatin1String(e.section), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1String(e.key), Qt::CaseInsensitive) == 0)
            continue;
        QCOMPARE(IniFile(folder.filePath(file)).value(QLatin1String(e.section), QLatin1String(e.key)),
                 QString::fromLatin1(e.value));
    }
    // The leading comment must still open the file, with its CRLF, so a setter may not rewrite or
    // reorder the start of the file.
    QVERIFY(fileBytes(folder.filePath(QStringLiteral("vortan.ini"))).startsWith("; stanowisko recepcji\r\n"));
}

void TstWorkstationSettings::posnetVatRates()
{
    TestFolder folder;
    // The [VAT] section has keys "A" and "b", so lookups by letter must ignore case.
    writeFile(folder.filePath(QStringLiteral("posnet.ini")), "[Thermal]\r\nPort=COM2\r\nSpeed=1\r\n[VAT]\r\nA=23\r\nb=8\r\n");

    // A rate is looked up by its letter in [VAT], and a letter with no key gives an empty string.
    QCOMPARE(WorkstationSettings::posnetVatRate(u'A'), QStringLiteral("23"));
    QCOMPARE(WorkstationSettings::posnetVatRate(u'B'), QStringLiteral("8"));
    QCOMPARE(WorkstationSettings::posnetVatRate(u'C'), QString());

    // Adding letter C and replacing letter A must both succeed and leave letter B alone.
    QVERIFY(WorkstationSettings::setPosnetVatRate(u'C', QStringLiteral("5")));
    QVERIFY(WorkstationSettings::setPosnetVatRate(u'A', QStringLiteral("22")));
    QCOMPARE(WorkstationSettings::posnetVatRate(u'C'), QStringLiteral("5"));
    QCOMPARE(WorkstationSettings::posnetVatRate(u'A'), QStringLiteral("22"));
    QCOMPARE(WorkstationSettings::posnetVatRate(u'B'), QStringLiteral("8"));
    // The port and speed are untouched, and no rate went into [Thermal].
    QCOMPARE(WorkstationSettings::text(Setting::PosnetPort), QStringLiteral("COM2"));
    QCOMPARE(WorkstationSettings::integer(Setting::PosnetSpeed), 1);
    // [Thermal] must still hold only Port and Speed, which shows the rates were written to [VAT]
    // alone.
    QCOMPARE(IniFile(folder.filePath(QStringLiteral("posnet.ini"))).sectionKeys(QStringLiteral("Thermal")),
             QStringList({QStringLiteral("Port"), QStringLiteral("Speed")}));
}

void TstWorkstationSettings::twoLineFiles_data()
{
    QTest::addColumn<TwoLineFile>("file");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    // Two empty strings stand for "no usable file", which is what a file with fewer than two lines
    // gives.
    const QStringList none = {QString(), QString()};
    // Unlike pkwiuLines, a file with one line gives nothing at all, not a first line and an empty
    // second.
    QTest::newRow("single line") << TwoLineFile::Trophy << "trophy.ini" << QByteArray("C:\\Trophy\r\n") << none;
    QTest::newRow("single line without line end") << TwoLineFile::Trophy << "trophy.ini" << QByteArray("C:\\Trophy")
                                                  << none;
    QTest::newRow("empty file") << TwoLineFile::Trophy << "trophy.ini" << QByteArray() << none;
    QTest::newRow("two lines") << TwoLineFile::Trophy << "trophy.ini" << QByteArray("C:\\Trophy\r\nD:\\TWData\r\n")
                               << QStringList({"C:\\Trophy", "D:\\TWData"});
    QTest::newRow("two lines, no last line end") << TwoLineFile::Trophy << "trophy.ini"
                                                 << QByteArray("C:\\Trophy\r\nD:\\TWData")
                                                 << QStringList({"C:\\Trophy", "D:\\TWData"});
    // LF-only line ends work as well as CRLF.
    QTest::newRow("unix line ends") << TwoLineFile::Trophy << "trophy.ini" << QByteArray("C:\\Trophy\nD:\\TWData\n")
                                    << QStringList({"C:\\Trophy", "D:\\TWData"});
    QTest::newRow("third line ignored") << TwoLineFile::Trophy << "trophy.ini"
                                        << QByteArray("C:\\Trophy\r\nD:\\TWData\r\nE:\\x\r\n")
                                        << QStringList({"C:\\Trophy", "D:\\TWData"});
    // Each literal is split so that a hex escape is not followed by a hex-digit letter. "\xeacia"
    // would otherwise read "ac" as more digits of the escape.
    QTest::newRow("Windows-1250 folder") << TwoLineFile::Trophy << "trophy.ini"
                                         << QByteArray("C:\\Trophy\r\nD:\\Zdj\xea" "cia \xa3\xf3" "d\x9f\r\n")
                                         << QStringList({"C:\\Trophy", QStringLiteral("D:\\Zdjęcia Łódź")});
    // An upper-case file name on disk is still found.
    QTest::newRow("name in capitals") << TwoLineFile::Trophy << "TROPHY.INI" << QByteArray("C:\\T\r\nD:\\D\r\n")
                                      << QStringList({"C:\\T", "D:\\D"});
    QTest::newRow("kodak") << TwoLineFile::Kodak << "kodak.ini" << QByteArray("C:\\Kodak\r\nD:\\KData\r\n")
                           << QStringList({"C:\\Kodak", "D:\\KData"});
    // Each enum value reads only its own file, so the other file being present makes no
    // difference.
    QTest::newRow("kodak is not trophy") << TwoLineFile::Kodak << "trophy.ini" << QByteArray("C:\\T\r\nD:\\D\r\n")
                                         << none;
}

void TstWorkstationSettings::twoLineFiles()
{
    QFETCH(TwoLineFile, file);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    TestFolder folder;
    writeFile(folder.filePath(fileName), content);
    QCOMPARE(WorkstationSettings::twoLines(file), expected);
}

// Saving a two-line file writes exactly two CRLF lines in Windows-1250 and nothing more. It reuses
// the name already on disk, refuses text the code page cannot hold, and creates the file when none
// exists.
void TstWorkstationSettings::setTwoLinesRewritesTheWholeFile()
{
    TestFolder folder;
    const QString trophy = folder.filePath(QStringLiteral("Trophy.ini"));
    writeFile(trophy, "C:\\Old\r\nD:\\Old\r\nleft over\r\n");

    QVERIFY(WorkstationSettings::setTwoLines(TwoLineFile::Trophy, QStringLiteral("C:\\Trophy"),
                                             QStringLiteral("D:\\Zdjęcia")));
    // Written into the file that was there, in Windows-1250, and nothing else.
    QCOMPARE(folderEntries(folder), QStringList({QStringLiteral("Trophy.ini")}));
    // The old third line is gone, and the Polish letter is stored as one byte. The literal is
    // split for the same hex-escape reason as the data rows.
    QCOMPARE(fileBytes(trophy), QByteArray("C:\\Trophy\r\nD:\\Zdj\xea" "cia\r\n"));
    QCOMPARE(WorkstationSettings::twoLines(TwoLineFile::Trophy),
             QStringList({QStringLiteral("C:\\Trophy"), QStringLiteral("D:\\Zdjęcia")}));

    // A folder that Windows-1250 cannot hold is refused and the file stays as it was.
    QVERIFY(!WorkstationSettings::setTwoLines(TwoLineFile::Trophy, QStringLiteral("C:\\Программа"),
                                              QStringLiteral("D:\\x")));
    QCOMPARE(fileBytes(trophy), QByteArray("C:\\Trophy\r\nD:\\Zdj\xea" "cia\r\n"));

    // kodak.ini is made when missing.
    QVERIFY(WorkstationSettings::setTwoLines(TwoLineFile::Kodak, QStringLiteral("C:\\Kodak"), QString()));
    // When the file is missing it is created, and an empty second line still ends with its own
    // CRLF.
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("kodak.ini"))), QByteArray("C:\\Kodak\r\n\r\n"));
    // Writing one two-line file leaves the other as it was.
    QCOMPARE(WorkstationSettings::twoLines(TwoLineFile::Trophy),
             QStringList({QStringLiteral("C:\\Trophy"), QStringLiteral("D:\\Zdjęcia")}));
}

void TstWorkstationSettings::pkwiuLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two codes") << QByteArray("86.23.10\r\n86.90.19\r\n") << QStringList({"86.23.10", "86.90.19"});
    QTest::newRow("third line ignored") << QByteArray("86.23.10\r\n86.90.19\r\n99.99.99\r\n")
                                        << QStringList({"86.23.10", "86.90.19"});
    // A single line gives that line and an empty second entry, which differs from the two-line
    // files.
    QTest::newRow("only the first line") << QByteArray("86.23.10") << QStringList({"86.23.10", ""});
    QTest::newRow("empty file") << QByteArray() << QStringList({"", ""});
    // The literals are split so the hex escape does not swallow the 'e' that follows it.
    QTest::newRow("Windows-1250 text") << QByteArray("Us\xb3ugi stomatologiczne\r\nPozosta\xb3" "e\r\n")
                                       << QStringList({QStringLiteral("Usługi stomatologiczne"),
                                                       QStringLiteral("Pozostałe")});
    QTest::newRow("unix line ends") << QByteArray("86.23.10\n86.90.19\n") << QStringList({"86.23.10", "86.90.19"});
}

void TstWorkstationSettings::pkwiuLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    TestFolder folder;
    writeFile(folder.filePath(QStringLiteral("pkwiu.txt")), content);
    QCOMPARE(WorkstationSettings::pkwiuLines(), expected);
    // Reading pkwiu.txt must not rewrite it.
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("pkwiu.txt"))), content);
}

void TstWorkstationSettings::registryRoundTrip()
{
    TestFolder folder;
    QVERIFY(Registry::setString(GendexDatabase, QStringLiteral("DBDrive"), QStringLiteral("C:")));
    QVERIFY(Registry::setDword(GendexDatabase, QStringLiteral("DBMode"), 10));
    QVERIFY(Registry::setBinary(GendexDatabase, QStringLiteral("DDEReadOnly"), QByteArray("\x00\xf0", 2)));
    QVERIFY(Registry::setDword(GendexPatient, QStringLiteral("Last"), 0xffffffffu));
    QVERIFY(Registry::setBinary(GendexPatient, QStringLiteral("Empty"), QByteArray()));

    // The registry lives in registry.ini inside the test folder, which is why every test creates a
    // TestFolder first.
    QCOMPARE(Registry::filePath(), folder.filePath(QStringLiteral("registry.ini")));
    const IniFile file(Registry::filePath());
    // A DWORD is stored as "dword:" plus eight lower-case hex digits, so 10 becomes 0000000a.
    QCOMPARE(file.value(GendexDatabase, QStringLiteral("DBMode")), QStringLiteral("dword:0000000a"));
    // Binary data is stored as "hex:" plus two-digit lower-case bytes separated by commas.
    QCOMPARE(file.value(GendexDatabase, QStringLiteral("DDEReadOnly")), QStringLiteral("hex:00,f0"));

    QVERIFY(Registry::keyExists(GendexDatabase));
    // Key paths and value names are both matched without case, as the lower-case key and "dbdrive"
    // show.
    QVERIFY(Registry::keyExists(GendexDatabase.toLower()));
    QCOMPARE(Registry::string(GendexDatabase, QStringLiteral("dbdrive")), std::optional<QString>(QStringLiteral("C:")));
    QCOMPARE(Registry::dword(GendexDatabase, QStringLiteral("DBMode")), std::optional<quint32>(10));
    QCOMPARE(Registry::binary(GendexDatabase, QStringLiteral("DDEReadOnly")),
             std::optional<QByteArray>(QByteArray("\x00\xf0", 2)));
    // The largest 32-bit value round-trips, and an empty binary reads back as an empty array, not
    // as absent.
    QCOMPARE(Registry::dword(GendexPatient, QStringLiteral("Last")), std::optional<quint32>(0xffffffffu));
    QCOMPARE(Registry::binary(GendexPatient, QStringLiteral("Empty")), std::optional<QByteArray>(QByteArray()));
    // A value is read only in the form it was written as.
    QVERIFY(!Registry::dword(GendexDatabase, QStringLiteral("DBDrive")));
    QVERIFY(!Registry::binary(GendexDatabase, QStringLiteral("DBMode")));
    QVERIFY(!Registry::dword(GendexDatabase, QStringLiteral("DDEReadOnly")));
    QVERIFY(!Registry::string(GendexPatient, QStringLiteral("DBDrive")));

    // Writing again replaces the value in place.
    QVERIFY(Registry::setDword(GendexDatabase, QStringLiteral("DBMode"), 1));
    QCOMPARE(Registry::dword(GendexDatabase, QStringLiteral("DBMode")), std::optional<quint32>(1));
    QCOMPARE(IniFile(Registry::filePath()).sectionKeys(GendexDatabase),
             QStringList({QStringLiteral("DBDrive"), QStringLiteral("DBMode"), QStringLiteral("DDEReadOnly")}));
}

void TstWorkstationSettings::registryValuesOfTheWrongForm_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<std::optional<quint32>>("dword");
    QTest::addColumn<std::optional<QByteArray>>("binary");

    const std::optional<quint32> noDword;
    const std::optional<QByteArray> noBinary;
    // Each row is stored raw. A dword needs the "dword:" prefix in any case and one to eight hex
    // digits, so nine digits such as 100000000 do not fit. Binary needs hex bytes of at most two
    // digits, and blanks after the commas are allowed.
    QTest::newRow("dword:zz") << QByteArray("dword:zz") << noDword << noBinary;
    QTest::newRow("dword without digits") << QByteArray("dword:") << noDword << noBinary;
    QTest::newRow("dword too large") << QByteArray("dword:100000000") << noDword << noBinary;
    QTest::newRow("DWORD in capitals") << QByteArray("DWORD:0000000A") << std::optional<quint32>(10) << noBinary;
    QTest::newRow("plain number") << QByteArray("10") << noDword << noBinary;
    QTest::newRow("hex:00,zz") << QByteArray("hex:00,zz") << noDword << noBinary;
    QTest::newRow("hex byte too large") << QByteArray("hex:100") << noDword << noBinary;
    QTest::newRow("hex with blanks") << QByteArray("hex:0a, ff") << noDword
                                     << std::optional<QByteArray>(QByteArray("\x0a\xff"));
}

void TstWorkstationSettings::registryValuesOfTheWrongForm()
{
    QFETCH(QByteArray, stored);
    QFETCH(std::optional<quint32>, dword);
    QFETCH(std::optional<QByteArray>, binary);

    TestFolder folder;
    // The file is written by hand, with the key path as the section header, so parsing is tested
    // without going through the setters.
    writeFile(folder.filePath(QStringLiteral("registry.ini")), "[" + GendexDatabase.toLatin1() + "]\r\nValue=" + stored + "\r\n");
    QCOMPARE(Registry::dword(GendexDatabase, QStringLiteral("Value")), dword);
    QCOMPARE(Registry::binary(GendexDatabase, QStringLiteral("Value")), binary);
    // string returns the stored text unchanged, whatever form it has, even when it looks like a
    // dword or hex value.
    QCOMPARE(Registry::string(GendexDatabase, QStringLiteral("Value")), std::optional<QString>(QString::fromLatin1(stored)));
}

void TstWorkstationSettings::registryKeyExists_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");

    const QByteArray key = FirebirdInstances.toLatin1();
    // A key exists when its section header is present, even if it is empty or is the last line
    // with no line end. Case, spaces around or inside the brackets, and text after "]" do not
    // matter. A parent key alone, the name used as a value key, or a header behind ';' does not
    // count.
    QTest::newRow("empty section") << "[" + key + "]\r\n\r\n[Other]\r\nx=1\r\n" << true;
    QTest::newRow("empty section last in the file") << "[Other]\r\nx=1\r\n[" + key + "]" << true;
    QTest::newRow("section with a value") << "[" + key + "]\r\nDefaultInstance=C:\\FB\\\r\n" << true;
    QTest::newRow("other case") << "[" + key.toLower() + "]\r\n" << true;
    QTest::newRow("indented header") << "  [" + key + "]  \r\n" << true;
    QTest::newRow("blanks inside the brackets") << "[ " + key + " ]\r\nDefaultInstance=C:\\FB\\\r\n" << true;
    QTest::newRow("text after the header") << "[" + key + "] ; serwer\r\nDefaultInstance=C:\\FB\\\r\n" << true;
    QTest::newRow("only a parent key") << QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project]\r\n") << false;
    QTest::newRow("name only as a value") << "[Other]\r\n" + key + "=1\r\n" << false;
    QTest::newRow("commented out") << ";[" + key + "]\r\n" << false;
}

void TstWorkstationSettings::registryKeyExists()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);

    TestFolder folder;
    writeFile(folder.filePath(QStringLiteral("registry.ini")), content);
    QCOMPARE(Registry::keyExists(FirebirdInstances), exists);
    // A value can only be found under a key that exists.
    if (Registry::string(FirebirdInstances, QStringLiteral("DefaultInstance")))
        QVERIFY(Registry::keyExists(FirebirdInstances));
}

QTEST_GUILESS_MAIN(TstWorkstationSettings)
#include "tst_workstationsettings.moc"
