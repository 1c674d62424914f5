/*
 * Tests the periodontal chart: the Perio rules for drawing arcs and reading tooth entries,
 * PerioChart as the in-memory edit buffer of a patient's rows, and PerioStore for adding, writing
 * and removing PERIO rows. Rows go from PerioStore::load into PerioChart::load. Edits mark rows as
 * changed, changedRows are written back through PerioStore::write inside one WriteTransaction, and
 * markSaved takes the returned stamps so that a later write is not seen as a conflict. A second
 * connection plays another workstation that writes first.
 */
#include "openstore.h"
#include "sqltest.h"

#include "chart/periochart.h"
#include "chart/periorecord.h"
#include "chart/periostore.h"
#include "store/transaction.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {

// Builds an in-memory record for patient 5 without storing it. The six depths are the measured
// sites of one tooth.
PerioRecord record(int id, int tooth, int mobility, std::array<int, 6> depths, int doctor = 1)
{
    PerioRecord row;
    row.id = id;
    row.patient = 5;
    row.doctor = doctor;
    row.tooth = tooth;
    row.mobility = mobility;
    row.depths = depths;
    return row;
}

// A plain white background, so that only the drawn arc has the colours being counted.
QImage plainGlyph()
{
    QImage glyph(48, 69, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    return glyph;
}

// The pixels of the colour in the picture.
int pixelsOf(const QImage &picture, const QColor &colour)
{
    // Only exact colour matches are counted, so pixels blended at an arc's edge are not included.
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// Periodontal records: how a record is drawn, which tooth numbers are taken, the edit buffer of
// the open card and the table's rows.
class TstPerio : public QObject
{
    Q_OBJECT
private slots:
    void arcFollowsDepthAndMobility_data();
    void arcFollowsDepthAndMobility();
    void toothEntry_data();
    void toothEntry();
    void redrawKeepsEveryDoctorsArc();
    void bufferWritesEveryChangedRow();
    void addingFindsTheDoctorsOwnRow();
    void changedElsewhereIsRefused();
};

// The colour follows mobility: 0 grey, 1 blue, 2 purple and 3 red. The width follows the deepest
// site. In these rows, 3 gives width 1, 5 and 6 give 2, 7 and 10 give 3, and no measurement gives
// 0.
void TstPerio::arcFollowsDepthAndMobility_data()
{
    QTest::addColumn<int>("mobility");
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("2, 5 and mobility 3: red, 2 wide") << 3 << QList<int>{2, 5, 0, 0, 0, 0} << 2 << QColor(255, 0, 0);
    QTest::newRow("10 and no mobility: grey, 3 wide") << 0 << QList<int>{0, 0, 0, 10, 0, 0} << 3 << QColor(128, 128, 128);
    QTest::newRow("3 at most, mobility 1: blue, 1 wide") << 1 << QList<int>{3, 3, 1, 0, 0, 2} << 1 << QColor(0, 0, 255);
    QTest::newRow("6 at most, mobility 2: purple, 2 wide") << 2 << QList<int>{6, 4, 0, 0, 0, 0} << 2 << QColor(128, 0, 128);
    QTest::newRow("7: 3 wide") << 1 << QList<int>{0, 0, 0, 0, 0, 7} << 3 << QColor(0, 0, 255);
    QTest::newRow("nothing measured: thinnest") << 0 << QList<int>{0, 0, 0, 0, 0, 0} << 0 << QColor(128, 128, 128);
}

void TstPerio::arcFollowsDepthAndMobility()
{
    QFETCH(int, mobility);
    QFETCH(QList<int>, depths);
    QFETCH(int, width);
    QFETCH(QColor, colour);
    std::array<int, 6> sites{};
    std::copy(depths.cbegin(), depths.cend(), sites.begin());
    // Tooth 16 is an upper tooth and 36 a lower one, so the arc must appear on opposite sides of
    // the middle.
    for (int tooth : {16, 36}) {
        const PerioRecord row = record(1, tooth, mobility, sites);
        QCOMPARE(Perio::arcWidth(row), width);
        QCOMPARE(Perio::arcColour(row.mobility), colour);
        // Drawn on the gum side: below the middle for upper teeth, above it for lower ones.
        const QImage picture = Perio::toothPicture(plainGlyph(), {row});
        // Column 24 is the middle of the 48-pixel-wide glyph. Rows 30 to 42 are scanned for teeth
        // below 30 and rows 14 to 32 for the others.
        const int column = 24;
        const int top = tooth < 30 ? 30 : 14, bottom = tooth < 30 ? 42 : 32;
        int thickness = 0;
        for (int y = top; y <= bottom; ++y)
            thickness += picture.pixelColor(column, y) == colour;
        // Width 0 still draws a one-pixel line.
        QCOMPARE(thickness, qMax(1, width));
    }
}

// Leading and trailing blanks are trimmed. 16, 48 and 31 are accepted, while 19, 30, 51,
// non-numbers and decimals are refused.
void TstPerio::toothEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("tooth"); // 0: refused
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("48 with blanks") << " 48 " << 48;
    QTest::newRow("31") << "31" << 31;
    QTest::newRow("19") << "19" << 0;
    QTest::newRow("30") << "30" << 0;
    QTest::newRow("51 (milk numbering)") << "51" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("1.5") << "1.5" << 0;
}

void TstPerio::toothEntry()
{
    QFETCH(QString, entry);
    QFETCH(int, tooth);
    // toothFromEntry returns an optional, and value_or(0) turns a refusal into the 0 that the rows
    // expect.
    QCOMPARE(Perio::toothFromEntry(entry).value_or(0), tooth);
}

void TstPerio::redrawKeepsEveryDoctorsArc()
{
    // Two doctors on tooth 16: a wide red record and a thin blue one over it. Changing the red one
    // redraws the tooth with both.
    PerioChart chart;
    chart.load({record(1, 16, 3, {2, 0, 0, 0, 0, 0}, 1), record(2, 16, 1, {2, 0, 0, 0, 0, 0}, 2),
                record(3, 26, 2, {1, 0, 0, 0, 0, 0}, 1)});
    // Row 0 is doctor 1's red record on tooth 16. Its site 1 is set to 9, and rowsOfTooth then has
    // to return both doctors' rows for the redraw.
    QVERIFY(chart.setDepth(0, 1, 9));
    const QImage picture = Perio::toothPicture(plainGlyph(), chart.rowsOfTooth(16));
    QVERIFY(pixelsOf(picture, QColor(255, 0, 0)) > 0);
    QVERIFY(pixelsOf(picture, QColor(0, 0, 255)) > 0);
    QCOMPARE(pixelsOf(picture, QColor(128, 0, 128)), 0); // tooth 26's arc is not tooth 16's
}

void TstPerio::bufferWritesEveryChangedRow()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    PerioStore perio(&practice.store);
    QList<int> ids;
    for (int tooth : {11, 21, 36}) {
        const store::WriteResult added = perio.addTooth(5, 1, tooth);
        QVERIFY2(added.ok(), qPrintable(added.message));
        ids << added.id;
    }
    PerioChart chart;
    // Passing nullptr as the second argument of PerioStore::load is used throughout these tests.
    chart.load(*perio.load(5, nullptr));
    QCOMPARE(chart.count(), 3);
    QVERIFY(!chart.isChanged());
    // Two rows changed one after the other, the third left alone.
    QVERIFY(chart.setDepth(0, 0, 4));
    QVERIFY(chart.setMobility(0, 2));
    QVERIFY(chart.setDepth(2, 5, 10));
    // Setting a value a row already has returns false and does not mark the row, which leaves two
    // changed rows.
    QVERIFY(!chart.setDepth(1, 0, 0)); // no change
    QCOMPARE(chart.changedRows().size(), 2);
    // A re-read (a tooth added meanwhile) keeps the edits.
    QVERIFY(perio.addTooth(5, 2, 11).ok());
    // Another doctor's row for tooth 11 now exists. Reloading the chart adds it while keeping the
    // two pending edits.
    chart.load(*perio.load(5, nullptr));
    QCOMPARE(chart.count(), 4);
    QCOMPARE(chart.changedRows().size(), 2);

    // The new stamps are keyed by row id so that markSaved can match them to the rows in the
    // buffer.
    QHash<int, QVariant> stamps;
    {
        store::WriteTransaction transaction(practice.database());
        for (const PerioRecord &row : chart.changedRows()) {
            const store::WriteResult written = perio.write(row);
            QVERIFY2(written.ok(), qPrintable(written.message));
            stamps.insert(row.id, written.stamp);
        }
        QVERIFY(transaction.commit());
    }
    chart.markSaved(stamps);
    QVERIFY(!chart.isChanged());
    // Null columns count as 0. Site index 0 is GK1 and index 5 is GK6, so row 0 (mobility 2, site
    // 0 at 4) reads "2/4/0" and row 2 reads "0/0/10".
    const auto stored = [&](int id) {
        return scalar(practice.database(),
                      QStringLiteral("select coalesce(RUCHOMOSC, 0) || '/' || coalesce(GK1, 0) || '/' || coalesce(GK6, 0) "
                                     "from PERIO where ID = %1").arg(id)).toString();
    };
    QCOMPARE(stored(ids[0]), QStringLiteral("2/4/0"));
    QCOMPARE(stored(ids[1]), QStringLiteral("0/0/0"));
    QCOMPARE(stored(ids[2]), QStringLiteral("0/0/10"));
    // Written again after the save: under the new stamps, no conflict.
    QVERIFY(chart.setDepth(0, 0, 1));
    // The row now carries the stamp that markSaved stored, so the store accepts it.
    QVERIFY(perio.write(chart.changedRows().first()).ok());
}

