
#include "chart/chartpainter.h"
#include "chart/texturecache.h"
#include "chart/toothdrawings.h"
#include "chart/toothstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan::chart;

namespace {

const QColor Red(255, 0, 0), Blue(0, 0, 255), White(255, 255, 255), Silver(192, 192, 192), Teal(0, 128, 128);

// A string with the given states recorded one after another: {k, letter, surface}.
QString recorded(std::initializer_list<std::tuple<int, char, int>> steps)
{
    QString state = ToothState::cleared();
    for (const auto &[k, letter, surface] : steps)
        state = ToothState::applied(state, k, QLatin1Char(letter), surface);
    return state;
}

QPoint crownCentre(int tooth)
{
    const ToothRow row = ToothDrawings::drawn(tooth);
    return QPolygon(row.crown.cbegin(), row.crown.cend()).boundingRect().center();
}

// Red or blue, by its hue: textures mix the colour with a lighter shade.
QColor tint(const QColor &c)
{
    if (c.red() > c.blue() + 40 && c.red() > c.green() + 40)
        return Red;
    if (c.blue() > c.red() + 40 && c.blue() > c.green() + 40)
        return Blue;
    return c;
}

} // namespace

// The chart's pictures painted from the teeth's strings, checked at a few telling pixels.
class TstChartPainter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void texturesWithoutAFolderStayInMemory();
    void glyphPixels_data();
    void glyphPixels();
    void aClearedToothIsThePlainGlyphAgain();
    void bridgeConnectorsCrossTheMidline();
    void diagramPixels_data();
    void diagramPixels();
    void textureCacheFile();
    void panelPlacesEveryPicture();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TextureCache> m_textures;
    ToothDictionary m_dictionary = ToothDictionary::drawn();
};

void TstChartPainter::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_textures = std::make_unique<TextureCache>(m_folder->path(), [](const QString &name) { return ToothDrawings::texture(name); });
}

void TstChartPainter::glyphPixels_data()
{
    QTest::addColumn<int>("tooth");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");

    const ToothRow t16 = ToothDrawings::drawn(16), t46 = ToothDrawings::drawn(46), t11 = ToothDrawings::drawn(11);
    QTest::newRow("caries dot red") << 16 << recorded({{1, 'R', 3}}) << t16.dot << Red;
    QTest::newRow("fillings outnumber caries: blue dot")
        << 16 << recorded({{1, 'B', 1}, {1, 'B', 2}, {1, 'B', 3}, {1, 'R', 4}, {1, 'R', 5}}) << t16.dot << Blue;
    QTest::newRow("tie of marks: red dot") << 16 << recorded({{1, 'B', 1}, {1, 'B', 2}, {1, 'R', 4}, {1, 'R', 5}}) << t16.dot << Red;
    QTest::newRow("no surface marked: no dot") << 16 << recorded({{1, 'R', 0}}) << t16.dot << White;
    QTest::newRow("planned crown") << 46 << recorded({{3, 'R', 0}}) << crownCentre(46) << Red;
    QTest::newRow("done crown over planned") << 46 << recorded({{3, 'R', 0}, {3, 'B', 0}}) << crownCentre(46) << Blue;
    QTest::newRow("veneer") << 11 << recorded({{2, 'B', 0}}) << crownCentre(11) << Blue;
    // Upper tooth: the post's corners come swapped (K1SY below OWY) and it still shows.
    QTest::newRow("post bar, upper tooth")
        << 11 << recorded({{6, 'R', 0}}) << QPoint(t11.canalEntrance.x(), (t11.canalEntrance.y() + t11.apex.y()) / 2) << Red;
    QTest::newRow("post erases the crown") << 11 << recorded({{6, 'R', 0}}) << QPoint(t11.crownLeft() + 1, 60) << White;
    QTest::newRow("implant bar, lower tooth")
        << 46 << recorded({{7, 'B', 0}}) << QPoint(t46.canalEntrance.x(), (t46.canalEntrance.y() + t46.apex.y()) / 2 + 1) << Blue;
    QTest::newRow("root canal line")
        << 46 << recorded({{8, 'B', 0}}) << (t46.canalEntrance + t46.canalEnd) / 2 << Blue;
    QTest::newRow("periapical disc") << 16 << recorded({{9, 'R', 0}}) << t16.apex << Red;
    QTest::newRow("apex triangle points away from the crown (upper: up)")
        << 16 << recorded({{10, 'R', 0}}) << t16.apex - QPoint(0, 3) << Red;
    QTest::newRow("apex triangle, lower: down") << 46 << recorded({{10, 'B', 0}}) << t46.apex + QPoint(0, 3) << Blue;
    QTest::newRow("root to rebuild erases the upper crown")
        << 16 << recorded({{3, 'R', 0}, {11, 'R', 0}}) << crownCentre(16) << White;
    QTest::newRow("extraction cross") << 46 << recorded({{14, 'R', 0}}) << QPoint(24, 35) << Red;
    QTest::newRow("missing: greyed diagram on the erased glyph") << 46 << recorded({{16, 'B', 0}}) << QPoint(24, 20) << Silver;
    QTest::newRow("missing: tooth erased") << 46 << recorded({{16, 'B', 0}}) << QPoint(24, 66) << White;
    QTest::newRow("retreatment line") << 46 << recorded({{17, 'R', 0}}) << (t46.canalEntrance + t46.retreatmentEnd) / 2 << Red;
    // Higher positions are painted first: the crown covers the dot of an older filling.
    QTest::newRow("crown paints over the filling dot") << 46 << recorded({{1, 'R', 5}, {3, 'B', 0}}) << t46.dot << Red;
}

