/*
 * Checks the rules behind doctor records without opening a window: the password scrambler's stored
 * form and how it is compared, the colours file and how free colours are handed out, the
 * permission matrix for each level, and the doctor repository's numbering, text encoding, stamp
 * check, length limits and byte-exact password column. Colour tests run inside a TestFolder, so
 * ColorTable::filePath() points into it, as fileLayoutAndRoundTrip checks. Database tests open a
 * DataStore over a fresh TestDatabase before building a DoctorRepository on it. Each data-driven
 * slot is paired with a _data function, and QtTest runs the slot once per row.
 */
#include "fakestoreui.h"
#include "sqltest.h"
#include "testfolder.h"

#include "core/win1250.h"
#include "schedule/colortable.h"
#include "schedule/currentdoctor.h"
#include "schedule/doctorrepository.h"
#include "schedule/passwordscrambler.h"
#include "store/conflict.h"
#include "store/datastore.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QtEndian>
#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;
using Entry = ColorTable::Entry;
// Lets Entry, and lists of it, serve as QTest data columns read back with QFETCH.
Q_DECLARE_METATYPE(Entry)

namespace {


// Builds one raw colours-file record: EntrySize zero bytes, then the LID at offset 0, the
// background at 4 and the text colour at 8, each little-endian. For example, entryBytes(258,
// 0x00123456, 0) gives 02 01 00 00 56 34 12 00 00 00 00 00, the second record that
// fileLayoutAndRoundTrip expects.
QByteArray entryBytes(qint32 lid, quint32 background, quint32 text)
{
    QByteArray bytes(ColorTable::EntrySize, '\0');
    qToLittleEndian(lid, bytes.data());
    qToLittleEndian(background, bytes.data() + 4);
    qToLittleEndian(text, bytes.data() + 8);
    return bytes;
}

// A whole table: the given entries first, the rest unused.
QList<Entry> tableOf(QList<Entry> used)
{
    // entries() always reports Capacity slots, so expected lists are padded with default Entry
    // values standing for unused slots.
    used.resize(ColorTable::Capacity);
    return used;
}

// The sample doctor inserted by the repository tests; its Polish letters exercise the Windows-1250
// conversion, and its level is Administrator.
Doctor gabriela()
{
    Doctor doctor;
    doctor.name = QStringLiteral("Żółkiewska-Łęcka Gabriela");
    doctor.firstName = QStringLiteral("Gabriela");
    doctor.title = QStringLiteral("dr n. med.");
    doctor.licence = QStringLiteral("Nr 2154789, OIL Kraków");
    doctor.level = Permissions::Administrator;
    return doctor;
}

} // namespace

// Slots are grouped by the rule they cover: scrambled passwords, the colours file, permissions,
// and the LEKARZE table through DoctorRepository.
class TstDoctorRules : public QObject
{
    Q_OBJECT
private slots:
    void scrambledBytes_data();
    void scrambledBytes();
    void everyCharacterPairGivesItsOwnZeroFreeForm();
    void textOutsideTheCodePageIsNoPassword();
    void matches_data();
    void matches();

    void fileLayoutAndRoundTrip();
    void fromBytes_data();
    void fromBytes();
    void freedEntryIsReusedInPlace();
    void fullTableRefusesAnotherDoctor();
    void missingFileLeavesEveryDoctorWhite();
    void doctorsWithoutColoursGetUnusedOnes_data();
    void doctorsWithoutColoursGetUnusedOnes();

    void permissions_data();
    void permissions();

    void nextLidSkipsNumbersStillInUse_data();
    void nextLidSkipsNumbersStillInUse();
    void insertKeepsPolishLettersAsWindows1250();
    void staleUpdateIsRefused_data();
    void staleUpdateIsRefused();
    void textCheckedBeforeWriting_data();
    void textCheckedBeforeWriting();
    void passwordIsStoredByteExact_data();
    void passwordIsStoredByteExact();
};

// ---- scrambled password -------------------------------------------------------------------------

