#include "openstore.h"

#include "chart/chartstates.h"
#include "chart/toothdictionary.h"
#include "chart/toothdrawings.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;

namespace {

// The outline's drawn pixels on one line of the picture, leftmost and rightmost.
std::pair<int, int> outlineSpan(const QImage &outline, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < outline.width(); ++x)
        if ((outline.pixel(x, y) & 0xffffff) != 0xffffff) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

bool insideOutline(const QImage &outline, QPoint p)
{
    if (p.y() < 0 || p.y() >= outline.height())
        return false;
    const auto [first, last] = outlineSpan(outline, p.y());
    return first >= 0 && first <= p.x() && p.x() <= last;
}

} // namespace

// Our tooth pictures and the coordinates the painting of states relies on.
class TstToothDictionary : public QObject
{
    Q_OBJECT
private slots:
    void everyToothKeepsTheGeometricRules_data();
    void everyToothKeepsTheGeometricRules();
    void installFillsOnlyWhatIsMissing();
};

void TstToothDictionary::everyToothKeepsTheGeometricRules_data()
{
    QTest::addColumn<int>("tooth");
    for (int tooth : ChartStates::teeth())
        QTest::addRow("%d", tooth) << tooth;
}

void TstToothDictionary::everyToothKeepsTheGeometricRules()
{
    QFETCH(int, tooth);
    // Through the stored columns, as the chart reads them back.
    const ToothRow row = ToothRow::fromColumns(ToothDrawings::dictionaryColumns(tooth));
    QCOMPARE(row.tooth, tooth);
    QCOMPARE(row.glyph.size(), QSize(48, 69));
    // Laid at x = (48 - width) div 2 - 2: on the glyph exactly.
    QCOMPARE((48 - row.outline.width()) / 2 - 2, 0);
    QCOMPARE(row.outline.height(), 69);
    QVERIFY(row.crown.size() >= 3 && row.crown.size() <= 10);

    for (const QPoint &p : row.crown)
        QVERIFY2(insideOutline(row.outline, p), qPrintable(QStringLiteral("crown point %1,%2").arg(p.x()).arg(p.y())));
    // The crown is on the side of the boundary it belongs to: below K1SY upper, above it lower.
    const int boundary = row.canalEntrance.y();
    int crownTop = 69, crownBottom = 0;
    for (const QPoint &p : row.crown) {
        QVERIFY(row.isUpper() ? p.y() >= boundary : p.y() <= boundary);
        crownTop = std::min(crownTop, p.y());
        crownBottom = std::max(crownBottom, p.y());
    }
    // Bridge connectors leave the crown at its widest and at their fixed height, inside it.
    const int connector = row.isUpper() ? 52 : 17;
    QVERIFY(crownTop < connector && connector < crownBottom);
    QVERIFY(0 < row.crownLeft() && row.crownLeft() < row.crownRight() && row.crownRight() < 48);
    // The caries dot sits in the crown.
    QVERIFY(insideOutline(row.outline, row.dot));
    QVERIFY(crownTop < row.dot.y() && row.dot.y() < crownBottom);
    // From the crown to the apex in order: canal entrance, retreatment end, canal end, apex.
    const int dir = row.isUpper() ? -1 : 1;
    QVERIFY(dir * (row.retreatmentEnd.y() - boundary) > 0);
    QVERIFY(dir * (row.canalEnd.y() - row.retreatmentEnd.y()) > 0);
    QVERIFY(dir * (row.apex.y() - row.canalEnd.y()) >= 0);
    for (const QPoint &p : {row.canalEntrance, row.retreatmentEnd, row.canalEnd, row.apex})
        QVERIFY2(insideOutline(row.outline, p), qPrintable(QStringLiteral("root point %1,%2").arg(p.x()).arg(p.y())));
    // The apex triangle points away from the crown: down for lower teeth (OWY > 30), up for upper.
    QCOMPARE(row.apex.y() > 30, !row.isUpper());
    // The plain glyph: a drawn tooth on white.
    QCOMPARE(row.glyph.pixelColor(0, 0), QColor(Qt::white));
    QVERIFY(row.glyph.pixelColor(row.dot) != QColor(Qt::black));
    QVERIFY(outlineSpan(row.glyph, 34).first > 0);
}

void TstToothDictionary::installFillsOnlyWhatIsMissing()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    {
        // An older database: one tooth of its own, one texture of its own.
        store::WriteTransaction write(practice.database());
        QVariantMap own = ToothDrawings::dictionaryColumns(11);
        own.insert(QStringLiteral("NAZWA"), QStringLiteral("własny"));
        QVERIFY(practice.store.insert(QStringLiteral("Zebyslw"), own).ok());
        QSqlQuery texture(practice.database());
        texture.prepare(QStringLiteral("update Cfg set BACK1_RED = CAST(? AS BLOB SUB_TYPE BINARY)"));
        texture.addBindValue(ToothDrawings::bitmapBytes(ToothDrawings::texture(QStringLiteral("back2_blue"))));
        QVERIFY(texture.exec());
        QVERIFY(write.commit());
    }
    QString error;
    QVERIFY2(ToothDictionary::install(&practice.store, &error), qPrintable(error));
    QVERIFY2(ToothDictionary::install(&practice.store, &error), qPrintable(error)); // a second time adds nothing

    const ToothDictionary dictionary = ToothDictionary::load(practice.database(), &error);
    QVERIFY(error.isEmpty());
    QVERIFY(dictionary.missingTeeth().isEmpty());
    store::ReadTransaction read(practice.database());
    QSqlQuery query(practice.database());
    QVERIFY(query.exec(QStringLiteral("select count(*), count(distinct NUMERZEBA) from Zebyslw")) && query.next());
    QCOMPARE(query.value(0).toInt(), 32);
    QCOMPARE(query.value(1).toInt(), 32);
    QVERIFY(query.exec(QStringLiteral("select NAZWA from Zebyslw where NUMERZEBA = 11")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("własny"));
    QVERIFY(query.exec(QStringLiteral("select BACK1_RED, BACK2_RED from Cfg")) && query.next());
    QCOMPARE(ToothDrawings::fromBitmapBytes(query.value(0)), ToothDrawings::texture(QStringLiteral("back2_blue")));
    QCOMPARE(ToothDrawings::fromBitmapBytes(query.value(1)), ToothDrawings::texture(QStringLiteral("back2_red")));
    QCOMPARE(dictionary.row(36)->glyph, ToothDrawings::drawn(36).glyph);
}

QTEST_MAIN(TstToothDictionary)
#include "tst_toothdictionary.moc"
