#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "imaging/windows/picturewindow.h"
#include "store/dataset.h"
#include "visits/visitrepository.h"
#include "visits/windows/nextappointmentbox.h"
#include "visits/windows/visitmodels.h"
#include "visits/windows/visitphotostrip.h"
#include "visits/windows/visitspage.h"
#include "visits/windows/visitwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

int addPatient(const QSqlDatabase &db, int id, const QString &surname)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, 'Anna', 'F')"));
    query.addBindValue(id);
    query.addBindValue(surname);
    if (!query.exec())
        qWarning() << query.lastError().text();
    return id;
}

int addVisit(store::RecordStore *store, int patient, int doctor = 1)
{
    QString error;
    const auto visit = VisitRepository(store).add(patient, doctor, &error);
    if (!visit)
        qWarning() << error;
    return visit ? visit->id : 0;
}

// Runs the steps once the modal window is up; whatever is still open afterwards is closed.
void whileOpen(QDialog *window, std::function<void()> steps)
{
    QTimer::singleShot(0, window, [window, steps] {
        steps();
        if (window->isVisible())
            window->reject();
    });
}

QImage testPicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

QString description(const QSqlDatabase &db, int visit)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("select PRZEBIEG from WIZYTY where ID = %1").arg(visit));
    return query.next() ? QString::fromUtf8(query.value(0).toByteArray()) : QString();
}

} // namespace

class TstVisitPhotosBooking : public QObject
{
    Q_OBJECT
private slots:
    void photographsAreStoredAndReadBack();
    void bookingTheNextVisit_data();
    void bookingTheNextVisit();
    void bookedHoursAreNotOffered();
    void bookingPrintedIsWrittenOnce();
    void doctorChangedToCurrent();
    void refreshFromAnotherWorkstationRereadsTheList();
};