void TstDoctorRules::scrambledBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // 'a' 97, 'b' 98: A = 37*97 + 29*98 = 0x191F, B = 11*97 + 83*98 = 0x23F1; C = D = 0.
    QTest::newRow("two letters") << QStringLiteral("ab") << QByteArray::fromHex("191F23F1FFFFFFFF");
    // 'A' 65: A = 37*65 = 0x0965, B = 11*65 = 0x02CB.
    QTest::newRow("one letter") << QStringLiteral("A") << QByteArray::fromHex("096502CBFFFFFFFF");
    // A = 37 = 0x0025, B = 11 = 0x000B: the high bytes are zero.
    QTest::newRow("zero high bytes") << QString(QChar(1)) << QByteArray::fromHex("FE25FE0BFFFFFFFF");
    // '0' 48, 'P' 80: A = 0x1000, B = 0x1C00: the low bytes are zero.
    QTest::newRow("zero low bytes") << QStringLiteral("0P") << QByteArray::fromHex("FD10FD1CFFFFFFFF");
    // The second pair of a group goes through the same coefficients as the first.
    QTest::newRow("four characters") << QStringLiteral("ab0P") << QByteArray::fromHex("191F23F1FD10FD1C");
    // Characters are scrambled in pairs, and two pairs make an 8-byte group; an unfilled pair in
    // the last group is written as FF bytes, so five characters (ab, cd, e) give two groups, 16
    // bytes.
    QTest::newRow("five characters, second group padded")
        << QStringLiteral("abcde") << QByteArray::fromHex("191F23F119A324AD0E990457FFFFFFFF");
    // ż BF, ó F3, ł B3, ć E6 in Windows-1250: A = 37*191 + 29*243 = 0x3722, B = 0x56FE, ...
    QTest::newRow("Polish letters") << QStringLiteral("żółć") << QByteArray::fromHex("372256FE33ED5243");
    // Twelve characters make six pairs, three full groups, so 24 bytes with no FF filler.
    QTest::newRow("longest password")
        << QStringLiteral("Żółć-ząb-12x")
        << QByteArray::fromHex("34D2564E33ED52431453297D25D727B90C0E11D214D2290E");
}

void TstDoctorRules::scrambledBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    bool ok = false;
    // Both sides are compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(PasswordScrambler::scramble(text, &ok).toHex(' '), expected.toHex(' '));
    // Text inside the code page must also report success through ok.
    QVERIFY(ok);
}

// Every value a pair of bytes can give: no zero byte ever (the Windows program kept the stored form
// as a zero-terminated string), and no two texts share a stored form.
void TstDoctorRules::everyCharacterPairGivesItsOwnZeroFreeForm()
{
    QSet<QByteArray> seen;
    // second = 0 stands for a one-character text, so the loops cover 255 one-character and 255 ×
    // 255 two-character texts, each of which must fit one 8-byte group.
    for (int first = 1; first <= 0xFF; ++first) {
        for (int second = 0; second <= 0xFF; ++second) {
            QByteArray bytes(1, char(first));
            if (second)
                bytes.append(char(second));
            const QString text = Win1250::decode(bytes);
            bool ok = false;
            const QByteArray scrambled = PasswordScrambler::scramble(text, &ok);
            // seen holds every stored form so far, so any collision between two texts fails the
            // test at the second one.
            if (!ok || scrambled.size() != 8 || scrambled.contains('\0') || seen.contains(scrambled))
                QFAIL(qPrintable(QStringLiteral("bytes %1 give %2 (ok=%3)")
                                     .arg(QString::fromLatin1(bytes.toHex(' ')),
                                          QString::fromLatin1(scrambled.toHex(' ')))
                                     .arg(ok)));
            seen.insert(scrambled);
        }
    }
}

