/*
 * Checks the per-patient attachment folders and the scanning page built on them. AttachmentFolder
 * is checked on its own: byte sizes in Polish format, entries listed by modification time, drive
 * letters mapped through VORTAN.INI, and copying in, renaming and removing with names that must
 * stay inside the patient's folder. Scanner and AttachmentsPage run against SANE's test backend,
 * which initTestCase points SANE at through SANE_CONFIG_DIR before any other slot runs. The page
 * check drives the source list and the name prompts answered through MessageLog, and saves while
 * the chosen patient changes.
 */
#include "messagelog.h"
#include "testfolder.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "imaging/attachmentfolder.h"
#include "imaging/scanner.h"
#include "imaging/windows/attachmentspage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::imaging;
using namespace vortan::test;

namespace {

// Creates or truncates a file of size bytes of 'x' and, when written is valid, sets its
// modification time. The flush comes first because data still buffered would be written at close
// and move the time past the one set. A failed QVERIFY here returns only from this helper, not
// from the calling slot.
void writeFile(const QString &path, qint64 size, const QDateTime &written = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.flush();
    if (written.isValid())
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
}

// Keeps the order entries() gave, so comparing these lists also checks the listing order.
QStringList namesOf(const QList<AttachmentEntry> &entries)
{
    QStringList names;
    for (const AttachmentEntry &entry : entries)
        names << entry.name;
    return names;
}

} // namespace

class TstAttachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sizeText_data();
    void sizeText();
    void listHoldsFilesByTimeOfWriting();
    void windowsRootIsMapped();
    void copyingInNeverReplaces();
    void renaming_data();
    void renaming();
    void scannerOfTheTestBackend();
    void pageScansIntoThePatientsFolder();

private:
    // Holds dll.conf and test.conf for SANE; as a member it keeps its files for the whole run.
    QTemporaryDir m_saneConfig;
};

void TstAttachments::initTestCase()
{
    // The Polish locale makes sizeText use a decimal comma, as the expected strings below assume.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // SANE with its test backend only: two virtual scanners, no hardware looked for.
    QFile dll(m_saneConfig.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    // The backend's settings are all given: without them it scans a single pixel.
    QFile settings(m_saneConfig.filePath(QStringLiteral("test.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Resolution 50 and the 80 by 100 area give the page size checked in scannerOfTheTestBackend;
    // the colour pattern makes the scan non-grey.
    settings.write("number_of_devices 2\nmode Color\ndepth 8\nhand-scanner false\nthree-pass false\n"
                   "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
                   "resolution 50.0\ntest-picture \"Color pattern\"\ninvert-endianess false\nread-limit false\n"
                   "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
                   "fuzzy-parameters false\nppl-loss 0\nnon-blocking false\nselect-fd false\n"
                   "enable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                   "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    settings.close();
    // Set before any Scanner call in later slots, so SANE reads only this folder's configuration.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_saneConfig.path()));
}

// Up to 1023 stays in bytes; from 1024 each unit is 1024 times the last, with two decimals.
// 1572864 / 1048576 = 1.5 gives "1,50 MB"; 1048575 is 1023.999 kB, which rounds to "1024,00 kB"
// with no thousands separator instead of moving up to MB.
void TstAttachments::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1,00 kB";
    QTest::newRow("no grouping") << qint64(1048575) << "1024,00 kB";
    QTest::newRow("1,5 MB") << qint64(1572864) << "1,50 MB";
    QTest::newRow("GB") << qint64(3) * 1024 * 1024 * 1024 << "3,00 GB";
}

void TstAttachments::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AttachmentFolder::sizeText(bytes), text);
}

void TstAttachments::listHoldsFilesByTimeOfWriting()
{
    QTemporaryDir root;
    const AttachmentFolder folder(root.path(), 125);
    QCOMPARE(folder.path(), QDir(root.path()).filePath(QStringLiteral("125")));
    // Patient 0 and an empty root both give an unusable folder.
    QVERIFY(!AttachmentFolder(root.path(), 0).isUsable());
    QVERIFY(!AttachmentFolder(QString(), 125).isUsable());
    QVERIFY(folder.ensureExists());
    // The times fix the order: rtg.jpg at base, the hidden file a day later, zgoda.pdf two days
    // later, so a listed hidden file would show up between them.
    const QDateTime base(QDate(2026, 12, 1), QTime(10, 0));
    writeFile(folder.filePath(QStringLiteral("zgoda.pdf")), 10, base.addDays(2));
    writeFile(folder.filePath(QStringLiteral("rtg.jpg")), 2048, base);
    writeFile(folder.filePath(QStringLiteral(".ukryty")), 1, base.addDays(1));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("podfolder")));
    const QList<AttachmentEntry> entries = folder.entries();
    QCOMPARE(namesOf(entries), QStringList({"rtg.jpg", "zgoda.pdf"})); // no hidden files, no folders
    QCOMPARE(AttachmentFolder::dateText(entries.first().written), QStringLiteral("2026-12-01 10:00:00"));
    // A name with a path part is refused even though ../125/zgoda.pdf leads back to the same file.
    QVERIFY(!folder.remove(QStringLiteral("../125/zgoda.pdf")));
    QVERIFY(folder.remove(QStringLiteral("rtg.jpg")));
    QCOMPARE(folder.entries().size(), 1);
}

