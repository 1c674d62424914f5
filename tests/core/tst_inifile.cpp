#include "core/inifile.h"

#include <QDir>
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

    // A UTF-8 file takes it.
    writeFile("utf8.ini", QStringLiteral("[A]\r\nB=ł\r\n").toUtf8());
    IniFile utf8(filePath("utf8.ini"));
    QVERIFY(utf8.setValue("A", "B", "Ołówek 😀"));
    QCOMPARE(utf8.value("A", "B"), "Ołówek 😀");
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