void TstVisitPhotosBooking::photographsAreStoredAndReadBack()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna);
    const QString images = practice.store.imagesFolder();
    QVERIFY(QDir().mkpath(images));
    // A row whose file is gone is counted but not shown.
    exec(db, QStringLiteral("insert into ZDJECIA (ID, PACJENT, WIZYTA, ZDJECIE) values (50, %1, %2, 'C:\\IMG\\zaginione.jpg')")
                 .arg(anna)
                 .arg(visit));

    MessageLog log;
    VisitWindow window(&practice.store);
    window.setImagesFolder(images);
    QVERIFY(window.startEdit(visit, 1));
    VisitPhotoStrip *strip = window.photoStrip();
    QCOMPARE(strip->photos().size(), 1);
    QCOMPARE(strip->shownCount(), 0);

    // Dopisz: a picture pasted into the picture window and kept there.
    QApplication::clipboard()->setImage(testPicture());
    QTimer::singleShot(0, [&] {
        auto *picture = qobject_cast<imaging::PictureWindow *>(QApplication::activeModalWidget());
        QVERIFY(picture);
        picture->pasteFromClipboard();
        picture->reject(); // "save the changes?" - Yes
    });
    strip->addPhoto();
    QCOMPARE(strip->photos().size(), 2);
    QCOMPARE(strip->shownCount(), 1);
    QCOMPARE(strip->countText(), QStringLiteral("Ilość zdjęć: 2 (pokazane: 1)"));
    const VisitPhoto added = strip->photos().at(1);
    const QString fileName = QFileInfo(added.file).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^P%1W%2\\d{14}\\.jpg$").arg(anna).arg(visit)).match(fileName).hasMatch(),
             qPrintable(fileName));
    QVERIFY(QFileInfo::exists(QDir(images).filePath(fileName)));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from ZDJECIA where WIZYTA = %1 and PACJENT = %2 and ZDJECIE = '%3'")
                            .arg(visit)
                            .arg(anna)
                            .arg(added.file))
                 .toInt(),
             1);

    // The note of the chosen photograph is written when another one is chosen or the window closes.
    strip->select(1);
    strip->noteBox()->setPlainText(QStringLiteral("Przed leczeniem, ząb 36"));
    strip->keepNote();
    QCOMPARE(QString::fromUtf8(scalar(db, QStringLiteral("select NOTATKA from ZDJECIA where ID = %1").arg(added.id)).toByteArray()),
             QStringLiteral("Przed leczeniem, ząb 36"));

    // Read back by another window.
    VisitWindow again(&practice.store);
    again.setImagesFolder(images);
    QVERIFY(again.startEdit(visit, 1));
    QCOMPARE(again.photoStrip()->shownCount(), 1);
    QCOMPARE(again.photoStrip()->photos().at(1).note, QStringLiteral("Przed leczeniem, ząb 36"));
    QVERIFY(again.photoStrip()->thumbnails()->item(0)->toolTip().endsWith(fileName));

    // Usuń: the question, then the row and its file.
    again.photoStrip()->select(1);
    again.photoStrip()->deletePhoto();
    QCOMPARE(log.shown.last(), QStringLiteral("Czy usunąć zdjęcie nr 1 ?"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from ZDJECIA where ID = %1").arg(added.id)).toInt(), 0);
    QVERIFY(!QFileInfo::exists(QDir(images).filePath(fileName)));
    QCOMPARE(again.photoStrip()->shownCount(), 0);
}

void TstVisitPhotosBooking::bookingTheNextVisit_data()
{
    QTest::addColumn<bool>("chooseHour");
    QTest::addColumn<bool>("takenMeanwhile");
    QTest::newRow("hour chosen") << true << false;
    QTest::newRow("no hour: refused before the visit is written") << false << false;
    QTest::newRow("hour booked elsewhere meanwhile: nothing written") << true << true;
}

void TstVisitPhotosBooking::bookingTheNextVisit()
{
    QFETCH(bool, chooseHour);
    QFETCH(bool, takenMeanwhile);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna, 2);
    const QDate day = QDate::currentDate().addDays(3);

    MessageLog log;
    VisitWindow window(&practice.store);
    QStringList refreshed;
    connect(&window, &VisitWindow::refreshRequested, [&](const QString &prefix) { refreshed << prefix; });
    QVERIFY(window.startEdit(visit, 2));
    NextAppointmentBox *next = window.nextAppointment();
    QVERIFY(!next->isBooking());
    next->startBooking();
    QVERIFY(next->isBooking());
    QVERIFY(next->unitButton(NextAppointment::Unit::Months)->isChecked());
    QCOMPARE(next->countBox()->value(), 1);
    QCOMPARE(next->dateBox()->date(), QDate::currentDate().addMonths(1));
    next->unitButton(NextAppointment::Unit::Days)->click();
    next->countBox()->setValue(3);
    QCOMPARE(next->dateBox()->date(), day);
    QCOMPARE(next->weekdayLabel()->text(), QLocale(QLocale::Polish).dayName(day.dayOfWeek()));
    const int hourRow = next->hourBox()->findText(QStringLiteral("10:30"));
    QVERIFY(hourRow >= 0);
    next->hourBox()->setCurrentIndex(chooseHour ? hourRow : -1);
    next->noteBox()->setText(QStringLiteral("kontrola po leczeniu"));
    window.description()->setPlainText(QStringLiteral("Opis wizyty"));
    if (takenMeanwhile)
        exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (900, 7, 2, '%1', '10:30:00')")
                     .arg(day.toString(Qt::ISODate)));

    QStringList shownOnClosing;
    bool stayedOpen = false;
    whileOpen(&window, [&] {
        window.closeVisit();
        shownOnClosing = log.shown;
        stayedOpen = window.isVisible();
        log.answer = Messages::Answer::No; // then closed without saving
    });
    window.exec();

    const QString mine = QStringLiteral("select count(*) from TERMINY where PACJENT = %1").arg(anna);
    if (!chooseHour || takenMeanwhile) {
        QVERIFY(stayedOpen);
        QCOMPARE(shownOnClosing.last(), chooseHour ? NextAppointment::HourTakenMessage : NextAppointment::NoHourMessage);
        QCOMPARE(scalar(db, mine).toInt(), 0);
        QCOMPARE(description(db, visit), QString()); // the visit was not written either
        QVERIFY(!refreshed.contains(QStringLiteral("WIZYTY")));
        return;
    }
    QVERIFY(!stayedOpen);
    QVERIFY(window.saved());
    QCOMPARE(description(db, visit), QStringLiteral("Opis wizyty"));
    QSqlQuery row(db);
    QVERIFY(row.exec(QStringLiteral("select LEKARZ, DATA, GODZINA, OPIS, UWAGI from TERMINY where PACJENT = %1").arg(anna)));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toInt(), 2);
    QCOMPARE(row.value(1).toDate(), day);
    QCOMPARE(row.value(2).toTime(), QTime(10, 30));
    QCOMPARE(row.value(3).toString(), QStringLiteral("kontrola po leczeniu"));
    QVERIFY(QString::fromUtf8(row.value(4).toByteArray()).startsWith(QStringLiteral("Termin zapisany podczas wizyty Lp=1 dnia: ")));
    QVERIFY(!row.next());
    QCOMPARE(refreshed, (QStringList{QStringLiteral("WIZYTY"), QStringLiteral("TERMINY")}));

    // The coming appointment is listed next time.
    VisitWindow again(&practice.store);
    QVERIFY(again.startEdit(visit, 2));
    QCOMPARE(again.nextAppointment()->comingList()->count(), 1);
    QCOMPARE(again.nextAppointment()->comingList()->item(0)->text(), day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  10:30"));
}