void TstAttachments::windowsRootIsMapped()
{
    TestFolder program;
    QTemporaryDir disk;
    // The disk spells the folder Gabinet/Zalaczniki while the root asks for GABINET\zalaczniki,
    // and the expected path keeps the disk's spelling, so the lookup must match letters regardless
    // of case.
    QVERIFY(QDir(disk.path()).mkpath(QStringLiteral("Gabinet/Zalaczniki")));
    // Unmapped, the drive gives no folder at all.
    QVERIFY(!AttachmentFolder(QStringLiteral("X:\\GABINET\\zalaczniki"), 5).isUsable());
    // The Drives section maps X to the temporary disk; the folder built before this had no mapping
    // and was unusable.
    IniFile ini = IniFile::inFolder(program.path(), QStringLiteral("VORTAN.INI"));
    QVERIFY(ini.setValue(QStringLiteral("Drives"), QStringLiteral("X"), disk.path()));
    const AttachmentFolder folder(QStringLiteral("X:\\GABINET\\zalaczniki"), 5);
    QCOMPARE(folder.path(), disk.filePath(QStringLiteral("Gabinet/Zalaczniki/5")));
    // A root of spaces only counts as no root.
    QVERIFY(!AttachmentFolder(QStringLiteral("  "), 5).isUsable());
}

void TstAttachments::copyingInNeverReplaces()
{
    QTemporaryDir root, elsewhere;
    // ensureExists is never called, so add is expected to create the folder itself.
    const AttachmentFolder folder(root.path(), 7);
    writeFile(elsewhere.filePath(QStringLiteral("skan.jpg")), 5);
    QCOMPARE(folder.add(elsewhere.filePath(QStringLiteral("skan.jpg"))), AttachmentFolder::Result::Done);
    writeFile(elsewhere.filePath(QStringLiteral("skan.jpg")), 9);
    // Same name with different content: the copy is refused and the 5-byte file stays, as the next
    // line checks.
    QCOMPARE(folder.add(elsewhere.filePath(QStringLiteral("skan.jpg"))), AttachmentFolder::Result::Exists);
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("skan.jpg"))).size(), 5);
    QCOMPARE(folder.add(elsewhere.filePath(QStringLiteral("brak.jpg"))), AttachmentFolder::Result::Failed);
}

void TstAttachments::renaming_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("files");
    // Results go in as int so the data column needs no registered enum type.
    const int done = int(AttachmentFolder::Result::Done), exists = int(AttachmentFolder::Result::Exists),
              failed = int(AttachmentFolder::Result::Failed);
    // Expected lists are sorted, matching the sort in renaming().
    QTest::newRow("new name") << "zgoda.pdf" << false << done << QStringList{"inny.txt", "zgoda.pdf"};
    QTest::newRow("same name") << "a.txt" << false << done << QStringList{"a.txt", "inny.txt"};
    QTest::newRow("taken, not replaced") << "inny.txt" << false << exists << QStringList{"a.txt", "inny.txt"};
    // With replace, a.txt takes inny.txt's place, leaving a single file.
    QTest::newRow("taken, replaced") << "inny.txt" << true << done << QStringList{"inny.txt"};
    // Names that would leave the folder, hold a separator, are blank, or start with a dot all fail
    // and leave both files as they were.
    QTest::newRow("into another patient") << "../8/a.txt" << false << failed << QStringList{"a.txt", "inny.txt"};
    QTest::newRow("separator") << "x/a.txt" << false << failed << QStringList{"a.txt", "inny.txt"};
    QTest::newRow("parent") << ".." << false << failed << QStringList{"a.txt", "inny.txt"};
    QTest::newRow("blank") << "  " << false << failed << QStringList{"a.txt", "inny.txt"};
    QTest::newRow("hidden") << ".a.txt" << false << failed << QStringList{"a.txt", "inny.txt"};
}

