#include "openstore.h"

#include "config/cfgeditor.h"
#include "config/cfgstore.h"
#include "config/configfields.h"
#include "config/mediadentlinks.h"
#include "config/workstationconfig.h"
#include "core/programfolder.h"
#include "store/conflict.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::config;

namespace {

void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    QVERIFY2(query.prepare(sql), qPrintable(sql));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(sql));
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(ProgramFolder::filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &name)
{
    QFile file(ProgramFolder::filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TstConfigEditing : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesReachTheirColumns_data();
    void typedValuesReachTheirColumns();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void changesAreWrittenTogetherOrNotAtAll();
    void anotherWorkstationsChangeIsNotOverwritten();
    void missingRowIsCreatedWithTheDeliveredValues();
    void onlyChangedFilesAreWritten();
    void twoLineFileIsRewrittenOnlyWhenItsFolderChanged();
    void unknownModeIsKept();
    void linksFillTheTableFromTheFirstRecord();
    void attachmentsFolderIsChecked();
};

void TstConfigEditing::typedValuesReachTheirColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // as "config get" gives it back

    QTest::newRow("practice name, Polish letters") << "OWNER" << "Gabinet Żółć" << "Gabinet Żółć";
    QTest::newRow("address line 2") << "OWNERL2" << "ul. Długa 5" << "ul. Długa 5";
    QTest::newRow("NIP at its width") << "OWNERNIP" << "123-456-78-90" << "123-456-78-90";
    QTest::newRow("flag as Polish word") << "OWNERVATPAYER" << "tak" << "T";
    QTest::newRow("delete without asking") << "CONFIRMDELETE" << "T" << "T";
    QTest::newRow("slot length 60") << "TIMESLICE" << "60" << "60";
    QTest::newRow("start hour") << "STARTHOUR" << "7:30" << "07:30";
    QTest::newRow("monthly numbering, lower case") << "FAKTURANUMBERMODE" << "m" << "M";
    QTest::newRow("standard line preferred") << "FAKTURAPREFEREDPOS" << "S" << "S";
    QTest::newRow("number pattern") << "FAKTURANUMBERMASK" << "PR/N/MM/RRRR" << "PR/N/MM/RRRR";
    QTest::newRow("footer text") << "FAKTURAEXTRICH" << "<b>Dziękujemy</b>" << "<b>Dziękujemy</b>";
}

void TstConfigEditing::typedValuesReachTheirColumns()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    CfgEditor editor(&practice.store);
    QString error;
    QVERIFY2(editor.load(&error), qPrintable(error));
    const ConfigField *field = ConfigFields::find(column);
    QVERIFY(field);
    QString problem;
    const std::optional<QVariant> value = ConfigFields::fromText(*field, typed, editor.vatRates(), &problem);
    QVERIFY2(value, qPrintable(problem));
    QVERIFY(editor.set(column, *value));
    QCOMPARE(editor.save().outcome, CfgEditor::Saved::Written);

    CfgEditor reread(&practice.store);
    QVERIFY(reread.load(&error));
    QCOMPARE(ConfigFields::toText(*field, reread.value(column)), shown);
}

void TstConfigEditing::badValuesAreRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("slot length the book cannot draw") << "TIMESLICE" << "45" << "TIMESLICE: dozwolone wartości to 10, 12, 15, 20, 30, 60.";
    QTest::newRow("day ending before it starts") << "ENDHOUR" << "07:00" << ConfigFields::EndBeforeStartMessage;
    QTest::newRow("day ending as it starts") << "ENDHOUR" << "08:00" << ConfigFields::EndBeforeStartMessage;
    QTest::newRow("flag neither T nor F") << "PACJENTDELETE" << "X" << "PACJENTDELETE: dozwolone wartości to T albo F.";
    QTest::newRow("unknown numbering") << "FAKTURANUMBERMODE" << "Q" << "FAKTURANUMBERMODE: dozwolone wartości to R, M.";
    QTest::newRow("NIP too long") << "OWNERNIP" << "12345678901234" << "Pole OWNERNIP może mieć najwyżej 13 znaków.";
    QTest::newRow("pattern without running number") << "FAKTURANUMBERMASK" << "FV/RRRR" << "FAKTURANUMBERMASK: wzorzec numeru musi zawierać numer kolejny N.";
    QTest::newRow("rate not in the VAT table") << "FAKTURAVATPREFERENCE" << "99" << QString();
    QTest::newRow("not a time") << "STARTHOUR" << "ósma" << "STARTHOUR: niepoprawna godzina (GG:MM).";
}