void TstVisitPhotosBooking::bookedHoursAreNotOffered()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna, 2);
    const QDate day = QDate::currentDate().addDays(7);
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (1, 5, 2, '%1', '09:00:00')")
                 .arg(day.toString(Qt::ISODate)));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (2, 5, 3, '%1', '09:30:00')")
                 .arg(day.toString(Qt::ISODate)));

    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit, 2));
    NextAppointmentBox *next = window.nextAppointment();
    next->startBooking();
    next->unitButton(NextAppointment::Unit::Weeks)->click();
    QCOMPARE(next->dateBox()->date(), day);
    QCOMPARE(next->hourBox()->findText(QStringLiteral("09:00")), -1); // this doctor's
    QVERIFY(next->hourBox()->findText(QStringLiteral("09:30")) >= 0); // another doctor's
    QVERIFY(next->hourBox()->findText(QStringLiteral("08:00")) >= 0);

    // Anuluj: the list again and no booking written on closing.
    next->cancelBooking();
    QVERIFY(!next->isBooking());
    whileOpen(&window, [&] { window.closeVisit(); });
    window.exec();
    QVERIFY(log.shown.isEmpty()); // nothing changed, nothing asked
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from TERMINY")).toInt(), 2);
}

// Printing stores the visit with the booking; saving again on closing does not book it twice.
void TstVisitPhotosBooking::bookingPrintedIsWrittenOnce()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna, 2);

    MessageLog log;
    VisitWindow window(&practice.store);
    QSignalSpy printed(&window, &VisitWindow::printRequested);
    QVERIFY(window.startEdit(visit, 2));
    NextAppointmentBox *next = window.nextAppointment();
    next->startBooking();
    next->unitButton(NextAppointment::Unit::Days)->click();
    next->countBox()->setValue(3);
    next->hourBox()->setCurrentIndex(next->hourBox()->findText(QStringLiteral("10:30")));
    window.description()->setPlainText(QStringLiteral("Opis wizyty"));
    const QString mine = QStringLiteral("select count(*) from TERMINY where PACJENT = %1").arg(anna);

    whileOpen(&window, [&] {
        window.printVisit();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(scalar(db, mine).toInt(), 1);
        QVERIFY(!next->isBooking());
        window.description()->setPlainText(QStringLiteral("Opis wizyty poprawiony"));
        window.closeVisit(); // "Tak"
    });
    window.exec();
    QCOMPARE(log.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QCOMPARE(description(db, visit), QStringLiteral("Opis wizyty poprawiony"));
    QCOMPARE(scalar(db, mine).toInt(), 1);
}

void TstVisitPhotosBooking::doctorChangedToCurrent()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int visit = addVisit(&practice.store, addPatient(db, 1, QStringLiteral("Nowak")), 1);

    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit, 2));
    log.answerNo << QStringLiteral("Czy zmienić Lekarza tej wizyty na bieżącego ?");
    window.changeDoctorToCurrent();
    QCOMPARE(log.shown, QStringList{QStringLiteral("Czy zmienić Lekarza tej wizyty na bieżącego ?")});
    log.answerNo.clear();
    window.changeDoctorToCurrent();
    whileOpen(&window, [&] { window.closeVisit(); });
    window.exec();
    QVERIFY(window.saved());
    QCOMPARE(scalar(db, QStringLiteral("select LEKARZ from WIZYTY where ID = %1").arg(visit)).toInt(), 2);

    // The current doctor's own visit: nothing asked.
    log.shown.clear();
    QVERIFY(window.startEdit(visit, 2));
    window.changeDoctorToCurrent();
    QVERIFY(log.shown.isEmpty());
}

void TstVisitPhotosBooking::refreshFromAnotherWorkstationRereadsTheList()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int first = addVisit(&practice.store, anna);

    MessageLog log;
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    QCOMPARE(page.model()->rowCount(), 1);

    addVisit(&other.store, anna);
    QCOMPARE(page.model()->rowCount(), 1); // other workstations' changes are seen when read again
    // A refresh message naming WIZYTY re-reads every open dataset whose name begins with it.
    const QList<store::Dataset *> named = practice.store.datasetsStartingWith(QStringLiteral("wizyty"));
    for (store::Dataset *dataset : named)
        if (dataset->isOpen())
            dataset->refresh();
    QCOMPARE(page.model()->rowCount(), 2);
    QCOMPARE(page.currentVisit(), first); // the current visit stays current
    QCOMPARE(page.listHint(), QStringLiteral("Wizyty wybranego Pacjenta - Łącznie: 2"));
    QVERIFY(log.shown.isEmpty());
}

QTEST_MAIN(TstVisitPhotosBooking)
#include "tst_visitphotosbooking.moc"
