#include "chart/toothgeometry.h"
#include "chart/toothstate.h"
#include "chart/windows/chartpage.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vortan::chart;

namespace {

struct Page
{
    QTemporaryDir folder;
    ChartPage page{folder.path()};
    int modified = 0;

    explicit Page(const ChartStates &teeth = ChartStates())
    {
        QObject::connect(&page, &ChartPage::modified, [this] { ++modified; });
        page.open(ToothDictionary::drawn(), [](const QString &name) { return ToothDrawings::texture(name); }, teeth, {}, {});
    }
    // A button of the Plan (p) or Zrobione (d) page pressed, as a person does it.
    void choose(const QString &button)
    {
        page.toolbars()->setCurrentIndex(button.startsWith(u'd') ? 1 : 0);
        page.stateButton(button)->click();
    }
    void click(int tooth, QPoint at = {24, 20}) { page.recordStateOnTooth(tooth, at, Qt::LeftButton); }
    QImage shown(int tooth) const { return page.glyphPicture(tooth)->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

// The chart page: what a click records, what undo takes back, and that the screen always shows
// what a freshly opened chart would.
class TstChartPage : public QObject
{
    Q_OBJECT
private slots:
    void clicksRecordStrings_data();
    void clicksRecordStrings();
    void undoTakesBackOnlyARealChange();
    void screenEqualsAFreshChart();
    void mixedDentitionUsesTheClickedTooth();
    void buttonsCarryTheirHints();
};

void TstChartPage::clicksRecordStrings_data()
{
    QTest::addColumn<QStringList>("steps"); // "button tooth x y"
    QTest::addColumn<int>("tooth");
    QTest::addColumn<QString>("expected");
    // Surface 3 of a permanent molar lies right of IR = 36.
    QTest::newRow("caries on surface 3") << QStringList{"p1 16 40 20"} << 16 << "--R-------R-------------------";
    QTest::newRow("filling, then caries elsewhere")
        << QStringList{"d1 16 40 20", "p1 16 24 20"} << 16 << "--B-R-----R-------------------";
    QTest::newRow("click outside every surface: position 11 only") << QStringList{"p1 16 0 0"} << 16 << "--Z-------R-------------------";
    QTest::newRow("crown planned then done") << QStringList{"p3 36 24 20", "d3 36 24 20"} << 36 << "--Z---------B-----------------";
    QTest::newRow("extraction wipes the crown") << QStringList{"p1 36 40 20", "d3 36 0 0", "p14 36 0 0"} << 36
                                                << "--Z--------------------R------";
    QTest::newRow("healthy over a crown and caries") << QStringList{"p1 36 40 20", "d3 36 0 0", "p15 36 0 0"} << 36
                                                     << "--Z---------------------R-----";
    QTest::newRow("no button ever pressed: nothing recorded") << QStringList{"- 21 24 20"} << 21 << ToothState::cleared();
    QTest::newRow("implant twice starts from a cleared tooth")
        << QStringList{"d8 46 0 0", "p7 46 0 0", "d7 46 0 0"} << 46 << "--Z-------------B-------------";
}

void TstChartPage::clicksRecordStrings()
{
    QFETCH(QStringList, steps);
    QFETCH(int, tooth);
    QFETCH(QString, expected);
    Page page;
    for (const QString &step : steps) {
        const QStringList part = step.split(u' ');
        if (part.at(0) != QLatin1String("-"))
            page.choose(part.at(0));
        page.click(part.at(1).toInt(), QPoint(part.at(2).toInt(), part.at(3).toInt()));
    }
    QCOMPARE(page.page.teeth().state(tooth), expected);
    QCOMPARE(page.modified, steps.size()); // every press counts as a change
}

void TstChartPage::undoTakesBackOnlyARealChange()
{
    Page page;
    QVERIFY(!page.page.undoButton()->isEnabled());
    page.choose(QStringLiteral("p3"));
    page.click(36);
    page.choose(QStringLiteral("p1"));
    page.click(16, {40, 20}); // caries: a change of 16
    page.click(16, {0, 0});   // no surface, position 11 already set: no change, no copy
    QVERIFY(page.page.undoButton()->isEnabled());
    page.page.undoButton()->click();
    QCOMPARE(page.page.teeth().state(16), ToothState::cleared());
    QCOMPARE(page.page.teeth().state(36), QStringLiteral("--Z---------R-----------------"));
    QVERIFY(!page.page.undoButton()->isEnabled());
    QCOMPARE(page.shown(16), ToothDictionary::drawn().row(16)->glyph);
}

void TstChartPage::screenEqualsAFreshChart()
{
    Page page;
    page.choose(QStringLiteral("d4"));
    for (int tooth : {12, 11, 21})
        page.click(tooth);
    page.choose(QStringLiteral("p15"));
    page.click(21); // 21 leaves the bridge: 11 must lose its connector toward it
    page.choose(QStringLiteral("p3"));
    page.click(26);
    page.page.undoButton()->click(); // and the crown of 26 goes again

    Page reopened(page.page.teeth());
    for (int tooth : ChartStates::teeth()) {
        QCOMPARE(page.shown(tooth), reopened.shown(tooth));
        QCOMPARE(page.page.diagramPicture(tooth)->pixmap().toImage(), reopened.page.diagramPicture(tooth)->pixmap().toImage());
    }
    QCOMPARE(page.shown(11).pixelColor(47, 52), QColor(Qt::white));
    QCOMPARE(page.shown(11).pixelColor(0, 52), QColor(0, 0, 255));
}

void TstChartPage::mixedDentitionUsesTheClickedTooth()
{
    ChartStates teeth;
    teeth.setType(15, QStringLiteral("M"));
    Page page(teeth);
    page.choose(QStringLiteral("p1"));
    // (7, 20) lies left of the milk diagram (L = 8) but inside the permanent one's surface 1.
    page.click(15, {7, 20});
    page.click(25, {7, 20});
    QCOMPARE(page.page.teeth().state(15).left(5), QStringLiteral("--Z--"));
    QCOMPARE(page.page.teeth().state(25).left(5), QStringLiteral("R-Z--"));
}

void TstChartPage::buttonsCarryTheirHints()
{
    Page page;
    QCOMPARE(page.page.stateButton(QStringLiteral("p1"))->toolTip(), QStringLiteral("Próchnica"));
    QCOMPARE(page.page.stateButton(QStringLiteral("d1"))->toolTip(), QStringLiteral("Wypełnienie"));
    QCOMPARE(page.page.stateButton(QStringLiteral("d16"))->text(), QStringLiteral("BRAK"));
    QCOMPARE(page.page.stateButton(QStringLiteral("p17"))->toolTip(), QStringLiteral("Do ponownego leczenia kanałowego"));
    QCOMPARE(page.page.glyphPicture(48)->toolTip(), QStringLiteral("Ząb 48"));
    QCOMPARE(page.page.diagramPicture(21)->toolTip(), QStringLiteral("Ząb 21"));
    QCOMPARE(page.page.glyphPicture(11)->geometry().topLeft(), QPoint(338, 112));
}

QTEST_MAIN(TstChartPage)
#include "tst_chartpage.moc"