void TstDoctorRules::textOutsideTheCodePageIsNoPassword()
{
    // One text is mostly Polish but ends with a character outside Windows-1250; the other is
    // wholly Cyrillic. Both must give nothing.
    for (const QString &text : {QStringLiteral("ząb😀"), QStringLiteral("Пароль")}) {
        // ok starts true, so the check proves that scramble sets it to false rather than leaving
        // it alone.
        bool ok = true;
        QVERIFY(PasswordScrambler::scramble(text, &ok).isEmpty());
        QVERIFY2(!ok, qPrintable(text));
    }
}

void TstDoctorRules::matches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("expected");

    // The stored form comes from scramble itself (the overload without ok), so matches is tested
    // against exactly what would be saved.
    const QByteArray stored = PasswordScrambler::scramble(QStringLiteral("Ząb-12"));
    QTest::newRow("same text") << QStringLiteral("Ząb-12") << stored << true;
    QTest::newRow("one character differs") << QStringLiteral("Ząb-13") << stored << false;
    QTest::newRow("letter case differs") << QStringLiteral("ząb-12") << stored << false;
    QTest::newRow("Polish letter without its mark") << QStringLiteral("Zab-12") << stored << false;
    QTest::newRow("longer by a character") << QStringLiteral("Ząb-12x") << stored << false;
    // An empty stored form means the doctor has no password; typed text must still be refused.
    QTest::newRow("nothing stored, something typed") << QStringLiteral("ab") << QByteArray() << false;
    // Such text scrambles to nothing, which must not pass for "no password".
    QTest::newRow("nothing stored, emoji typed") << QStringLiteral("😀") << QByteArray() << false;
}

void TstDoctorRules::matches()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(bool, expected);
    // matches scrambles the typed text and compares it with the stored bytes; the rows show that
    // case, Polish marks and length all count.
    QCOMPARE(PasswordScrambler::matches(typed, stored), expected);
}

// ---- colors.dat ---------------------------------------------------------------------------------

void TstDoctorRules::fileLayoutAndRoundTrip()
{
    // Inside a TestFolder the colours file resolves into that folder, so the test never touches a
    // real one.
    TestFolder folder;
    QCOMPARE(ColorTable::filePath(), folder.filePath(QStringLiteral("colors.dat")));

    ColorTable table;
    // setColors returns true when the LID already has a slot or a free one is found for it.
    QVERIFY(table.setColors(3, 0x000000FF, ColorTable::White));
    QVERIFY(table.setColors(258, 0x00123456, 0x00000000));
    QVERIFY(table.save());

    QFile file(folder.filePath(QStringLiteral("colors.dat")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only used slots are written, in slot order, 12 bytes each, so two doctors give 24 bytes; LID
    // 258 is 0x0102, hence 02 01 00 00.
    QCOMPARE(file.readAll().toHex(' '), QByteArray::fromHex("03000000" "FF000000" "FFFFFF00"
                                                            "02010000" "56341200" "00000000")
                                            .toHex(' '));

    ColorTable loaded;
    QVERIFY(loaded.load());
    // Loading the saved file must give back every slot, unused ones included.
    QCOMPARE(loaded.entries(), table.entries());
    QCOMPARE(loaded.colorsOf(258), (Entry{258, 0x00123456, 0x00000000}));
}

void TstDoctorRules::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Entry>>("expected");

    // A negative LID such as -2 is still read back as a used entry.
    const QByteArray two = entryBytes(4, 0x0000FF00, 0x00FF0000) + entryBytes(-2, 1, 2);
    QTest::newRow("empty file") << QByteArray() << tableOf({});
    // The five trailing bytes, shorter than an entry, are dropped without error.
    QTest::newRow("trailing partial entry")
        << two + QByteArray::fromHex("0500000011") << tableOf({{4, 0x0000FF00, 0x00FF0000}, {-2, 1, 2}});

    QByteArray many;
    QList<Entry> first30;
    // One entry more than Capacity is written; only the first Capacity are expected, so the extra
    // one must be ignored.
    for (int lid = 1; lid <= ColorTable::Capacity + 1; ++lid) {
        many += entryBytes(lid, quint32(lid), quint32(lid) << 8);
        if (lid <= ColorTable::Capacity)
            first30 << Entry{lid, quint32(lid), quint32(lid) << 8};
    }
    QTest::newRow("more than thirty entries") << many << first30;
}

void TstDoctorRules::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Entry>, expected);
    const ColorTable table = ColorTable::fromBytes(bytes);
    QCOMPARE(table.entries(), expected);
    // LID Capacity+1 is either absent from the bytes or was the dropped extra entry, so it must
    // report white on white, the answer for any unknown LID.
    QCOMPARE(table.colorsOf(ColorTable::Capacity + 1), (Entry{ColorTable::Capacity + 1, ColorTable::White, ColorTable::White}));
}

