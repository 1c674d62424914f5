/*
 * Qt Test cases pin down ToothGeometry: which class each tooth number falls into, the rectangles
 * of a tooth's surface diagram for a given type, and which surface a click at a point hits. Rects
 * is registered as a metatype so that whole rectangle sets can be data columns compared with
 * QCOMPARE. The type is passed as a string, so one tooth number can be checked both as permanent
 * (S) and as milk (M).
 */
#include "chart/toothgeometry.h"

#include <QtTest>

using namespace vortan::chart;
using ToothGeometry::Rects;

Q_DECLARE_METATYPE(Rects)

class TstToothGeometry : public QObject
{
    Q_OBJECT
private slots:
    void classes_data();
    void classes();
    void diagramRects_data();
    void diagramRects();
    void surfaceUnderAClick_data();
    void surfaceUnderAClick();
};

void TstToothGeometry::classes_data()
{
    QTest::addColumn<int>("tooth");
    QTest::addColumn<int>("toothClass");
    // Teeth that mirror each other share a class, such as 11 and 23; numbers outside the classed
    // set, here 19, 51 and 0, give 0.
    for (auto [tooth, kind] : {std::pair{18, 1}, {26, 1}, {15, 2}, {24, 3}, {11, 4}, {23, 4}, {22, 5}, {48, 6},
                               {37, 6}, {35, 7}, {44, 7}, {33, 8}, {43, 8}, {31, 9}, {42, 9}, {19, 0}, {51, 0}, {0, 0}})
        QTest::addRow("%d", tooth) << tooth << kind;
}

void TstToothGeometry::classes()
{
    QFETCH(int, tooth);
    QFETCH(int, toothClass);
    QCOMPARE(ToothGeometry::toothClass(tooth), toothClass);
}

void TstToothGeometry::diagramRects_data()
{
    QTest::addColumn<int>("tooth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Rects>("expected");
    QTest::newRow("permanent molar") << 16 << QStringLiteral("S") << Rects{1, 1, 48, 40, 13, 11, 36, 30};
    // Against the molar, the premolar's first and third values move inward from 1 and 48 to 6 and
    // 42, while its heights stay the same.
    QTest::newRow("permanent premolar, narrowed") << 15 << QStringLiteral("S") << Rects{6, 1, 42, 40, 16, 11, 32, 30};
    QTest::newRow("milk molar") << 16 << QStringLiteral("M") << Rects{4, 4, 43, 36, 14, 13, 33, 27};
    QTest::newRow("milk premolar") << 25 << QStringLiteral("M") << Rects{8, 4, 35, 36, 16, 13, 27, 27};
    // A tooth with no class gets an empty Rects.
    QTest::newRow("no tooth") << 19 << QStringLiteral("S") << Rects{};
}

void TstToothGeometry::diagramRects()
{
    QFETCH(int, tooth);
    QFETCH(QString, type);
    QFETCH(Rects, expected);
    QCOMPARE(ToothGeometry::rects(tooth, type), expected);
}

void TstToothGeometry::surfaceUnderAClick_data()
{
    QTest::addColumn<int>("tooth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("surface");
    const QString S = QStringLiteral("S"), M = QStringLiteral("M");
    // For front teeth the strip toward the biting edge is the centre surface 5: the top strip for
    // upper teeth and the bottom strip for lower ones. Molars number left 1, top 2, right 3,
    // bottom 4 and centre 5.
    QTest::newRow("upper front: top strip is the centre") << 13 << S << QPoint(24, 5) << 5;
    QTest::newRow("molar: top strip") << 16 << S << QPoint(24, 5) << 2;
    QTest::newRow("molar: left") << 16 << S << QPoint(5, 20) << 1;
    QTest::newRow("molar: right") << 16 << S << QPoint(40, 20) << 3;
    QTest::newRow("molar: bottom") << 16 << S << QPoint(24, 35) << 4;
    QTest::newRow("molar: centre") << 16 << S << QPoint(24, 20) << 5;
    // Points on an inner edge or in a corner between strips belong to no surface and give 0.
    QTest::newRow("on an inner edge: nothing") << 16 << S << QPoint(13, 20) << 0;
    QTest::newRow("corner between strips: nothing") << 16 << S << QPoint(5, 5) << 0;
    QTest::newRow("outside the diagram") << 16 << S << QPoint(60, 20) << 0;
    QTest::newRow("lower front: bottom strip is the centre") << 33 << S << QPoint(24, 35) << 5;
    QTest::newRow("lower front: top strip") << 41 << S << QPoint(24, 5) << 2;
    QTest::newRow("upper front: bottom strip") << 21 << S << QPoint(24, 35) << 4;
    // Mixed dentition: each tooth answers by its own type.
    QTest::newRow("milk 15: right strip ends at 35") << 15 << M << QPoint(36, 20) << 0;
    QTest::newRow("permanent 25: right strip reaches 41") << 25 << S << QPoint(36, 20) << 3;
    // The milk molar's diagram begins lower than the permanent one, so y 3 misses it and y 8 hits
    // its top strip.
    QTest::newRow("milk molar: above its top") << 16 << M << QPoint(24, 3) << 0;
    QTest::newRow("milk molar: top strip") << 16 << M << QPoint(24, 8) << 2;
    QTest::newRow("no such tooth") << 19 << S << QPoint(24, 20) << 0;
}

void TstToothGeometry::surfaceUnderAClick()
{
    QFETCH(int, tooth);
    QFETCH(QString, type);
    QFETCH(QPoint, point);
    QFETCH(int, surface);
    QCOMPARE(ToothGeometry::surfaceAt(point.x(), point.y(), tooth, type), surface);
}

QTEST_APPLESS_MAIN(TstToothGeometry)
#include "tst_toothgeometry.moc"
