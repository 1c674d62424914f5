#include "imaging/picturefile.h"
#include "imaging/windows/picturewindow.h"

#include "core/widgets/messages.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using vortan::imaging::PictureFile;
using vortan::imaging::PictureWindow;

namespace {

// Answers the window's questions instead of a person and remembers what it was shown.
struct Answers
{
    QStringList shown;
    QList<Messages::Kind> kinds;
    Messages::Answer answer = Messages::Answer::Yes;

    Answers()
    {
        Messages::setResponder([this](Messages::Kind kind, const QString &text, Messages::Buttons) {
            shown << text;
            kinds << kind;
            return answer;
        });
    }
    ~Answers() { Messages::setResponder({}); }
};

QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    return picture;
}

QImage filled(QColor colour)
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QImage stored(const QString &path)
{
    return PictureFile::read(path).value_or(QImage()).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstPictureWindow : public QObject
{
    Q_OBJECT
private slots:
    void closingHandsThePictureBackOnYes_data();
    void closingHandsThePictureBackOnYes();
    void aFailedWriteKeepsTheOldFileAndTheWindow();
    void theLogoIsHandedBackWithoutAFile();
    void aDamagedStoredFileOpensEmptyAndCanBeReplaced();
    void aCropDragKeepsTheSameAreaInEveryDirection_data();
    void aCropDragKeepsTheSameAreaInEveryDirection();
    void applyingAScaleResizesThePicture_data();
    void applyingAScaleResizesThePicture();
};

void TstPictureWindow::closingHandsThePictureBackOnYes_data()
{
    QTest::addColumn<QString>("change"); // "", "paste" or "clear"
    QTest::addColumn<Messages::Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("handedBack"); // "", "saved" or "cleared"

    QTest::newRow("no change: nothing asked or handed back")
        << QString() << Messages::Answer::Yes << false << true << QString();
    QTest::newRow("pasted, Yes") << QStringLiteral("paste") << Messages::Answer::Yes << true << true
                                 << QStringLiteral("saved");
    QTest::newRow("pasted, No") << QStringLiteral("paste") << Messages::Answer::No << true << true << QString();
    QTest::newRow("pasted, Cancel") << QStringLiteral("paste") << Messages::Answer::Cancel << true << false
                                    << QString();
    QTest::newRow("cleared, Yes") << QStringLiteral("clear") << Messages::Answer::Yes << true << true
                                  << QStringLiteral("cleared");
}

void TstPictureWindow::closingHandsThePictureBackOnYes()
{
    QFETCH(QString, change);
    QFETCH(Messages::Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(QString, handedBack);

    QTemporaryDir images;
    const QString file = images.filePath(QStringLiteral("P1.dat"));
    QVERIFY(PictureFile::write(file, filled(Qt::red)));
    // The database still holds the path the Windows program stored, in its own case.
    const QString storedValue = QStringLiteral("C:\\VORTAN\\DANE\\IMG\\p1.DAT");

    Answers answers;
    answers.answer = answer;
    PictureWindow form;
    QSignalSpy saved(&form, &PictureWindow::pictureSaved);
    QSignalSpy cleared(&form, &PictureWindow::pictureCleared);
    form.prepare(PictureWindow::Kind::Patient, images.path(), storedValue, QStringLiteral("P1.dat"),
                 QStringLiteral("KOWALSKI JAN"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zdjęcie Pacjenta: KOWALSKI JAN"));
    QCOMPARE(form.picture().convertToFormat(QImage::Format_RGB32), filled(Qt::red));
    form.show();

    if (change == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setImage(filled(Qt::green));
        form.pasteButton()->click();
    } else if (change == QLatin1String("clear")) {
        form.clearButton()->click();
    }
    form.closeButton()->click();

    QCOMPARE(answers.shown.contains(QStringLiteral("Czy zapisać zmiany ?")), asked);
    QCOMPARE(answers.shown.size(), asked ? 1 : 0);
    QCOMPARE(form.isVisible(), !closed);
    QCOMPARE(saved.size(), handedBack == QLatin1String("saved") ? 1 : 0);
    QCOMPARE(cleared.size(), handedBack == QLatin1String("cleared") ? 1 : 0);
    if (!saved.isEmpty()) {
        QCOMPARE(saved.first().at(0).value<PictureWindow::Kind>(), PictureWindow::Kind::Patient);
        QCOMPARE(saved.first().at(1).toString(), storedValue); // it already named this file
    }
    // Only a save changes the file; a removed photo stays on disk for the caller to deal with.
    QCOMPARE(stored(file), handedBack == QLatin1String("saved") ? filled(Qt::green) : filled(Qt::red));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files), QStringList{QStringLiteral("P1.dat")});
}

void TstPictureWindow::theLogoIsHandedBackWithoutAFile()
{
    Answers answers;
    PictureWindow form;
    QSignalSpy chosen(&form, &PictureWindow::pictureChosen);
    QSignalSpy saved(&form, &PictureWindow::pictureSaved);
    form.prepareWith(PictureWindow::Kind::Logo, filled(Qt::red));
    QCOMPARE(form.windowTitle(), QStringLiteral("Znak graficzny (logo) firmy"));
    QCOMPARE(form.picture().convertToFormat(QImage::Format_RGB32), filled(Qt::red));
    form.show();
    QGuiApplication::clipboard()->setImage(filled(Qt::green));
    form.pasteButton()->click();
    form.closeButton()->click();
    QCOMPARE(answers.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QCOMPARE(saved.size(), 0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).value<PictureWindow::Kind>(), PictureWindow::Kind::Logo);
    QCOMPARE(chosen.first().at(1).value<QImage>().convertToFormat(QImage::Format_RGB32), filled(Qt::green));
}

void TstPictureWindow::aFailedWriteKeepsTheOldFileAndTheWindow()
{
    QTemporaryDir images;
    // A name so long that no temporary file can stand beside it: the replacement cannot land.
    const QString name = QString(250, u'Z') + QStringLiteral(".dat");
    const QString file = images.filePath(name);
    QVERIFY(PictureFile::write(file, filled(Qt::red)));

    Answers answers;
    PictureWindow form;
    QSignalSpy saved(&form, &PictureWindow::pictureSaved);
    QSignalSpy cleared(&form, &PictureWindow::pictureCleared);
    form.prepare(PictureWindow::Kind::Tooth, images.path(), file, name, QStringLiteral("36"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zdjęcie zęba nr: 36"));
    form.show();
    QGuiApplication::clipboard()->setImage(filled(Qt::green));
    form.pasteButton()->click();
    form.closeButton()->click();

    QCOMPARE(answers.kinds, (QList<Messages::Kind>{Messages::Kind::Confirmation, Messages::Kind::Error}));
    QVERIFY2(answers.shown.last().startsWith(QStringLiteral("Nie można zapisać pliku zdjęcia")),
             qPrintable(answers.shown.last()));
    QVERIFY(form.isVisible());
    QVERIFY(form.isChanged());
    QCOMPARE(form.picture().convertToFormat(QImage::Format_RGB32), filled(Qt::green));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(cleared.size(), 0);
    QCOMPARE(stored(file), filled(Qt::red));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), 1);

    // The user gives up: the window closes and still nothing changed.
    answers.answer = Messages::Answer::No;
    form.closeButton()->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(saved.size() + cleared.size(), 0);
    QCOMPARE(stored(file), filled(Qt::red));
}

void TstPictureWindow::aDamagedStoredFileOpensEmptyAndCanBeReplaced()
{
    QTemporaryDir images;
    const QString file = images.filePath(QStringLiteral("7Z11.dat"));
    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray::fromHex("78da") + QByteArray(100, 'x'));
    }

    Answers answers;
    PictureWindow form;
    QSignalSpy saved(&form, &PictureWindow::pictureSaved);
    form.prepare(PictureWindow::Kind::Tooth, images.path(), file, QStringLiteral("7Z11.dat"), QStringLiteral("11"));
    form.show();
    QVERIFY(form.picture().isNull());
    QVERIFY(!form.loadError().isEmpty());
    QVERIFY(answers.shown.isEmpty());
    QVERIFY(!form.isChanged());
    // Without a picture there is nothing to copy, scale or crop.
    QVERIFY(!form.copyButton()->isEnabled());
    QVERIFY(!form.scaleSlider()->isEnabled());
    QVERIFY(!form.cropBox()->isEnabled());

    QGuiApplication::clipboard()->setImage(filled(Qt::blue));
    form.pasteButton()->click();
    QVERIFY(form.copyButton()->isEnabled());
    form.closeButton()->click();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().at(1).toString(), file);
    QCOMPARE(stored(file), filled(Qt::blue));
}