void TstDoctorRules::freedEntryIsReusedInPlace()
{
    // The middle entry was freed; its old colours are still in the file.
    ColorTable table = ColorTable::fromBytes(entryBytes(3, 0x000000FF, 0) + entryBytes(0, 0x0000FF00, 0x00FF0000)
                                             + entryBytes(7, 0x00FF0000, 0));
    // LID 0 marks a free slot, so its leftover colours are never reported: asking for LID 0 gives
    // white, like asking for an absent LID 5.
    QCOMPARE(table.colorsOf(0), (Entry{0, ColorTable::White, ColorTable::White}));
    QCOMPARE(table.colorsOf(5), (Entry{5, ColorTable::White, ColorTable::White}));

    // The new doctor 9 takes the freed middle slot instead of going after LID 7, so the file keeps
    // its order.
    QVERIFY(table.setColors(9, 0x00111111, 0x00222222));
    QVERIFY(table.setColors(3, 0x00333333, 0x00444444)); // a doctor already there keeps his entry
    QCOMPARE(table.entries(), tableOf({{3, 0x00333333, 0x00444444}, {9, 0x00111111, 0x00222222}, {7, 0x00FF0000, 0}}));
}

void TstDoctorRules::fullTableRefusesAnotherDoctor()
{
    ColorTable table;
    // Fills every slot, with LIDs 10, 20, … up to Capacity × 10.
    for (int lid = 1; lid <= ColorTable::Capacity; ++lid)
        QVERIFY(table.setColors(lid * 10, 0x00000001, 0x00000002));

    // With no free slot the new doctor is refused, and nothing is stored for him.
    QVERIFY(!table.setColors(999, 0x00ABCDEF, 0));
    QCOMPARE(table.colorsOf(999), (Entry{999, ColorTable::White, ColorTable::White}));
    QVERIFY(table.setColors(300, 0x00ABCDEF, 0)); // the doctors already in it still change colours
    QCOMPARE(table.colorsOf(300), (Entry{300, 0x00ABCDEF, 0}));
    // A full table serialises to exactly Capacity records.
    QCOMPARE(table.toBytes().size(), ColorTable::Capacity * ColorTable::EntrySize);
}

void TstDoctorRules::missingFileLeavesEveryDoctorWhite()
{
    TestFolder folder;
    ColorTable table;
    QVERIFY(table.setColors(3, 0x000000FF, 0));
    // No colours file exists in the fresh folder, so load fails.
    QVERIFY(!table.fileExists());
    QVERIFY(!table.load());
    // The failed load also resets the table, dropping the colours set in memory just before.
    QCOMPARE(table.entries(), tableOf({}));
    QCOMPARE(table.colorsOf(3), (Entry{3, ColorTable::White, ColorTable::White}));
}

