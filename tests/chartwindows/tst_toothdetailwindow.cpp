/*
 * Checks that a tooth's description and photograph, edited in the tooth detail window, are held by
 * the patient card as unsaved changes, are shown at once by the chart's markers, and are written
 * to the patient's KARTY row only by the card's save. The Card fixture stores patient 8 and saves
 * him once, so his chart row exists. The card's edit calls return only after the tooth window
 * closes, so each test first queues steps with inToothWindow and then calls the edit. The queued
 * steps find the window, act on it and close it with the close or cancel button. Results are read
 * back from KARTY columns named after the tooth, such as Z16OPIS.
 */
#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "chart/windows/chartpage.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/toothdetailwindow.h"
#include "imaging/picturefile.h"
#include "store/textblob.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {

// Members are built in declaration order, so the store is open before the window is given it. The
// window, declared last, is destroyed first.
struct Card
{
    OpenStore practice;
    MessageLog messages;
    std::unique_ptr<PatientCardWindow> card;

    Card()
    {
        if (!practice.isOpen())
            qFatal("no database");
        // Patient 8 starts as a PACJENCI row only; his chart row comes from the save below.
        exec(practice.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                                 "values (8, 'NOWAK', 'JAN', '1970-01-01', 'F')"));
        // Opening, saving and opening again gives patient 8 a KARTY row and opens him as a stored
        // patient, so every test starts from a stored chart.
        card = std::make_unique<PatientCardWindow>(&practice.store);
        // Saved once, so the patient has his chart row.
        if (!card->openPatient(8) || !card->save() || !card->openPatient(8))
            qFatal("card not opened");
    }
    // Returns the raw QVariant, so tests can tell a NULL column from an empty text.
    QVariant stored(const QString &column) const
    {
        return scalar(practice.database(), QStringLiteral("select %1 from KARTY where PACJENT = 8").arg(column));
    }
    // The tooth window, worked by the given steps once it is shown, then closed by the button.
    void inToothWindow(const std::function<void(ToothDetailWindow *)> &steps, bool keep)
    {
        // The lambda copies steps and keep because inToothWindow returns before the timer fires;
        // with the card as context, the call is dropped if the card is gone by then.
        QTimer::singleShot(0, card.get(), [this, steps, keep] {
            auto *window = card->findChild<ToothDetailWindow *>();
            QVERIFY(window);
            // After the steps, keep chooses the close button, which keeps the window's edits, or
            // the cancel button, which drops them.
            steps(window);
            (keep ? window->closeButton() : window->cancelButton())->click();
        });
    }
    void describe(int tooth, const QString &text, bool keep = true)
    {
        inToothWindow([text](ToothDetailWindow *window) { window->descriptionEdit()->setPlainText(text); }, keep);
        // editToothDescription returns once the queued steps have closed the window.
        card->editToothDescription(tooth);
    }
    // A marker counts as shown when the chart has not hidden it.
    bool descriptionMarked(int tooth) const { return !card->chartPage()->descriptionMarker(tooth)->isHidden(); }
    bool photoMarked(int tooth) const { return !card->chartPage()->photoMarker(tooth)->isHidden(); }
};

// A 30 by 20 picture of one colour, so any pixel read back tells which sample was stored.
QImage sample(const QColor &colour)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

// A tooth's description and photograph: kept by the card with its other changes and written by
// its save, markers following at once, and "Nie" or "Anuluj" leaving the stored ones.
class TstToothDetailWindow : public QObject
{
    Q_OBJECT
private slots:
    void descriptionGoesWithTheSave();
    void cancelDropsOnlyThisDescription();
    void closingWithNoLeavesTheDescription();
    void photographIsWrittenByTheSave();
    void unreadablePhotographIsReported();
};