void TstChartPainter::glyphPixels()
{
    QFETCH(int, tooth);
    QFETCH(QString, state);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    const ChartPainter painter(&m_dictionary, m_textures.get());
    ChartStates chart;
    chart.setState(tooth, state);
    const QImage glyph = painter.glyph(tooth, chart);
    QCOMPARE(glyph.size(), QSize(48, 69));
    QCOMPARE(tint(glyph.pixelColor(probe)), expected);
}

void TstChartPainter::aClearedToothIsThePlainGlyphAgain()
{
    const ChartPainter painter(&m_dictionary, m_textures.get());
    ChartStates chart;
    for (const QString &state : {recorded({{3, 'R', 0}, {1, 'R', 2}}), recorded({{16, 'B', 0}})}) {
        chart.setState(36, state);
        QVERIFY(painter.glyph(36, chart) != m_dictionary.row(36)->glyph);
        chart.setState(36, ToothState::cleared());
        QCOMPARE(painter.glyph(36, chart), m_dictionary.row(36)->glyph);
    }
    // "Zdrowy" over a crown: the plain tooth.
    chart.setState(36, recorded({{3, 'B', 0}, {15, 'R', 0}}));
    QCOMPARE(painter.glyph(36, chart), m_dictionary.row(36)->glyph);
    // No dictionary row: no picture, for the caller to report.
    ToothDictionary lacking = m_dictionary;
    lacking.removeRow(36);
    QVERIFY(ChartPainter(&lacking, m_textures.get()).glyph(36, chart).isNull());
}

void TstChartPainter::bridgeConnectorsCrossTheMidline()
{
    const ChartPainter painter(&m_dictionary, m_textures.get());
    ChartStates chart;
    chart.setState(11, recorded({{4, 'R', 0}}));
    chart.setState(21, recorded({{5, 'B', 0}}));
    // 11 reaches right to 21, 21 left to 11, each in its own colour.
    QCOMPARE(painter.glyph(11, chart).pixelColor(47, 52), Red);
    QCOMPARE(painter.glyph(21, chart).pixelColor(0, 52), Blue);
    QCOMPARE(painter.glyph(11, chart).pixelColor(0, 52), White);
    // An end of the row connects inward only; a lone element connects to the left.
    chart.setState(48, recorded({{4, 'B', 0}}));
    QCOMPARE(painter.glyph(48, chart).pixelColor(47, 17), Blue);
    QCOMPARE(painter.glyph(48, chart).pixelColor(0, 17), White);
    chart.setState(44, recorded({{4, 'R', 0}}));
    QCOMPARE(painter.glyph(44, chart).pixelColor(0, 17), Red);
    QCOMPARE(painter.glyph(44, chart).pixelColor(47, 17), White);
    // The neighbours whose connectors follow a change of 11.
    QCOMPARE(ChartPainter::affectedBy(11), QList<int>({11, 12, 21}));
    QCOMPARE(ChartPainter::affectedBy(38), QList<int>({38, 37}));
}

void TstChartPainter::diagramPixels_data()
{
    QTest::addColumn<int>("tooth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");
    const QString cleared = ToothState::cleared();
    QTest::newRow("permanent outline blue from (1,1)") << 16 << "S" << cleared << QPoint(1, 1) << Blue;
    QTest::newRow("permanent centre white") << 16 << "S" << cleared << QPoint(24, 20) << White;
    QTest::newRow("milk outline teal from (4,4)") << 16 << "M" << cleared << QPoint(4, 4) << Teal;
    QTest::newRow("milk: silver outside its box") << 16 << "M" << cleared << QPoint(45, 38) << QColor(Qt::white);
    QTest::newRow("milk: silver frame") << 16 << "M" << cleared << QPoint(3, 3) << QColor(Qt::white);
    QTest::newRow("surface 1 disc") << 16 << "S" << recorded({{1, 'R', 1}}) << QPoint(7, 20) << Red;
    QTest::newRow("surface 5 disc done") << 16 << "S" << recorded({{1, 'B', 5}}) << QPoint(24, 20) << Blue;
    QTest::newRow("surface 2 of a front tooth: the centre column") << 13 << "S" << recorded({{1, 'R', 5}}) << QPoint(24, 20) << Red;
    QTest::newRow("no R or B: no discs") << 16 << "S" << QString("R----").replace(u'R', u'X') + cleared.mid(5) << QPoint(7, 20) << White;
    QTest::newRow("K at position 3: greyed") << 16 << "S" << QString("--K") + cleared.mid(3) << QPoint(24, 20) << Silver;
    QTest::newRow("missing: greyed regardless of marks") << 16 << "S" << recorded({{1, 'R', 5}, {16, 'R', 0}}) << QPoint(24, 20) << Silver;
}

