#include "chartreportcommand.h"
#include "openstore.h"

#include "chart/cardstore.h"
#include "chart/chartpainter.h"

#include <QImage>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;

// The chart panel drawn without a window by the admin tool.
class TstChartReport : public QObject
{
    Q_OBJECT
private slots:
    void chartIsDrawnToAPicture();
};

void TstChartReport::chartIsDrawnToAPicture()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    chart::CardStore cards(&practice.store);
    chart::CardData card = cards.newCard();
    card.patient.insert(QStringLiteral("NAZWISKO"), QStringLiteral("Żak"));
    card.teeth.setState(25, QStringLiteral("--Z--------------------B------")); // extracted
    QString error;
    QCOMPARE(cards.save(card, &error), chart::CardStore::SaveResult::Saved);
    const QString database = practice.store.databaseString();

    QString printed, problems;
    QTextStream out(&printed), err(&problems);
    const QString png = practice.folder.filePath(QStringLiteral("karta.png"));
    QCOMPARE(admin::chartReportCommand(database, card.patientId(), png, out, err), 0);
    const QImage picture(png);
    QCOMPARE(picture.size(), QSize(chart::ChartPainter::PanelWidth, chart::ChartPainter::PanelHeight));
    // The extraction's blue cross runs through the middle of tooth 25's glyph.
    const QRect glyph = chart::ChartPainter::glyphRect(25);
    bool blue = false;
    for (int x = glyph.left(); x <= glyph.right() && !blue; ++x)
        for (int y = glyph.top(); y <= glyph.bottom() && !blue; ++y)
            blue = picture.pixelColor(x, y) == QColor(0, 0, 255);
    QVERIFY(blue);

    QCOMPARE(admin::chartReportCommand(database, 4711, png, out, err), 1); // no such patient's chart
    QVERIFY(problems.contains(QLatin1String("4711")));
}

QTEST_MAIN(TstChartReport)
#include "tst_chartreport.moc"