void TstConfigEditing::badValuesAreRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    CfgEditor editor(&practice.store);
    QString error;
    QVERIFY(editor.load(&error));
    const ConfigField *field = ConfigFields::find(column);
    QString problem;
    const std::optional<QVariant> value = ConfigFields::fromText(*field, typed, editor.vatRates(), &problem);
    if (column != QLatin1String("ENDHOUR")) {
        QVERIFY(!value);
        if (!message.isEmpty())
            QCOMPARE(problem, message);
        return;
    }
    // The hours are refused as a pair, when the row is saved.
    QVERIFY(value);
    editor.set(column, *value);
    const CfgEditor::SaveResult saved = editor.save();
    QCOMPARE(saved.outcome, CfgEditor::Saved::Refused);
    QCOMPARE(saved.message, message);
    QVERIFY(editor.isModified()); // the input is kept for the user to mend
}

void TstConfigEditing::changesAreWrittenTogetherOrNotAtAll()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    CfgEditor editor(&practice.store);
    QString error;
    QVERIFY(editor.load(&error));
    editor.set(QStringLiteral("OWNER"), QStringLiteral("Gabinet"));
    editor.set(QStringLiteral("TIMESLICE"), QStringLiteral("15"));
    editor.set(QStringLiteral("OWNERREGON"), QStringLiteral("1234567890")); // one too many
    QCOMPARE(editor.save().outcome, CfgEditor::Saved::Refused);
    CfgStore cfg(&practice.store);
    QCOMPARE(cfg.read()->value(QStringLiteral("OWNER")).toString(), QString());

    editor.set(QStringLiteral("OWNERREGON"), QStringLiteral("123456789"));
    const CfgEditor::SaveResult saved = editor.save();
    QCOMPARE(saved.outcome, CfgEditor::Saved::Written);
    QVERIFY(saved.dayChanged);
    const QVariantMap row = *cfg.read();
    QCOMPARE(row.value(QStringLiteral("OWNER")).toString(), QStringLiteral("Gabinet"));
    QCOMPARE(row.value(QStringLiteral("TIMESLICE")).toString(), QStringLiteral("15"));
    // Setting a value back to the stored one is no change at all.
    editor.set(QStringLiteral("OWNER"), QStringLiteral("Gabinet"));
    QVERIFY(!editor.isModified());
}

void TstConfigEditing::anotherWorkstationsChangeIsNotOverwritten()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    CfgEditor here(&practice.store), there(&other.store);
    QString error;
    QVERIFY(here.load(&error));
    QVERIFY(there.load(&error));
    there.set(QStringLiteral("OWNER"), QStringLiteral("Tamten"));
    QCOMPARE(there.save().outcome, CfgEditor::Saved::Written);

    here.set(QStringLiteral("OWNERL2"), QStringLiteral("Ten"));
    const CfgEditor::SaveResult saved = here.save();
    QCOMPARE(saved.outcome, CfgEditor::Saved::ChangedElsewhere);
    QCOMPARE(saved.message, store::ChangedElsewhereMessage);
    QCOMPARE(here.value(QStringLiteral("OWNERL2")).toString(), QStringLiteral("Ten"));
    const QVariantMap row = *CfgStore(&practice.store).read();
    QCOMPARE(row.value(QStringLiteral("OWNER")).toString(), QStringLiteral("Tamten"));
    QVERIFY(row.value(QStringLiteral("OWNERL2")).toString().isEmpty());
}