void TstDoctorRules::doctorsWithoutColoursGetUnusedOnes_data()
{
    const QList<quint32> palette = ColorTable::palette();
    const quint32 white = ColorTable::White;
    QTest::addColumn<QList<Entry>>("stored");
    QTest::addColumn<QList<int>>("doctors");
    QTest::addColumn<QList<Entry>>("expected");

    // Doctors without colours get palette colours in the order given, with a text colour of 0.
    QTest::newRow("new installation") << QList<Entry>() << QList<int>{1, 2}
                                      << QList<Entry>{{1, palette[0], 0}, {2, palette[1], 0}};
    // An entry with white background and white text is treated as having no colours and is
    // overwritten from the palette.
    QTest::newRow("white on white counts as none")
        << QList<Entry>{{1, white, white}, {2, white, white}} << QList<int>{1, 2}
        << QList<Entry>{{1, palette[0], 0}, {2, palette[1], 0}};
    // Doctor 1 already holds palette[0], so doctor 3 skips it and gets palette[1]; doctor 2's own
    // colour is not a palette colour and stays.
    QTest::newRow("chosen colours stay, a taken one is skipped")
        << QList<Entry>{{1, palette[0], 0x00FFFFFF}, {2, 0x000000FF, white}} << QList<int>{1, 2, 3}
        << QList<Entry>{{1, palette[0], 0x00FFFFFF}, {2, 0x000000FF, white}, {3, palette[1], 0}};
    // LID 9 is not among the doctors, yet its entry and colour stay, so doctor 4 gets the next
    // slot and palette[1].
    QTest::newRow("a deleted doctor's entry keeps its colour taken")
        << QList<Entry>{{9, palette[0], 0}} << QList<int>{4}
        << QList<Entry>{{9, palette[0], 0}, {4, palette[1], 0}};
}

void TstDoctorRules::doctorsWithoutColoursGetUnusedOnes()
{
    QFETCH(QList<Entry>, stored);
    QFETCH(QList<int>, doctors);
    QFETCH(QList<Entry>, expected);
    TestFolder folder;
    ColorTable table;
    // The stored rows go through setColors and save, so loadGivingColorsTo starts from a real
    // file.
    for (const Entry &entry : stored)
        QVERIFY(table.setColors(entry.lid, entry.background, entry.text));
    QVERIFY(table.save());

    // loadGivingColorsTo reads the file, gives colours to the listed doctors that lack them and
    // saves, as the reread below confirms.
    const ColorTable given = ColorTable::loadGivingColorsTo(doctors);
    QCOMPARE(given.entries(), tableOf(expected));
    ColorTable reread;
    QVERIFY(reread.load());
    QCOMPARE(reread.entries(), tableOf(expected)); // kept for the next showing
    // giveColorsTo returns false once no listed doctor lacks colours; it runs on a copy, so reread
    // itself is left as loaded.
    QVERIFY(!ColorTable(reread).giveColorsTo(doctors)); // nothing more to give
}

// ---- permissions --------------------------------------------------------------------------------

void TstDoctorRules::permissions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("editOwn");
    QTest::addColumn<bool>("editOther");
    QTest::addColumn<bool>("passwordOwn");
    QTest::addColumn<bool>("passwordOther");

    //                                     add    delete edit own/other  password own/other
    QTest::newRow("no level") << 0 << false << false << false << false << false << false;
    // An administrator may add, delete and edit anyone, but may set only his own password.
    QTest::newRow("Administrator") << 1 << true << true << true << true << true << false;
    // A level-2 doctor may edit only his own record and set only his own password.
    QTest::newRow("Lekarz") << 2 << false << false << true << false << true << false;
    QTest::newRow("Personel") << 3 << false << false << false << false << false << false;
    // A level the code does not know grants nothing, the same as no level.
    QTest::newRow("unknown level from the database") << 4 << false << false << false << false << false << false;
}

void TstDoctorRules::permissions()
{
    QFETCH(int, level);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(bool, editOwn);
    QFETCH(bool, editOther);
    QFETCH(bool, passwordOwn);
    QFETCH(bool, passwordOther);
    QCOMPARE(Permissions::canAdd(level), add);
    QCOMPARE(Permissions::canDelete(level), remove);
    // The second argument tells whether the record is the user's own.
    QCOMPARE(Permissions::canEdit(level, true), editOwn);
    QCOMPARE(Permissions::canEdit(level, false), editOther);
    QCOMPARE(Permissions::canSetPassword(level, true), passwordOwn);
    QCOMPARE(Permissions::canSetPassword(level, false), passwordOther);
}