void TstPerio::addingFindsTheDoctorsOwnRow()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    PerioStore perio(&practice.store);
    const int first = perio.addTooth(5, 1, 16).id;
    // Adding for the same patient, doctor and tooth returns the existing row's id.
    QCOMPARE(perio.addTooth(5, 1, 16).id, first); // the same doctor: his row again
    const int other = perio.addTooth(5, 2, 16).id; // another doctor: a second row
    QVERIFY(other != first && other > 0);
    QCOMPARE(perio.load(5, nullptr)->size(), 2);
    // A patient with no rows gets an empty list, not a failed load.
    QCOMPARE(perio.load(6, nullptr)->size(), 0);
    QVERIFY(perio.remove(first).ok());
    QCOMPARE(perio.load(5, nullptr)->size(), 1);
}

void TstPerio::changedElsewhereIsRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    PerioStore mine(&practice.store), theirs(&other.store);
    QVERIFY(mine.addTooth(5, 1, 16).ok());
    // Both connections read the same row with the same stamp before either of them writes.
    PerioRecord row = mine.load(5, nullptr)->first();
    PerioRecord elsewhere = theirs.load(5, nullptr)->first();
    elsewhere.depths[0] = 7;
    QVERIFY(theirs.write(elsewhere).ok());
    row.depths[0] = 3;
    const store::WriteResult written = mine.write(row);
    QCOMPARE(written.status, store::WriteResult::Status::ChangedElsewhere);
    // The refused write left the other workstation's depth in place.
    QCOMPARE(scalar(practice.database(), QStringLiteral("select GK1 from PERIO")).toInt(), 7);
}

// Unlike the interview tests, this one uses QTEST_MAIN, which creates an application object suited
// to the GUI modules it is built with.
QTEST_MAIN(TstPerio)
#include "tst_perio.moc"