void TstConfigEditing::missingRowIsCreatedWithTheDeliveredValues()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    exec(practice.database(), QStringLiteral("delete from Cfg"));
    CfgEditor editor(&practice.store);
    QString error;
    QVERIFY2(editor.load(&error), qPrintable(error));
    QCOMPARE(editor.value(QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(editor.value(QStringLiteral("CONFIRMDELETE")).toString(), QStringLiteral("F"));
    editor.set(QStringLiteral("OWNER"), QStringLiteral("Nowy"));
    QCOMPARE(editor.save().outcome, CfgEditor::Saved::Written);
}

void TstConfigEditing::onlyChangedFilesAreWritten()
{
    test::TestFolder folder;
    // Files of other programs and hand edits, byte for byte.
    const QByteArray vortanIni = "[SQL]\r\nDatabase=/srv/x/\r\n; hand note\r\n[MODE]\r\nMode=1\r\nMediadent=0\r\n";
    const QByteArray rsvIni = "; RSV\n[RSV]\nExePath=d:\\rsv\\rsv-imaging.exe\nImagePath=d:\\rsv\\img\\\n";
    const QByteArray mediadentIni = "[Mediadent]\r\nIniPath=C:\\MD\\\r\nFormTop=12\r\n";
    writeFile(QStringLiteral("VORTAN.INI"), vortanIni);
    writeFile(QStringLiteral("rsv.ini"), rsvIni);
    writeFile(QStringLiteral("mediadent.ini"), mediadentIni);
    writeFile(QStringLiteral("trophy.ini"), "C:\\TW\\\r\nC:\\TW\\DATA\\\r\n");

    WorkstationConfig settings;
    settings.read();
    QCOMPARE(settings.value(WorkstationConfig::Item::RsvExe), QStringLiteral("d:\\rsv\\rsv-imaging.exe"));
    QVERIFY(settings.write().isEmpty());
    QCOMPARE(readFile(QStringLiteral("VORTAN.INI")), vortanIni);
    QCOMPARE(readFile(QStringLiteral("rsv.ini")), rsvIni);
    QCOMPARE(readFile(QStringLiteral("mediadent.ini")), mediadentIni);
    QVERIFY(!QFile::exists(ProgramFolder::filePath(QStringLiteral("kodak.ini"))));
    QVERIFY(!QFile::exists(ProgramFolder::filePath(QStringLiteral("gendex.ini"))));

    // One changed key: that line only; the Mediadent folders in a mode other than Trophy or Kodak too.
    settings.set(WorkstationConfig::Item::RsvExe, QStringLiteral("e:\\rsv\\rsv-imaging.exe"));
    settings.set(WorkstationConfig::Item::MediadentImages, QStringLiteral("C:\\MD\\IMG\\"));
    QVERIFY(settings.write().isEmpty());
    QCOMPARE(readFile(QStringLiteral("rsv.ini")),
             QByteArray("; RSV\n[RSV]\nExePath=e:\\rsv\\rsv-imaging.exe\r\nImagePath=d:\\rsv\\img\\\n"));
    QVERIFY(readFile(QStringLiteral("mediadent.ini")).contains("PatientPath=C:\\MD\\IMG\\"));
    QVERIFY(readFile(QStringLiteral("mediadent.ini")).contains("FormTop=12"));
    QCOMPARE(readFile(QStringLiteral("VORTAN.INI")), vortanIni);
    QVERIFY(!settings.isModified());
}

void TstConfigEditing::twoLineFileIsRewrittenOnlyWhenItsFolderChanged()
{
    test::TestFolder folder;
    writeFile(QStringLiteral("trophy.ini"), "C:\\TW\\\r\n"); // one line: both folders read as empty
    WorkstationConfig settings;
    settings.read();
    QCOMPARE(settings.value(WorkstationConfig::Item::TrophyProgram), QString());
    settings.write();
    QCOMPARE(readFile(QStringLiteral("trophy.ini")), QByteArray("C:\\TW\\\r\n"));
    settings.set(WorkstationConfig::Item::TrophyData, QStringLiteral("D:\\TWDATA\\"));
    QVERIFY(settings.write().isEmpty());
    QCOMPARE(readFile(QStringLiteral("trophy.ini")), QByteArray("\r\nD:\\TWDATA\\\r\n"));
}

void TstConfigEditing::unknownModeIsKept()
{
    test::TestFolder folder;
    writeFile(QStringLiteral("VORTAN.INI"), "[MODE]\r\nMode=7\r\n");
    WorkstationConfig settings;
    settings.read();
    QCOMPARE(WorkstationConfig::modePosition(settings.value(WorkstationConfig::Item::ImagingMode)), -1);
    QVERIFY(settings.write().isEmpty());
    QCOMPARE(readFile(QStringLiteral("VORTAN.INI")), QByteArray("[MODE]\r\nMode=7\r\n"));
    QCOMPARE(WorkstationConfig::modePosition(QStringLiteral("5")), 5);
    QCOMPARE(WorkstationConfig::modePosition(QStringLiteral("-1")), -1);
    QCOMPARE(WorkstationConfig::withDrive(WorkstationConfig::DefaultRsvExe, QStringLiteral("D")),
             QStringLiteral("D:\\rsvimaging\\rsv-imaging.exe"));
    QCOMPARE(WorkstationConfig::withDrive(WorkstationConfig::DefaultRsvImages, QStringLiteral("DE")),
             WorkstationConfig::DefaultRsvImages);
}

void TstConfigEditing::linksFillTheTableFromTheFirstRecord()
{
    test::TestFolder folder;
    MediadentLinks links;
    QVERIFY(links.add(QStringLiteral("NAZWISKO"), QStringLiteral("LastName")));
    QVERIFY(links.add(QStringLiteral("IMIE"), QStringLiteral("FirstName")));
    QVERIFY(links.add(QStringLiteral("nazwisko"), QStringLiteral("Surname")));
    // The first link is in the first record: a list read back from the file starts with it.
    QCOMPARE(links.bytes().at(0), char(8));
    QCOMPARE(links.bytes().mid(1, 8), QByteArray("LastName"));
    QCOMPARE(links.bytes().at(21), char(8));
    QCOMPARE(links.bytes().mid(22, 8), QByteArray("NAZWISKO"));
    QCOMPARE(links.mediadentFor(QStringLiteral("Nazwisko")), QStringLiteral("Surname"));

    links.remove(0);
    QCOMPARE(links.links().size(), 2);
    QCOMPARE(MediadentLinks::lineOf(links.links().first()), QStringLiteral("IMIE <=> FirstName"));
    QString error;
    QVERIFY2(links.save(MediadentLinks::filePath(), &error), qPrintable(error));
    QCOMPARE(QFileInfo(MediadentLinks::filePath()).size(), 3200);
    MediadentLinks reread;
    QVERIFY(reread.load(MediadentLinks::filePath(), &error));
    QCOMPARE(reread.links(), links.links());

    MediadentLinks full;
    for (int i = 0; i < MediadentLinks::Records; ++i)
        QVERIFY(full.add(QStringLiteral("C%1").arg(i), QStringLiteral("M%1").arg(i)));
    QVERIFY(!full.add(QStringLiteral("X"), QStringLiteral("Y")));
}

void TstConfigEditing::attachmentsFolderIsChecked()
{
    test::TestFolder folder;
    using A = FolderChecks::Attachments;
    QCOMPARE(FolderChecks::attachments(QStringLiteral("  ")), A::Empty);
    const QString missing = ProgramFolder::filePath(QStringLiteral("zalaczniki/nowe"));
    QCOMPARE(FolderChecks::attachments(missing), A::Missing);
    QVERIFY(FolderChecks::createFolder(missing));
    QCOMPARE(FolderChecks::attachments(missing), A::Usable);
    QFile::setPermissions(missing, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(missing).isWritable())
        QSKIP("running with rights that ignore permissions");
    QCOMPARE(FolderChecks::attachments(missing), A::NotWritable);
    QFile::setPermissions(missing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TstConfigEditing)
#include "tst_configediting.moc"
