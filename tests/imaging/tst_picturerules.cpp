#include "imaging/picturefile.h"
#include "imaging/picturerules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan::imaging;

namespace {

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TstPictureRules : public QObject
{
    Q_OBJECT
private slots:
    void cropKeepsTheInsideOfTheFrameWhicheverWayItIsDragged_data();
    void cropKeepsTheInsideOfTheFrameWhicheverWayItIsDragged();
    void scaleStepsResizeByQuarters_data();
    void scaleStepsResizeByQuarters();
    void storedValuesResolveByFileNameInTheImagesFolder_data();
    void storedValuesResolveByFileNameInTheImagesFolder();
    void theTargetFileAndStoredValue_data();
    void theTargetFileAndStoredValue();
};

void TstPictureRules::cropKeepsTheInsideOfTheFrameWhicheverWayItIsDragged_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<QRect>("expected");

    // The frame from (10,20) to (50,60) keeps x 11..47 and y 21..57, in all four directions.
    const QRect inside(QPoint(11, 21), QPoint(47, 57));
    QTest::newRow("left to right, downwards") << QPoint(10, 20) << QPoint(50, 60) << inside;
    QTest::newRow("right to left, upwards") << QPoint(50, 60) << QPoint(10, 20) << inside;
    QTest::newRow("right to left, downwards") << QPoint(50, 20) << QPoint(10, 60) << inside;
    QTest::newRow("left to right, upwards") << QPoint(10, 60) << QPoint(50, 20) << inside;
    QTest::newRow("a click") << QPoint(30, 30) << QPoint(30, 30) << QRect();
    QTest::newRow("too narrow to hold anything") << QPoint(30, 10) << QPoint(33, 60) << QRect();
    QTest::newRow("narrowest that keeps a column") << QPoint(34, 10) << QPoint(30, 60) << QRect(31, 11, 1, 47);
    QTest::newRow("beyond the picture, clipped") << QPoint(-40, 90) << QPoint(80, 150) << QRect(0, 91, 78, 9);
    QTest::newRow("wholly outside the picture") << QPoint(120, 10) << QPoint(160, 50) << QRect();
}

void TstPictureRules::cropKeepsTheInsideOfTheFrameWhicheverWayItIsDragged()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(QRect, expected);
    const QRect actual = cropRectangle(start, end, QSize(100, 100));
    QCOMPARE(actual.isEmpty(), expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(actual, expected);
}

void TstPictureRules::scaleStepsResizeByQuarters_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("step 2: half") << QSize(400, 300) << 2 << QSize(200, 150);
    QTest::newRow("step 8: double") << QSize(400, 300) << 8 << QSize(800, 600);
    QTest::newRow("step 4: own size") << QSize(401, 299) << 4 << QSize(401, 299);
    QTest::newRow("step 3 of odd sizes, halves up") << QSize(402, 6) << 3 << QSize(302, 5);
    QTest::newRow("step 1 never below a pixel") << QSize(1, 2) << 1 << QSize(1, 1);
    QTest::newRow("step 8 of a large picture") << QSize(30000, 20000) << 8 << QSize(60000, 40000);
}

void TstPictureRules::scaleStepsResizeByQuarters()
{
    QFETCH(QSize, size);
    QFETCH(int, step);
    QFETCH(QSize, expected);
    QCOMPARE(scaledSize(size, step), expected);
    QCOMPARE(scalePercent(step), step * 25);
}