// ---- LEKARZE ------------------------------------------------------------------------------------

void TstDoctorRules::nextLidSkipsNumbersStillInUse_data()
{
    // Rows are SQL run before the repository is built. The expected LID is one more than the
    // highest of LEKARZE.LID, TERMINY.LEKARZ and WIZYTY.LEKARZ, or 1 when all are empty.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("expected");

    const QString doctors = QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA) values (1, 1, 'Nowak Anna')");
    const QString doctor3 = QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA) values (2, 3, 'Wiśniewski Łukasz')");
    const QString appointment7 = QStringLiteral("insert into TERMINY (ID, LEKARZ, DATA) values (1, 7, '2024-03-04')");
    const QString visit12 =
        QStringLiteral("insert into WIZYTY (ID, LEKARZ, DATA, FAKTUROWANA) values (1, 12, '2024-03-04', 'F')");
    // An appointment with no doctor (null LEKARZ) must not affect the numbering.
    const QString unassigned = QStringLiteral("insert into TERMINY (ID, LEKARZ, DATA) values (2, null, '2024-03-05')");

    QTest::newRow("no doctor yet") << QStringList{} << 1;
    QTest::newRow("only doctors") << QStringList{doctors, doctor3} << 4;
    // The appointment of deleted doctor 7 beats the doctors' 1 and 3, so the next LID is 8.
    QTest::newRow("appointment of a deleted doctor") << QStringList{doctors, doctor3, appointment7, unassigned} << 8;
    QTest::newRow("visit of a deleted doctor") << QStringList{doctors, doctor3, appointment7, visit12} << 13;
    // With no doctors at all, visit doctor 12 still holds its number: the next LID is 13.
    QTest::newRow("visits only, every doctor deleted") << QStringList{visit12} << 13;
    // A doctor row with only ID and LID 40 beats 7 and 12, giving 41.
    QTest::newRow("a doctor above them all")
        << QStringList{QStringLiteral("insert into LEKARZE (ID, LID) values (5, 40)"), appointment7, visit12} << 41;
}

void TstDoctorRules::nextLidSkipsNumbersStillInUse()
{
    QFETCH(QStringList, rows);
    QFETCH(int, expected);
    // Each row gets a fresh database, so earlier rows leave nothing behind.
    TestDatabase folder;
    QVERIFY(folder.isValid());
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    for (const QString &row : rows)
        exec(td.database(), row);

    DoctorRepository repository(&td);
    QCOMPARE(repository.nextLid(), expected);

    QString error;
    // insert gives the new doctor the LID nextLid just reported and returns the row as stored.
    const std::optional<Doctor> added = repository.insert(gabriela(), &error);
    QVERIFY2(added, qPrintable(error));
    QCOMPARE(added->lid, expected);
    // The returned ID must be the row's real ID, the highest in the table after the insert.
    QCOMPARE(added->id, scalar(td.database(), QStringLiteral("select max(ID) from LEKARZE")).toInt());
}

void TstDoctorRules::insertKeepsPolishLettersAsWindows1250()
{
    TestDatabase folder;
    QVERIFY(folder.isValid());
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    // One existing row with ID 4 and LID 2, so the new doctor should get ID 5 and LID 3.
    exec(td.database(), QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA) values (4, 2, 'Nowak Anna')"));

    DoctorRepository repository(&td);
    const Doctor wanted = gabriela();
    QString error;
    const std::optional<Doctor> added = repository.insert(wanted, &error);
    QVERIFY2(added, qPrintable(error));
    QCOMPARE(added->id, 5);
    QCOMPARE(added->lid, 3);
    QCOMPARE(added->name, wanted.name);
    QCOMPARE(added->firstName, wanted.firstName);
    QCOMPARE(added->title, wanted.title);
    QCOMPARE(added->licence, wanted.licence);
    QCOMPARE(added->level, wanted.level);
    // A new doctor starts with no password, and the insert gives his row a valid stamp.
    QVERIFY(!added->hasPassword());
    QVERIFY(added->stamp.toDateTime().isValid());

    // The column holds the code page's bytes, as the other workstations' programs read them.
    QCOMPARE(scalar(td.database(), QStringLiteral("select cast(cast(NAZWALEKARZA as varchar(40) character set octets) "
                                                  "as blob sub_type binary) from LEKARZE where LID = 3"))
                 .toByteArray()
                 .toHex(' '),
             Win1250::encode(wanted.name).toHex(' '));
}