void TstPictureWindow::aCropDragKeepsTheSameAreaInEveryDirection_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("kept"); // in the picture's own pixels

    const QRect inside(11, 21, 37, 37); // the frame (10,20)-(50,60) without its border
    QTest::newRow("left to right, downwards") << 4 << QPoint(10, 20) << QPoint(50, 60) << inside;
    QTest::newRow("right to left, upwards") << 4 << QPoint(50, 60) << QPoint(10, 20) << inside;
    QTest::newRow("right to left, downwards") << 4 << QPoint(50, 20) << QPoint(10, 60) << inside;
    QTest::newRow("shown at 200 %") << 8 << QPoint(100, 120) << QPoint(20, 40) << QRect(10, 20, 39, 39);
    QTest::newRow("shown at 50 %") << 2 << QPoint(5, 10) << QPoint(25, 30) << QRect(12, 22, 34, 34);
}

void TstPictureWindow::aCropDragKeepsTheSameAreaInEveryDirection()
{
    QFETCH(int, step);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, kept);

    QTemporaryDir images;
    const QImage original = gradient(100, 80);
    QVERIFY(PictureFile::write(images.filePath(QStringLiteral("P3.dat")), original));
    Answers answers;
    PictureWindow form;
    form.prepare(PictureWindow::Kind::Patient, images.path(), QStringLiteral("P3.dat"), QStringLiteral("P3.dat"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.scaleSlider()->setValue(step);
    form.cropBox()->setChecked(true);

    QWidget *view = form.pictureView();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);

    QCOMPARE(form.picture().convertToFormat(QImage::Format_RGB32), original.copy(kept));
    QVERIFY(form.isChanged());
    QVERIFY(!form.cropBox()->isChecked());
    QCOMPARE(form.scaleStep(), 4);
}