void TstToothDetailWindow::descriptionGoesWithTheSave()
{
    Card card;
    QVERIFY(!card.descriptionMarked(16));
    card.describe(16, QStringLiteral("Pęknięcie szkliwa, obserwować"));
    QVERIFY(card.descriptionMarked(16));
    QVERIFY(card.card->isModified());
    QVERIFY(card.stored(QStringLiteral("Z16OPIS")).isNull()); // not before the save
    QVERIFY(card.card->save());
    QCOMPARE(store::textOf(card.stored(QStringLiteral("Z16OPIS"))), QStringLiteral("Pęknięcie szkliwa, obserwować"));

    // Emptied and saved: the marker goes.
    card.describe(16, QString());
    // Emptying the text hides the marker at once, before the save.
    QVERIFY(!card.descriptionMarked(16));
    QVERIFY(card.card->save());
    QCOMPARE(store::textOf(card.stored(QStringLiteral("Z16OPIS"))), QString());
    // Opened again, the window shows what is stored.
    card.describe(21, QStringLiteral("Ząb martwy"));
    QVERIFY(card.card->save());
    QVERIFY(card.card->openPatient(8));
    QVERIFY(card.descriptionMarked(21));
    QString shown;
    card.inToothWindow([&shown](ToothDetailWindow *window) { shown = window->descriptionEdit()->toPlainText(); }, false);
    card.card->editToothDescription(21);
    QCOMPARE(shown, QStringLiteral("Ząb martwy"));
    // After the cancel, no ToothDetailWindow is left as a child of the card.
    QCOMPARE(card.card->findChild<ToothDetailWindow *>(), nullptr);

    // Reached from the tooth menu of the current tooth and from the tooth's marker.
    ChartPage *chart = card.card->chartPage();
    // A left click on tooth 21 makes it the current tooth, whose menu then offers the description
    // action.
    chart->recordStateOnTooth(21, {24, 20}, Qt::LeftButton);
    for (QAction *action : chart->toothMenu()->actions()) {
        if (action->text() != QStringLiteral("Opis zęba"))
            continue;
        QVERIFY(action->isEnabled());
        shown.clear();
        card.inToothWindow([&shown](ToothDetailWindow *window) { shown = window->descriptionEdit()->toPlainText(); }, false);
        action->trigger();
        QCOMPARE(shown, QStringLiteral("Ząb martwy"));
    }
    shown.clear();
    card.inToothWindow([&shown](ToothDetailWindow *window) { shown = window->descriptionEdit()->toPlainText(); }, false);
    // A click on the description marker opens the same window for tooth 21.
    QTest::mouseClick(chart->descriptionMarker(21), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Ząb martwy"));
}

void TstToothDetailWindow::cancelDropsOnlyThisDescription()
{
    Card card;
    // A tooth type changed first, then a description begun and cancelled.
    card.card->chartPage()->recordStateOnTooth(16, {24, 20}, Qt::LeftButton);
    // The milk type is set on tooth 16 first, and cancelling the description afterwards must not
    // undo it.
    card.card->chartPage()->setToothMilk();
    card.describe(16, QStringLiteral("nie zapisywać"), false);
    QVERIFY(!card.descriptionMarked(16));
    QVERIFY(card.card->save());
    // Z16TYP holds M while Z16OPIS stays NULL.
    QCOMPARE(card.stored(QStringLiteral("Z16TYP")).toString(), QStringLiteral("M"));
    QVERIFY(card.stored(QStringLiteral("Z16OPIS")).isNull());
}

void TstToothDetailWindow::closingWithNoLeavesTheDescription()
{
    Card card;
    card.describe(11, QStringLiteral("odbudowa"));
    card.messages.answer = Messages::Answer::No;
    QVERIFY(card.card->close());
    QVERIFY(card.messages.shown.contains(QStringLiteral("Czy zapisać zmiany ?")));
    // After No, Z11OPIS stays NULL, and opening the card again shows no marker.
    QVERIFY(card.stored(QStringLiteral("Z11OPIS")).isNull());
    QVERIFY(card.card->openPatient(8));
    QVERIFY(!card.descriptionMarked(11));
}

void TstToothDetailWindow::photographIsWrittenByTheSave()
{
    Card card;
    // The file name is the patient id, Z and the tooth number: patient 8 and tooth 36 give
    // 8Z36.dat in the images folder.
    const QString file = card.practice.store.imagesFolder() + QStringLiteral("8Z36.dat");
    card.inToothWindow([](ToothDetailWindow *window) {
        QCOMPARE(window->pictureStatus()->text(), QStringLiteral("Brak zdjęcia"));
        window->showPicture(sample(Qt::darkRed)); // what the picture viewer hands back
    }, true);
    card.card->editToothPhotograph(36);
    QVERIFY(card.photoMarked(36));
    QVERIFY(card.card->isModified());
    // No file exists until the save.
    QVERIFY(!QFile::exists(file));
    QVERIFY(card.card->save());
    QVERIFY(QFile::exists(file));
    QCOMPARE(imaging::PictureFile::read(file)->pixelColor(3, 3), QColor(Qt::darkRed));
    // The column stores the full path, not only the file name.
    QCOMPARE(card.stored(QStringLiteral("Z36ZDJECIE")).toString(), file);

    // Opened again: the photograph is shown; removed and saved, the column is emptied, the file stays.
    QVERIFY(card.card->openPatient(8));
    QVERIFY(card.photoMarked(36));
    card.inToothWindow([](ToothDetailWindow *window) {
        QVERIFY(!window->pictureLabel()->pixmap().isNull());
        // An empty image stands for a removed photograph.
        window->showPicture(QImage());
    }, true);
    card.card->editToothPhotograph(36);
    QVERIFY(!card.photoMarked(36));
    QVERIFY(card.card->save());
    QCOMPARE(card.stored(QStringLiteral("Z36ZDJECIE")).toString(), QString());
    // The removal empties the column but leaves the file on disk.
    QVERIFY(QFile::exists(file));

    // A photograph chosen and the card closed with "Nie": no file, nothing stored.
    card.inToothWindow([](ToothDetailWindow *window) { window->showPicture(sample(Qt::darkBlue)); }, true);
    card.card->editToothPhotograph(11);
    card.messages.answer = Messages::Answer::No;
    QVERIFY(card.card->close());
    // Tooth 11 would give 8Z11.dat; after No on the close, that file is never written.
    QVERIFY(!QFile::exists(card.practice.store.imagesFolder() + QStringLiteral("8Z11.dat")));
    QVERIFY(card.stored(QStringLiteral("Z11ZDJECIE")).toString().isEmpty());
}

void TstToothDetailWindow::unreadablePhotographIsReported()
{
    Card card;
    const QString file = card.practice.store.imagesFolder() + QStringLiteral("8Z12.dat");
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // These bytes are no picture, so reading the file fails.
    broken.write("not a picture");
    broken.close();
    // Points tooth 12's column at the broken file.
    exec(card.practice.database(), QStringLiteral("update KARTY set Z12ZDJECIE = '%1' where PACJENT = 8").arg(file));
    QVERIFY(card.card->openPatient(8));
    QString status;
    card.inToothWindow([&status](ToothDetailWindow *window) { status = window->pictureStatus()->text(); }, true);
    card.card->editToothPhotograph(12);
    // The window shows Brak zdjęcia, and the card reports the path of the unreadable file in a
    // message.
    QCOMPARE(status, QStringLiteral("Brak zdjęcia"));
    QCOMPARE(card.messages.shown.value(0),
             QStringLiteral("Nie można odczytać pliku ") + file + QStringLiteral(" ze zdjęciem wybranego zęba."));
    QVERIFY(!card.card->isModified()); // nothing chosen, nothing changed
}

QTEST_MAIN(TstToothDetailWindow)
#include "tst_toothdetailwindow.moc"