void TstDoctorRules::staleUpdateIsRefused_data()
{
    // Stamps are SQL literals, so a row with no stamp can be written as null.
    QTest::addColumn<QString>("firstStamp");
    QTest::addColumn<QString>("otherStamp");

    QTest::newRow("stamped row") << QStringLiteral("'2024-03-04 10:15:30.125'") << QStringLiteral("'2024-03-04 10:16:02.500'");
    QTest::newRow("row never stamped") << QStringLiteral("null") << QStringLiteral("'2024-03-04 10:16:02.500'");
    // Written by another tool to the ten-thousandth of a second: read back to the millisecond.
    QTest::newRow("finer than a millisecond") << QStringLiteral("'2024-03-04 10:15:30.1234'")
                                              << QStringLiteral("'2024-03-04 10:16:02.5678'");
}

void TstDoctorRules::staleUpdateIsRefused()
{
    QFETCH(QString, firstStamp);
    QFETCH(QString, otherStamp);
    TestDatabase folder;
    QVERIFY(folder.isValid());
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    const QSqlDatabase db = td.database();
    exec(db, QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM, STAMP) values (1, 5, 'Nowak Anna', 2, %1)")
                 .arg(firstStamp));

    DoctorRepository repository(&td);
    // byLid also reads the row's stamp, which update later compares.
    std::optional<Doctor> stale = repository.byLid(5);
    QVERIFY(stale);

    // Another workstation saves the same doctor meanwhile.
    exec(db, QStringLiteral("update LEKARZE set NAZWALEKARZA = 'Kowalska Ewa', STAMP = %1 where ID = 1").arg(otherStamp));

    stale->name = QStringLiteral("Nowak-Zielińska Anna");
    stale->level = 1;
    QString error;
    // The stamp read earlier no longer matches the row, so update fails with the shared
    // changed-elsewhere message and writes nothing.
    QVERIFY(!repository.update(*stale, &error));
    QCOMPARE(error, store::ChangedElsewhereMessage);
    const std::optional<Doctor> kept = repository.byLid(5);
    QVERIFY(kept);
    // The other workstation's name and the old level 2 are both still there.
    QCOMPARE(kept->name, QStringLiteral("Kowalska Ewa"));
    QCOMPARE(kept->level, 2);

    // Read again, the same change goes through and takes a new stamp.
    Doctor fresh = *kept;
    fresh.name = QStringLiteral("Nowak-Zielińska Anna");
    fresh.level = 1;
    error.clear();
    QVERIFY2(repository.update(fresh, &error), qPrintable(error));
    const std::optional<Doctor> saved = repository.byLid(5);
    QVERIFY(saved);
    QCOMPARE(saved->name, fresh.name);
    QCOMPARE(saved->level, 1);
    // A successful update writes a new stamp, so a copy read before it would itself now be stale.
    QVERIFY(saved->stamp != kept->stamp);
}

void TstDoctorRules::textCheckedBeforeWriting_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    // 40 'ż' are accepted: the limit counts characters, each one byte in Windows-1250, and
    // NAZWALEKARZA takes 40.
    QTest::newRow("name of 40 Polish letters") << QStringLiteral("NAZWALEKARZA") << QString(40, u'ż') << true;
    QTest::newRow("name of 41 characters") << QStringLiteral("NAZWALEKARZA") << QString(41, u'a') << false;
    // A character outside Windows-1250 is refused even though the name is short.
    QTest::newRow("name with an emoji") << QStringLiteral("NAZWALEKARZA") << QStringLiteral("Nowak 😀") << false;
    // IMIELEKARZA takes at most 20 characters.
    QTest::newRow("first name of 21 characters") << QStringLiteral("IMIELEKARZA") << QString(21, u'e') << false;
}

