#include "core/inifile.h"

#include "core/win1250.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortan;

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsByWindowsRules_data();
    void readsByWindowsRules();
    void listsAndNumbers();
    void encodingIsKept_data();
    void encodingIsKept();
    void writeTouchesOnlyItsLine_data();
    void writeTouchesOnlyItsLine();
    void removeKeyLeavesTheRest();
    void missingFileIsNotCreatedByReading();
    void fileNameWithoutRegardToCase();
    void refusedWriteLeavesFileAlone();
    void roundTrip_data();
    void roundTrip();
    void fuzzedWritesReadBack();

private:
    QString filePath(const QString &name) const { return m_dir->filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Windows-1250 bytes: "Łódź" and "Źdźbło"
static const QByteArray Lodz1250("\xa3\xf3" "d\x9f");
static const QByteArray Zdzblo1250("\x8f" "d\x9f" "b\xb3o");

// Comments, odd spacing, mixed line ends, keys before any section, a second [sql] section, a
// last line without a line end: the shapes hand-edited files take.
static const QByteArray SampleIni =
        "Loose=before any section\r\n"
        "; comment=not a key\r\n"
        "[SQL]\r\n"
        "  Database = \"C:\\TW\\DANE\\\"  \n"
        "User=vortan\r\n"
        "Path=C:\\TW\\\r\n"
        "Empty=\r\n"
        "Single='quoted'\r\n"
        "Inner=\"a\" and \"b\"\r\n"
        "no equals sign here\r\n"
        ";Hidden=1\r\n"
        "user=second\r\n"
        "\r\n"
        "[Okno]\r\n"
        "Left=10\r\n"
        "Port = 3050 \r\n"
        "Hex=$1F\r\n"
        "Bad=12a\r\n"
        "; end of window settings\r\n"
        "\r\n"
        "[sql]\r\n"
        "Late=1\r\n"
        "[ Miasto ]\r\n"
        "Nazwa=" + Lodz1250;

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TestIniFile::readFile(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::readsByWindowsRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("names without case, quotes removed, backslashes kept")
            << "sql" << "DATABASE" << "C:\\TW\\DANE\\";
    QTest::newRow("trailing backslash") << "Sql" << "path" << "C:\\TW\\";
    QTest::newRow("first key wins") << "SQL" << "USER" << "vortan";
    QTest::newRow("empty value is not the default") << "SQL" << "Empty" << "";
    QTest::newRow("single quotes") << "SQL" << "Single" << "quoted";
    QTest::newRow("only the enclosing pair") << "SQL" << "Inner" << "a\" and \"b";
    QTest::newRow("commented out") << "SQL" << "Hidden" << "<default>";
    QTest::newRow("only the first section of a name") << "SQL" << "Late" << "<default>";
    QTest::newRow("outside any section") << "" << "Loose" << "<default>";
    QTest::newRow("blanks in brackets, Windows-1250 text") << "miasto" << "NAZWA" << "Łódź";
    QTest::newRow("missing section") << "Brak" << "User" << "<default>";
    QTest::newRow("missing key") << "SQL" << "Brak" << "<default>";
}

void TestIniFile::readsByWindowsRules()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeFile("vortan.ini", SampleIni);
    const IniFile ini(filePath("vortan.ini"));
    QCOMPARE(ini.value(section, key, "<default>"), expected);
    QCOMPARE(ini.contains(section, key), expected != "<default>");
}

void TestIniFile::listsAndNumbers()
{
    writeFile("vortan.ini", SampleIni);
    const IniFile ini(filePath("vortan.ini"));
    QCOMPARE(ini.sectionKeys("sql"),
             QStringList({"Database", "User", "Path", "Empty", "Single", "Inner"}));
    QCOMPARE(ini.intValue("okno", "port", -1), 3050);
    QCOMPARE(ini.intValue("okno", "hex", -1), 31);
    QCOMPARE(ini.intValue("okno", "bad", -1), -1);
    QCOMPARE(ini.intValue("okno", "missing", 7), 7);

    // An unsectioned file such as trophy.ini is read line by line.
    writeFile("trophy.ini", "C:\\TW\\\r\n" + Lodz1250 + "\n");
    QCOMPARE(IniFile(filePath("trophy.ini")).lines(), QStringList({"C:\\TW\\", "Łódź"}));
}