void TstPictureRules::storedValuesResolveByFileNameInTheImagesFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected"); // a name in IMG, or empty

    QTest::newRow("bare name") << QStringLiteral("P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("Windows path") << QStringLiteral("C:\\VORTAN\\DANE\\IMG\\P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("network path") << QStringLiteral("\\\\serwer\\img\\P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("local path elsewhere") << QStringLiteral("/media/stary/IMG/P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("mixed separators, blanks around") << QStringLiteral("  X:/IMG\\P12.dat ") << QStringLiteral("P12.dat");
    QTest::newRow("drive without folder") << QStringLiteral("C:P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("case differs") << QStringLiteral("c:\\img\\p12.DAT") << QStringLiteral("P12.dat");
    QTest::newRow("case differs on disk") << QStringLiteral("C:\\IMG\\12Z36.dat") << QStringLiteral("12z36.DAT");
    QTest::newRow("Polish letters, case differs") << QStringLiteral("C:\\IMG\\ŁÓDŹ.JPG") << QStringLiteral("łódź.jpg");
    QTest::newRow("exact name preferred") << QStringLiteral("p7.dat") << QStringLiteral("p7.dat");
    QTest::newRow("parent folder is not followed") << QStringLiteral("..\\poza.dat") << QString();
    QTest::newRow("parent folder, then a name in IMG") << QStringLiteral("..\\P12.dat") << QStringLiteral("P12.dat");
    QTest::newRow("ends in ..") << QStringLiteral("C:\\IMG\\..") << QString();
    QTest::newRow("ends in a separator") << QStringLiteral("C:\\IMG\\") << QString();
    QTest::newRow("NUL inside") << QStringLiteral("P12.dat") + QChar(0) + QStringLiteral("x") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("missing file") << QStringLiteral("C:\\IMG\\P99.dat") << QString();
    QTest::newRow("a folder, not a file") << QStringLiteral("C:\\IMG\\stare") << QString();
}

void TstPictureRules::storedValuesResolveByFileNameInTheImagesFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("IMG/stare")));
    const QString images = dir.filePath(QStringLiteral("IMG"));
    for (const QString &name : {QStringLiteral("P12.dat"), QStringLiteral("12z36.DAT"), QStringLiteral("łódź.jpg"),
                                QStringLiteral("p7.dat"), QStringLiteral("P7.dat")})
        QVERIFY(touch(images + u'/' + name));
    QVERIFY(touch(dir.filePath(QStringLiteral("poza.dat"))));

    const QString resolved = PictureFile::resolve(stored, images);
    QCOMPARE(resolved, expected.isEmpty() ? QString() : QDir(images).absoluteFilePath(expected));
    // Without an images folder nothing is found, whatever the value.
    QCOMPARE(PictureFile::resolve(stored, QString()), QString());
}

void TstPictureRules::theTargetFileAndStoredValue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("file");        // name in IMG written to; empty: refused
    QTest::addColumn<bool>("storedUnchanged"); // otherwise the file's full path is stored

    QTest::newRow("first photo") << QString() << QStringLiteral("P40.dat") << QStringLiteral("P40.dat") << false;
    QTest::newRow("first photo, a file of that name in other case")
        << QString() << QStringLiteral("P12.dat") << QStringLiteral("p12.dat") << false;
    QTest::newRow("old Windows path to the same file, other case")
        << QStringLiteral("C:\\VORTAN\\IMG\\P12.DAT") << QStringLiteral("P12.dat") << QStringLiteral("p12.dat") << true;
    QTest::newRow("stored value names another file")
        << QStringLiteral("C:\\IMG\\STARE.dat") << QStringLiteral("P12.dat") << QStringLiteral("p12.dat") << false;
    QTest::newRow("stored file missing")
        << QStringLiteral("C:\\IMG\\P41.dat") << QStringLiteral("P41.dat") << QStringLiteral("P41.dat") << false;
    QTest::newRow("no usable name: the stored file is written over")
        << QStringLiteral("C:\\IMG\\STARE.dat") << QStringLiteral("..\\P12.dat") << QStringLiteral("STARE.dat") << true;
    QTest::newRow("no usable name, nothing stored") << QString() << QStringLiteral("a/b.dat") << QString() << false;
    QTest::newRow("no name at all") << QStringLiteral("C:\\IMG\\P40.dat") << QString() << QString() << false;
}

void TstPictureRules::theTargetFileAndStoredValue()
{
    QFETCH(QString, stored);
    QFETCH(QString, suggested);
    QFETCH(QString, file);
    QFETCH(bool, storedUnchanged);
    QTemporaryDir images;
    QVERIFY(touch(images.filePath(QStringLiteral("p12.dat"))));
    QVERIFY(touch(images.filePath(QStringLiteral("STARE.dat"))));

    const PictureTarget target = pictureTarget(stored, images.path(), suggested);
    if (file.isEmpty()) {
        QVERIFY(target.path.isEmpty());
        QVERIFY(!target.error.isEmpty());
        return;
    }
    const QString expectedPath = QDir(images.path()).absoluteFilePath(file);
    QCOMPARE(target.path, expectedPath);
    QCOMPARE(target.storedValue, storedUnchanged ? stored : expectedPath);
    QVERIFY(pictureTarget(stored, QString(), suggested).path.isEmpty());
}

QTEST_GUILESS_MAIN(TstPictureRules)
#include "tst_picturerules.moc"