void TstDoctorRules::textCheckedBeforeWriting()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    TestDatabase folder;
    QVERIFY(folder.isValid());
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    DoctorRepository repository(&td);
    QString error;
    const std::optional<Doctor> existing = repository.insert(gabriela(), &error);
    QVERIFY2(existing, qPrintable(error));

    Doctor changed = gabriela();
    (column == QLatin1String("NAZWALEKARZA") ? changed.name : changed.firstName) = value;

    error.clear();
    // A second doctor goes through the same checks; a refused insert names the column in its error
    // and adds no row.
    const std::optional<Doctor> added = repository.insert(changed, &error);
    QCOMPARE(bool(added), accepted);
    if (accepted) {
        QCOMPARE(added->name, changed.name);
    } else {
        QVERIFY2(error.contains(column), qPrintable(error));
        QCOMPARE(repository.count(), 1);
    }

    Doctor edited = *existing;
    edited.name = changed.name;
    edited.firstName = changed.firstName;
    error.clear();
    // update applies the same checks; when it refuses, the stored name and first name stay as they
    // were.
    QCOMPARE(repository.update(edited, &error), accepted);
    const std::optional<Doctor> stored = repository.byLid(existing->lid);
    QVERIFY(stored);
    if (accepted) {
        QCOMPARE(stored->name, changed.name);
    } else {
        QVERIFY2(error.contains(column), qPrintable(error));
        QCOMPARE(stored->name, existing->name);
        QCOMPARE(stored->firstName, existing->firstName);
    }
}

void TstDoctorRules::passwordIsStoredByteExact_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("mustContain");

    // Bytes Windows-1250 leaves undefined, and the filler byte: a text column would not keep them.
    QTest::newRow("bytes outside the code page") << QStringLiteral("littl") << QByteArray("\x81\x98\xFF");
    // The longest password allowed, all Polish letters, must also come back byte for byte.
    QTest::newRow("longest password") << QString(PasswordScrambler::MaxLength, u'ż') << QByteArray();
}

void TstDoctorRules::passwordIsStoredByteExact()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, mustContain);
    // The check runs first, so the row really proves that those bytes survive the column.
    const QByteArray scrambled = PasswordScrambler::scramble(password);
    for (char byte : mustContain)
        QVERIFY(scrambled.contains(byte));

    TestDatabase folder;
    QVERIFY(folder.isValid());
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    DoctorRepository repository(&td);
    QString error;
    std::optional<Doctor> doctor = repository.insert(gabriela(), &error);
    QVERIFY2(doctor, qPrintable(error));

    // setPassword writes the already scrambled bytes, not the plain text.
    QVERIFY2(repository.setPassword(*doctor, scrambled, &error), qPrintable(error));
    std::optional<Doctor> read = repository.byLid(doctor->lid);
    QVERIFY(read);
    QCOMPARE(read->password.toHex(' '), scrambled.toHex(' '));
    QVERIFY(PasswordScrambler::matches(password, read->password));
    // all() reads the same column; the only doctor is at index 0.
    QCOMPARE(repository.all().value(0).password, scrambled);

    // An empty byte array erases the password: the column becomes null, not an empty value.
    QVERIFY2(repository.setPassword(*read, QByteArray(), &error), qPrintable(error));
    read = repository.byLid(doctor->lid);
    QVERIFY(read);
    QVERIFY(!read->hasPassword());
    QVERIFY(scalar(td.database(), QStringLiteral("select 1 from LEKARZE where PASSWORD is null")).isValid());
}

// Runs without a GUI application, since no slot here shows a widget.
QTEST_GUILESS_MAIN(TstDoctorRules)
#include "tst_doctorrules.moc"