void TestIniFile::encodingIsKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("read");

    const QByteArray bom("\xef\xbb\xbf");
    const QByteArray lodzUtf8 = QStringLiteral("Łódź").toUtf8();
    const QByteArray zdzbloUtf8 = QStringLiteral("Źdźbło").toUtf8();
    QTest::newRow("Windows-1250") << "[A]\r\nName=" + Lodz1250 + "\r\n"
                                  << "[A]\r\nName=" + Zdzblo1250 + "\r\n" << "Łódź";
    QTest::newRow("UTF-8") << "[A]\r\nName=" + lodzUtf8 + "\r\n"
                           << "[A]\r\nName=" + zdzbloUtf8 + "\r\n" << "Łódź";
    QTest::newRow("UTF-8 with BOM") << bom + "[A]\r\nName=" + lodzUtf8 + "\r\n"
                                    << bom + "[A]\r\nName=" + zdzbloUtf8 + "\r\n" << "Łódź";
    // Nothing above ASCII yet: written like a new file, in Windows-1250.
    QTest::newRow("ASCII") << QByteArray("[A]\r\nName=Lodz\r\n")
                           << "[A]\r\nName=" + Zdzblo1250 + "\r\n" << "Lodz";
}

void TestIniFile::encodingIsKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, read);

    writeFile("x.ini", before);
    IniFile ini(filePath("x.ini"));
    QCOMPARE(ini.value("a", "name"), read);
    QVERIFY2(ini.setValue("a", "name", "Źdźbło"), qPrintable(ini.errorString()));
    QCOMPARE(readFile("x.ini"), after);
    QCOMPARE(ini.value("A", "Name"), "Źdźbło");
}

void TestIniFile::writeTouchesOnlyItsLine_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("oldPart");
    QTest::addColumn<QByteArray>("newPart");

    QTest::newRow("replaced in place, key spelling and layout kept")
            << "sql" << "DATABASE" << "X:\\NOWA\\"
            << QByteArray("  Database = \"C:\\TW\\DANE\\\"  \n")
            << QByteArray("  Database = X:\\NOWA\\\r\n");
    QTest::newRow("value that would be trimmed is quoted")
            << "SQL" << "Path" << " C:\\TW\\ "
            << QByteArray("Path=C:\\TW\\\r\n") << QByteArray("Path=\" C:\\TW\\ \"\r\n");
    QTest::newRow("new key after the last key of its section")
            << "SQL" << "Role" << "admin"
            << QByteArray("user=second\r\n") << QByteArray("user=second\r\nRole=admin\r\n");
    QTest::newRow("new key before a closing comment")
            << "OKNO" << "Top" << "5"
            << QByteArray("Bad=12a\r\n") << QByteArray("Bad=12a\r\nTop=5\r\n");
    QTest::newRow("new key after a last line without line end")
            << "Miasto" << "Ulica" << "Długa"
            << QByteArray("Nazwa=" + Lodz1250) << "Nazwa=" + Lodz1250 + "\r\nUlica=D\xb3uga\r\n";
    QTest::newRow("new section at the end")
            << "Nowa" << "Klucz" << "Łódź"
            << QByteArray("Nazwa=" + Lodz1250)
            << "Nazwa=" + Lodz1250 + "\r\n\r\n[Nowa]\r\nKlucz=" + Lodz1250 + "\r\n";
}

void TestIniFile::writeTouchesOnlyItsLine()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, oldPart);
    QFETCH(QByteArray, newPart);

    QVERIFY(SampleIni.count(oldPart) == 1);
    writeFile("vortan.ini", SampleIni);
    IniFile ini(filePath("vortan.ini"));
    QVERIFY2(ini.setValue(section, key, value), qPrintable(ini.errorString()));

    QByteArray expected = SampleIni;
    expected.replace(oldPart, newPart);
    QCOMPARE(readFile("vortan.ini"), expected);
    QCOMPARE(ini.value(section, key), value);
}