void TstAttachments::renaming()
{
    QFETCH(QString, to);
    QFETCH(bool, replace);
    QFETCH(int, result);
    QFETCH(QStringList, files);
    QTemporaryDir root;
    const AttachmentFolder folder(root.path(), 7);
    QVERIFY(folder.ensureExists());
    // Folder 8 is a neighbouring patient; it must still be empty at the end, so no rename escaped
    // folder 7.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("8")));
    writeFile(folder.filePath(QStringLiteral("a.txt")), 3);
    writeFile(folder.filePath(QStringLiteral("inny.txt")), 4);
    QCOMPARE(int(folder.rename(QStringLiteral("a.txt"), to, replace)), result);
    QStringList names = namesOf(folder.entries());
    names.sort();
    QCOMPARE(names, files);
    QVERIFY(QDir(QDir(root.path()).filePath(QStringLiteral("8"))).isEmpty());
}

void TstAttachments::scannerOfTheTestBackend()
{
    QString error;
    // Only the test backend is configured, so the first device is one of its two virtual scanners.
    const auto devices = Scanner::devices(&error);
    QVERIFY2(devices, qPrintable(error));
    QVERIFY(!devices->isEmpty());
    QVERIFY(devices->first().name.startsWith(QLatin1String("test:")));
    const auto page = Scanner::scan(devices->first().name, &error);
    QVERIFY2(page, qPrintable(error));
    // 80 × 100 mm at 50 dpi, in colour.
    QCOMPARE(page->size(), QSize(157, 196));
    QVERIFY(!page->allGray());
    // An unknown device fails and leaves its reason in error.
    QVERIFY(!Scanner::scan(QStringLiteral("nie-ma-takiego:0"), &error));
    QVERIFY(!error.isEmpty());
}

void TstAttachments::pageScansIntoThePatientsFolder()
{
    TestFolder program;
    QTemporaryDir root;
    // Its inputs answer the page's name prompts in order, and shown collects the messages the page
    // displays.
    MessageLog messages;
    AttachmentsPage page;
    QSignalSpy listed(&page, &AttachmentsPage::sourcesListed);
    page.setRoot(root.path());
    page.activate(12);
    // Sources are listed in the background; the spy waits up to 30 s for sourcesListed.
    QVERIFY(listed.wait(30000));
    QVERIFY(page.sources()->count() > 0);
    QCOMPARE(page.sources()->currentIndex(), -1); // nothing chosen yet
    QVERIFY(!page.scanButton()->isEnabled());
    page.sources()->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is emitted as a user's pick
    // would; only then is the button enabled and the choice stored.
    emit page.sources()->activated(0);
    QVERIFY(page.scanButton()->isEnabled());
    // The pick is stored as the item's data under SourceName in the program folder's TWAIN.INI.
    QCOMPARE(IniFile::inFolder(ProgramFolder::path(), QStringLiteral("TWAIN.INI")).value(QStringLiteral("TWAIN"), QStringLiteral("SourceName")),
             page.sources()->itemData(0).toString());

    // An unsafe name is refused and asked again; the page lands under the next one.
    messages.inputs << QStringLiteral("../13/skan") << QStringLiteral("skan zgody");
    QSignalSpy finished(&page, &AttachmentsPage::scanFinished);
    QTest::mouseClick(page.scanButton(), Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    // The answer gets .jpg appended, and the file is checked to be JPEG by its content.
    const QString saved = page.folder().filePath(QStringLiteral("skan zgody.jpg"));
    QCOMPARE(QImageReader(saved).format(), QByteArray("jpeg"));
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(messages.shown.size(), 1); // the refused name
    QVERIFY(!QDir(root.filePath(QStringLiteral("13"))).exists());

    // The patient changes while the scanner works: the page still goes to the one it was for.
    messages.inputs << QStringLiteral("drugi");
    QTest::mouseClick(page.scanButton(), Qt::LeftButton);
    // The patient switches to 14 right after the click, before the scan ends; the page must still
    // land in 12, and the list shows 14's empty folder.
    page.activate(14);
    QVERIFY(finished.wait(30000));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("12/drugi.jpg"))));
    QCOMPARE(page.model()->rowCount(), 0);

    // The choice is remembered for the next opening.
    AttachmentsPage again;
    QSignalSpy listedAgain(&again, &AttachmentsPage::sourcesListed);
    again.setRoot(root.path());
    again.activate(12);
    QVERIFY(listedAgain.wait(30000));
    QCOMPARE(again.sources()->currentIndex(), 0);
    QCOMPARE(again.model()->rowCount(), 2);
}

QTEST_MAIN(TstAttachments)
#include "tst_attachments.moc"