void TstPictureWindow::applyingAScaleResizesThePicture_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("step 2") << 2 << QSize(200, 150);
    QTest::newRow("step 8") << 8 << QSize(800, 600);
    QTest::newRow("step 7") << 7 << QSize(700, 525);
}

void TstPictureWindow::applyingAScaleResizesThePicture()
{
    QFETCH(int, step);
    QFETCH(QSize, expected);
    QTemporaryDir images;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(40, 80, 120));
    QVERIFY(PictureFile::write(images.filePath(QStringLiteral("P4.dat")), picture));
    Answers answers;
    PictureWindow form;
    form.prepare(PictureWindow::Kind::Patient, images.path(), QStringLiteral("P4.dat"), QStringLiteral("P4.dat"));
    form.show();
    QVERIFY(form.applyScaleButton()->isHidden());

    form.scaleSlider()->setValue(step);
    QVERIFY(!form.applyScaleButton()->isHidden());
    QCOMPARE(form.picture().size(), QSize(400, 300)); // only shown stretched until applied
    QVERIFY(!form.isChanged());
    form.applyScaleButton()->click();

    QCOMPARE(form.picture().size(), expected);
    QCOMPARE(form.picture().pixel(expected.width() / 2, expected.height() / 2), qRgb(40, 80, 120));
    QCOMPARE(form.scaleStep(), 4);
    QVERIFY(form.applyScaleButton()->isHidden());
    QVERIFY(form.isChanged());
}

QTEST_MAIN(TstPictureWindow)
#include "tst_picturewindow.moc"