void TestIniFile::removeKeyLeavesTheRest()
{
    writeFile("vortan.ini", SampleIni);
    IniFile ini(filePath("vortan.ini"));
    QVERIFY(ini.removeKey("sql", "USER"));

    QByteArray expected = SampleIni;
    expected.replace("User=vortan\r\n", "").replace("user=second\r\n", "");
    QCOMPARE(readFile("vortan.ini"), expected);
    QVERIFY(!ini.contains("SQL", "User"));
    QVERIFY(ini.removeKey("SQL", "User")); // already gone
    QCOMPARE(readFile("vortan.ini"), expected);
}

void TestIniFile::missingFileIsNotCreatedByReading()
{
    IniFile ini(filePath("brak.ini"));
    QVERIFY(!ini.exists());
    QCOMPARE(ini.value("A", "B", "def"), "def");
    QCOMPARE(ini.intValue("A", "B", 5), 5);
    QVERIFY(!ini.contains("A", "B"));
    QVERIFY(ini.sectionKeys("A").isEmpty());
    QVERIFY(ini.lines().isEmpty());
    QVERIFY(!QFile::exists(filePath("brak.ini")));

    // The first write creates it: Windows-1250, no BOM, CRLF.
    QVERIFY2(ini.setValue("Sekcja", "Klucz", "Łódź"), qPrintable(ini.errorString()));
    QVERIFY(ini.exists());
    QCOMPARE(readFile("brak.ini"), "[Sekcja]\r\nKlucz=" + Lodz1250 + "\r\n");
}

void TestIniFile::fileNameWithoutRegardToCase()
{
    writeFile("VORTAN.INI", "[SQL]\r\nUser=vortan\r\n");
    const IniFile found = IniFile::inFolder(m_dir->path(), "vortan.ini");
    QCOMPARE(QFileInfo(found.path()).fileName(), "VORTAN.INI");
    QCOMPARE(found.value("sql", "user"), "vortan");

    const IniFile fresh = IniFile::inFolder(m_dir->path(), "Nowy.ini");
    QCOMPARE(fresh.path(), filePath("Nowy.ini"));
    QVERIFY(!fresh.exists());
}

void TestIniFile::refusedWriteLeavesFileAlone()
{
    // Tests may run as root, who can write into read-only folders: a path below a plain file
    // cannot be created by anyone.
    writeFile("plain", "x");
    IniFile impossible(filePath("plain/sub/vortan.ini"));
    QVERIFY(!impossible.setValue("A", "B", "C"));
    QVERIFY(!impossible.errorString().isEmpty());

    // Windows-1250 cannot hold an emoji or Cyrillic; the file stays as it was.
    writeFile("vortan.ini", SampleIni);
    IniFile ini(filePath("vortan.ini"));
    QVERIFY(!ini.setValue("SQL", "User", "Ołówek 😀"));
    QVERIFY(ini.errorString().contains("😀"));
    QVERIFY(!ini.setValue("Nowa", "Klucz", "Жук"));
    QVERIFY(!ini.setValue("SQL", "Bad=Key", "x"));
    QCOMPARE(readFile("vortan.ini"), SampleIni);

    // A UTF-8 file with a BOM takes it; without a BOM the file would then read as Windows-1250.
    const QByteArray utf8Bytes = QStringLiteral("[A]\r\nB=ł\r\n").toUtf8();
    writeFile("bom.ini", "\xef\xbb\xbf" + utf8Bytes);
    IniFile bom(filePath("bom.ini"));
    QVERIFY(bom.setValue("A", "B", "Ołówek 😀"));
    QCOMPARE(bom.value("A", "B"), "Ołówek 😀");
    writeFile("utf8.ini", utf8Bytes);
    IniFile utf8(filePath("utf8.ini"));
    QVERIFY(!utf8.setValue("A", "B", "Ołówek 😀"));
    QCOMPARE(readFile("utf8.ini"), utf8Bytes);

    // Windows-1250 bytes that would form UTF-8 of text Windows-1250 holds ("Ä…" is C4 85, the
    // UTF-8 of "ą") would turn the file into UTF-8 on the next read.
    writeFile("ascii.ini", "[A]\r\nB=1\r\n");
    IniFile ascii(filePath("ascii.ini"));
    QVERIFY(!ascii.setValue("A", "C", "Ä…"));
    QVERIFY(!ascii.errorString().isEmpty());
    QCOMPARE(ascii.value("A", "C", "<default>"), "<default>");
    QCOMPARE(readFile("ascii.ini"), "[A]\r\nB=1\r\n");

    // Nor may a removal leave such bytes as the only ones above ASCII.
    writeFile("mixed.ini", "[A]\r\nB=\xc4\x85\r\nC=" + Lodz1250 + "\r\n");
    IniFile mixed(filePath("mixed.ini"));
    QCOMPARE(mixed.value("A", "B"), "Ä…");
    QVERIFY(!mixed.removeKey("A", "C"));
    QCOMPARE(mixed.value("A", "B"), "Ä…");
}