void TstChartPainter::diagramPixels()
{
    QFETCH(int, tooth);
    QFETCH(QString, type);
    QFETCH(QString, state);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    const QImage diagram = ChartPainter::diagram(tooth, state, type);
    QCOMPARE(diagram.size(), QSize(48, 40));
    QCOMPARE(diagram.pixelColor(probe), expected);
}

void TstChartPainter::textureCacheFile()
{
    const QImage fromConfiguration = ToothDrawings::texture(QStringLiteral("back2_red"));
    int reads = 0;
    const auto configuration = [&](const QString &name) {
        ++reads;
        return name == QLatin1String("back2_red") ? fromConfiguration : QImage();
    };
    {
        TextureCache cache(m_folder->path(), configuration);
        QCOMPARE(cache.texture(QStringLiteral("back2_red")), fromConfiguration);
        QVERIFY(QFile::exists(cache.filePath(QStringLiteral("back2_red"))));
        QVERIFY(cache.texture(QStringLiteral("back1_blue")).isNull()); // nowhere: nothing to fill with
    }
    {
        // A file that is there wins over the configuration.
        TextureCache cache(m_folder->path(), [&](const QString &) { ++reads; return QImage(); });
        reads = 0;
        QCOMPARE(cache.texture(QStringLiteral("back2_red")), fromConfiguration);
        QCOMPARE(reads, 0);
    }
    {
        // An undecodable file: the configuration again, and the file made good.
        QFile damaged(QDir(m_folder->path()).filePath(QStringLiteral("back2_red.bmp")));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("BM garbage");
        damaged.close();
        TextureCache cache(m_folder->path(), configuration);
        QCOMPARE(cache.texture(QStringLiteral("back2_red")), fromConfiguration);
        QCOMPARE(QImage(damaged.fileName(), "BMP").convertToFormat(QImage::Format_RGB32), fromConfiguration);
    }
}

void TstChartPainter::panelPlacesEveryPicture()
{
    const ChartPainter painter(&m_dictionary, m_textures.get());
    ChartStates chart;
    chart.setState(38, recorded({{3, 'B', 0}}));
    const QImage panel = painter.panel(chart, {18}, {48});
    QCOMPARE(panel.size(), QSize(782, 345));
    QCOMPARE(ChartPainter::glyphRect(18).topLeft(), QPoint(2, 112));
    QCOMPARE(ChartPainter::glyphRect(11).topLeft(), QPoint(338, 112));
    QCOMPARE(ChartPainter::glyphRect(21).topLeft(), QPoint(392, 112));
    QCOMPARE(ChartPainter::glyphRect(38).topLeft(), QPoint(728, 264));
    QCOMPARE(ChartPainter::diagramRect(48).topLeft(), QPoint(2, 224));
    QCOMPARE(ChartPainter::photoMarkerRect(18).topLeft(), QPoint(3, 107));
    QCOMPARE(ChartPainter::descriptionMarkerRect(48).topLeft(), QPoint(32, 327));
    QCOMPARE(tint(panel.pixelColor(ChartPainter::glyphRect(38).topLeft() + crownCentre(38))), Blue);
    QCOMPARE(panel.pixelColor(ChartPainter::diagramRect(16).topLeft() + QPoint(1, 1)), Blue);
    QCOMPARE(panel.pixelColor(388, 150), QColor(Qt::black));
    QVERIFY(panel.pixelColor(ChartPainter::photoMarkerRect(18).center()) != QColor(Qt::white));
    QCOMPARE(panel.pixelColor(ChartPainter::photoMarkerRect(17).center()), QColor(Qt::white));
    if (const QByteArray out = qgetenv("VORTAN_CHART_PNG"); !out.isEmpty()) {
        ChartStates all;
        const int teeth[] = {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                             48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
        for (int i = 0; i < 32; ++i) {
            const int k = i % 17 + 1;
            all.setState(teeth[i], recorded({{k, i % 2 ? 'B' : 'R', 3}, {1, 'R', 1}}));
        }
        all.setState(13, recorded({{4, 'B', 0}}));
        all.setState(12, recorded({{5, 'B', 0}}));
        all.setState(11, recorded({{5, 'B', 0}}));
        all.setState(21, recorded({{4, 'B', 0}}));
        all.setType(15, QStringLiteral("M"));
        painter.panel(all, {16, 36}, {16, 44}).scaled(782 * 2, 345 * 2).save(QString::fromLocal8Bit(out));
    }
}

void TstChartPainter::texturesWithoutAFolderStayInMemory()
{
    // Button pictures are drawn with textures that must not land in whatever folder is current.
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(current.path());
    TextureCache memoryOnly(QString(), [](const QString &name) { return ToothDrawings::texture(name); });
    QVERIFY(!memoryOnly.texture(QStringLiteral("back1_red")).isNull());
    QDir::setCurrent(previous);
    QVERIFY(QDir(current.path()).isEmpty());
}

QTEST_MAIN(TstChartPainter)
#include "tst_chartpainter.moc"