namespace {

enum class FileEncoding { Ascii, Win1250, Utf8, Utf8Bom };
using Values = QMap<QPair<QString, QString>, QString>; // (section, key) -> value

QByteArray encodedAs(const QString &text, FileEncoding encoding)
{
    return encoding == FileEncoding::Utf8 || encoding == FileEncoding::Utf8Bom
            ? text.toUtf8() : Win1250::encode(text);
}

// Reads every key the model knows and says which one differs.
QString firstDifference(const IniFile &ini, const Values &expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString read = ini.value(it.key().first, it.key().second, "<missing>");
        if (read != it.value())
            return QStringLiteral("[%1] %2: %3 instead of %4")
                    .arg(it.key().first, it.key().second, read, it.value());
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(FileEncoding)

// Files of every encoding and line end, the last line with and without its end; Polish text
// written to an existing key, a new key, a new section and the last line; every key must read back
// as written or as it was.
void TestIniFile::roundTrip_data()
{
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("lastLineEnded");

    const QList<QPair<const char *, FileEncoding>> encodings = {
        {"ASCII", FileEncoding::Ascii}, {"Windows-1250", FileEncoding::Win1250},
        {"UTF-8", FileEncoding::Utf8}, {"UTF-8 with BOM", FileEncoding::Utf8Bom}};
    const QList<QPair<const char *, QByteArray>> lineEnds = {
        {"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto &[encodingName, encoding] : encodings) {
        for (const auto &[endName, lineEnd] : lineEnds) {
            for (const bool ended : {true, false}) {
                QTest::addRow("%s, %s, last line %s", encodingName, endName,
                              ended ? "ended" : "without end")
                        << encoding << lineEnd << ended;
            }
        }
    }
}

void TestIniFile::roundTrip()
{
    QFETCH(FileEncoding, encoding);
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, lastLineEnded);

    // "KÓŁKO" in Windows-1250 is valid UTF-8 (of Cyrillic "ӣ"), so it must not sway the reading.
    Values values;
    const bool ascii = encoding == FileEncoding::Ascii;
    values[{"SQL", "Database"}] = "serwer:/srv/vortan/";
    values[{"SQL", "Miasto"}] = ascii ? "Lodz" : "Łódź";
    values[{"Gabinet", "Nazwa"}] = ascii ? "KOLKO" : "KÓŁKO";
    values[{"Gabinet", "Ulica"}] = ascii ? "Dluga" : "Długa \"7\"";
    const QStringList lines = {"; ustawienia", "[SQL]", "Database=\"serwer:/srv/vortan/\"",
                               "Miasto=" + values[{"SQL", "Miasto"}], "", "[Gabinet]",
                               "Nazwa=" + values[{"Gabinet", "Nazwa"}],
                               "Ulica=" + values[{"Gabinet", "Ulica"}]};
    QByteArray bytes = encoding == FileEncoding::Utf8Bom ? "\xef\xbb\xbf" : "";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bytes += encodedAs(lines[i], encoding);
        if (i + 1 < lines.size() || lastLineEnded)
            bytes += lineEnd;
    }
    writeFile("vortan.ini", bytes);
    IniFile ini(filePath("vortan.ini"));
    QCOMPARE(firstDifference(ini, values), QString());

    const QStringList written = {"KÓŁKO", "RÓŻA", "ŻÓŁĆ", "WÓŁ", "zażółć gęślą jaźń", "ĆMA",
                                 " ĘŚ ", "\"ŃÓ\"", ""};
    const QList<QPair<QString, QString>> targets = {
        {"SQL", "Miasto"}, {"SQL", "Nowy"}, {"Gabinet", "Ulica"}, {"Nowa", "Klucz"}};
    for (const QString &value : written) {
        for (const auto &target : targets) {
            QVERIFY2(ini.setValue(target.first, target.second, value),
                     qPrintable(ini.errorString()));
            values[target] = value;
            QCOMPARE(firstDifference(ini, values), QString());
        }
    }

    const QByteArray after = readFile("vortan.ini");
    QCOMPARE(after.startsWith("\xef\xbb\xbf"), encoding == FileEncoding::Utf8Bom);
    QVERIFY(after.contains(QByteArray(QByteArray("Database=\"serwer:/srv/vortan/\"") + lineEnd)));
    QVERIFY(!after.contains("\r\r"));
    QVERIFY(after.contains(QByteArray(encodedAs("Nazwa=" + values[{"Gabinet", "Nazwa"}], encoding) + lineEnd)));
}

// Random writes of random text into random files: a write either succeeds and every key reads
// back as written, or is refused and leaves the file as it was.
void TestIniFile::fuzzedWritesReadBack()
{
    const QStringList alphabet = {"a", "Z", "0", " ", "\"", "'", ";", "=", "[", "]", "\\",
                                  "Ą", "ą", "Ć", "ć", "Ę", "ę", "Ł", "ł", "Ń", "ń", "Ó", "ó",
                                  "Ś", "ś", "Ź", "ź", "Ż", "ż", "Ä", "Â", "…", "€", "–", "„",
                                  "\u00a0", "Ж", "😀"};
    const QStringList sections = {"A", "B", "C"};
    const QStringList keys = {"K1", "K2", "K3"};
    QRandomGenerator random(20240515);
    for (int round = 0; round < 60; ++round) {
        const FileEncoding encoding = FileEncoding(random.bounded(4));
        const QByteArray lineEnd = QList<QByteArray>{"\r\n", "\n", "\r"}[random.bounded(3)];
        QByteArray bytes = encoding == FileEncoding::Utf8Bom ? "\xef\xbb\xbf" : "";
        bytes += "[A]" + lineEnd + "K1=x" + (random.bounded(2) ? lineEnd : QByteArray());
        writeFile("fuzz.ini", bytes);
        IniFile ini(filePath("fuzz.ini"));
        Values values{{{"A", "K1"}, "x"}};
        for (int write = 0; write < 12; ++write) {
            QString value;
            for (int n = random.bounded(6); n > 0; --n)
                value += alphabet[random.bounded(alphabet.size())];
            const QPair<QString, QString> target{sections[random.bounded(sections.size())],
                                                 keys[random.bounded(keys.size())]};
            const QByteArray before = readFile("fuzz.ini");
            if (ini.setValue(target.first, target.second, value)) {
                values[target] = value;
            } else {
                QVERIFY(!ini.errorString().isEmpty());
                QCOMPARE(readFile("fuzz.ini"), before);
            }
            const QString difference = firstDifference(ini, values);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("round %1, write %2 of \"%3\": %4")
                                        .arg(round).arg(write).arg(value, difference)));
        }
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
