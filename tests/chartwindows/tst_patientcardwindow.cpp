/*
 * Drives the patient card window through whole user flows on an opened store, checking both what
 * the window shows and the rows it writes to PACJENCI and KARTY. Each test builds a Card fixture
 * that opens the store, records shown messages, answers questions and creates a PatientCardWindow
 * over that store. Fields are filled through their editors, so the window's typing rules apply.
 * The card opens some dialogs and waits on them, so those dialogs are worked from zero-delay
 * timers queued before the opening call, which returns only once the dialog closes. Assertions
 * then read the database directly with scalar and exec.
 */
#include "fakestoreui.h"
#include "sqltest.h"
#include "messagelog.h"
#include "openstore.h"
#include "testfolder.h"

#include "chart/windows/chartpage.h"
#include "chart/windows/personaldatabox.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/referrerchooserwindow.h"
#include "chart/windows/patientnoteswindow.h"
#include "core/widgets/messages.h"
#include "imaging/picturefile.h"
#include "imaging/windows/picturewindow.h"
#include "store/datastore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {


// One patient card over one store. Members are built in declaration order, so the store exists
// before td binds to it and before the window is given it. The window, declared last, is destroyed
// first, while the store and message log still exist.
struct Card
{
    OpenStore practice;
    store::DataStore &td = practice.store;
    // Records the text of each message the window shows and supplies the answer to its questions;
    // tests set answer before a close to choose Cancel or No.
    MessageLog messages;
    std::unique_ptr<PatientCardWindow> card;

    Card()
    {
        // qFatal ends the whole test run, since nothing can be checked without a database.
        if (!practice.isOpen())
            qFatal("no database");
        card = std::make_unique<PatientCardWindow>(&td);
    }
    // Finds the line edit that the personal-data box shows under the given label text; tests pass
    // the labels as the window shows them.
    QLineEdit *field(const QString &label) const { return card->personalData()->field(label); }
    // Types as a person would: through the field's editing, so every typing rule runs.
    void type(const QString &label, const QString &text) const
    {
        QLineEdit *edit = field(label);
        // Selecting all first makes the inserted text replace the old content, so typing an empty
        // string clears the field, which the incomplete-data rows rely on.
        edit->selectAll();
        edit->insert(text);
    }
    // Reads the query's single value as an integer; used for every select count(*) check.
    int count(const QString &sql) const { return scalar(td.database(), sql).toInt(); }
};

} // namespace

class TstPatientCardWindow : public QObject
{
    Q_OBJECT
private slots:
    void aNewPatientIsSavedWithHisChartRow();
    void incompleteDataKeepsTheWindowOpen_data();
    void incompleteDataKeepsTheWindowOpen();
    void closingAsksOnlyWhenSomethingChanged();
    void openingAnUntouchedCardChangesNothing();
    void importantNoteIsShownAtOpening();
    void notesWindowWritesOnlyTheNotes();
    void referrerIsChosenAndKept();
    void dateIsPickedInTheCalendar();
    void storedPhotographIsShown_data();
    void storedPhotographIsShown();
    void oneBoxAloneIsSaved_data();
    void oneBoxAloneIsSaved();
    void refusedNotesStayInTheWindow();
    void photographGoesWithTheSave();
};

void TstPatientCardWindow::aNewPatientIsSavedWithHisChartRow()
{
    Card card;
    // Patient id 0 opens an empty card for a new patient; the save then assigns the real id read
    // back below.
    QVERIFY(card.card->openPatient(0));
    // An unsaved new patient opens with pagesCovered true, unlike a stored patient opened by its
    // id.
    QVERIFY(card.card->pagesCovered());
    card.type(QStringLiteral("Nazwisko"), QStringLiteral("żółkiewska"));
    // The surname field turns lowercase input into capitals as it is typed, Polish letters
    // included.
    QCOMPARE(card.field(QStringLiteral("Nazwisko"))->text(), QStringLiteral("ŻÓŁKIEWSKA"));
    card.type(QStringLiteral("Imię"), QStringLiteral("anna"));
    card.type(QStringLiteral("Urodzony"), QStringLiteral("12.03.1985"));
    QVERIFY(card.card->isModified());
    QVERIFY(card.card->save());
    // Joining the shown messages into the failure text puts any unexpected warning into the test
    // log.
    QVERIFY2(card.messages.shown.isEmpty(), qPrintable(card.messages.shown.join('|')));

    const int id = card.card->data().patientId();
    QVERIFY(id > 0);
    QCOMPARE(card.count(QStringLiteral("select count(*) from PACJENCI")), 1);
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select NAZWISKO from PACJENCI")).toString(), QStringLiteral("ŻÓŁKIEWSKA"));
    // The insured box was never ticked, so the new row stores F in UBEZPIECZONY.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select UBEZPIECZONY from PACJENCI")).toString(), QStringLiteral("F"));
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select URODZONY from PACJENCI")).toDate(), QDate(1985, 3, 12));
    // The first save of a new patient also creates exactly one KARTY row keyed by the new id.
    QCOMPARE(card.count(QStringLiteral("select count(*) from KARTY where PACJENT = %1").arg(id)), 1);
    // Two columns of the new chart row are checked at once by concatenating them in SQL.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select TRZASKI || BLONASLUZOWA from KARTY")).toString(), QStringLiteral("FB"));
    // A successful save clears the modified state, so a later close would not ask.
    QVERIFY(!card.card->isModified());

    // Saved again, the same rows are updated, none added.
    card.type(QStringLiteral("Miasto"), QStringLiteral("kraków"));
    // The city field capitalises only the first letter: kraków becomes Kraków.
    QCOMPARE(card.field(QStringLiteral("Miasto"))->text(), QStringLiteral("Kraków"));
    QVERIFY(card.card->save());
    QCOMPARE(card.count(QStringLiteral("select count(*) from PACJENCI")), 1);
    QCOMPARE(card.count(QStringLiteral("select count(*) from KARTY")), 1);
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select MIASTO from PACJENCI")).toString(), QStringLiteral("Kraków"));
}

void TstPatientCardWindow::incompleteDataKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("born");
    // Each row keeps a surname and breaks one rule: the date is missing, before 1900 or in the
    // future, or the first name is missing.
    QTest::newRow("no date of birth") << "NOWAK" << "JAN" << "";
    QTest::newRow("born before 1900") << "NOWAK" << "JAN" << "31.12.1899";
    // The date is computed when the test runs, so it is always one day ahead.
    QTest::newRow("born tomorrow") << "NOWAK" << "JAN" << QDate::currentDate().addDays(1).toString("dd.MM.yyyy");
    QTest::newRow("no first name") << "NOWAK" << "" << "01.01.1950";
}

void TstPatientCardWindow::incompleteDataKeepsTheWindowOpen()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, born);
    Card card;
    QVERIFY(card.card->openPatient(0));
    card.card->show();
    card.type(QStringLiteral("Nazwisko"), surname);
    card.type(QStringLiteral("Imię"), firstName);
    card.type(QStringLiteral("Urodzony"), born);
    QVERIFY(!card.card->save());
    // One message lists all three basic fields whichever of them is wrong, so one expected text
    // serves every row.
    QCOMPARE(card.messages.shown, QStringList{QStringLiteral("Nie zostały wprowadzone podstawowe dane: Nazwisko, Imię, "
                                                             "Data urodzin.\nNie mogę zapisać niekompletnych danych.")});
    // show was called first, so this proves that the failed save left the window open.
    QVERIFY(card.card->isVisible());
    QCOMPARE(card.field(QStringLiteral("Nazwisko"))->text(), surname); // what was typed stays
    // Nothing reaches the database: there is no patient row and no chart row.
    QCOMPARE(card.count(QStringLiteral("select count(*) from PACJENCI")), 0);
    QCOMPARE(card.count(QStringLiteral("select count(*) from KARTY")), 0);
}

void TstPatientCardWindow::closingAsksOnlyWhenSomethingChanged()
{
    Card card;
    QVERIFY(card.card->openPatient(0));
    card.card->show();
    QVERIFY(card.card->close()); // nothing typed: closes at once
    QVERIFY(card.messages.shown.isEmpty());

    QVERIFY(card.card->openPatient(0));
    card.card->show();
    card.type(QStringLiteral("Nazwisko"), QStringLiteral("NOWAK"));
    // Cancel on the save question stops the close: close returns false and the window stays shown.
    card.messages.answer = Messages::Answer::Cancel;
    QVERIFY(!card.card->close());
    QVERIFY(card.card->isVisible());
    card.messages.answer = Messages::Answer::No;
    // No closes the window without saving, which is why PACJENCI stays empty.
    QVERIFY(card.card->close());
    // The question was asked once for each of the two closes with a change, and not for the first,
    // unchanged close.
    QCOMPARE(card.messages.shown, (QStringList{"Czy zapisać zmiany ?", "Czy zapisać zmiany ?"}));
    QCOMPARE(card.count(QStringLiteral("select count(*) from PACJENCI")), 0);
}

void TstPatientCardWindow::openingAnUntouchedCardChangesNothing()
{
    Card card;
    // A valid PESEL of a woman born 17.05.1980, the sex stored already.
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, PESEL, PLEC) "
                                            "values (7, 'NOWAK', 'ANNA', '1980-05-17', 'T', '80051712345', 'K')"));
    // Opening a stored patient must leave isModified false; close then asks nothing, as the empty
    // message list shows.
    QVERIFY(card.card->openPatient(7));
    QVERIFY(!card.card->pagesCovered());
    QVERIFY(!card.card->isModified());
    QVERIFY(card.card->close());
    QVERIFY(card.messages.shown.isEmpty());

    // Her chart marked and saved, then a new patient: his chart row starts clean, not with hers.
    QVERIFY(card.card->openPatient(7));
    // Selects the second toolbar page, picks the d3 state and applies it with a left click at
    // point (24, 20) on tooth 16, which marks her chart.
    card.card->chartPage()->toolbars()->setCurrentIndex(1);
    card.card->chartPage()->stateButton(QStringLiteral("d3"))->click();
    card.card->chartPage()->recordStateOnTooth(16, {24, 20}, Qt::LeftButton);
    QVERIFY(card.card->save());
    // Opening id 0 after her card must reset the chart page; otherwise her tooth 16 mark would be
    // saved into his new row.
    QVERIFY(card.card->openPatient(0));
    card.type(QStringLiteral("Nazwisko"), QStringLiteral("KOWALSKI"));
    card.type(QStringLiteral("Imię"), QStringLiteral("JAN"));
    card.type(QStringLiteral("Urodzony"), QStringLiteral("01.01.1960"));
    QVERIFY(card.card->save());
    // His Z16STAN must equal the unmarked string, while hers keeps the d3 mark as B at index 12.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select Z16STAN from KARTY where PACJENT = %1").arg(card.card->data().patientId()))
                 .toString(),
             QStringLiteral("--Z---------------------------"));
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select Z16STAN from KARTY where PACJENT = 7")).toString().at(12), QChar('B'));
}

void TstPatientCardWindow::importantNoteIsShownAtOpening()
{
    Card card;
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, PODPIS) "
                                            "values (3, 'NOWAK', 'JAN', '1970-01-01', 'F', 'Uczulony na penicylinę')"));
    QVERIFY(card.card->openPatient(3));
    // QTRY_COMPARE keeps processing events until the list matches or times out, so the note may
    // appear after openPatient has returned. The expected text is a heading line, a rule of 37
    // hyphens, then the PODPIS value.
    QTRY_COMPARE(card.messages.shown, QStringList{QStringLiteral("Ważna informacja o Pacjencie:\n")
                                                  + QString(37, QLatin1Char('-')) + QStringLiteral("\nUczulony na penicylinę")});
}

void TstPatientCardWindow::notesWindowWritesOnlyTheNotes()
{
    Card card;
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, MIASTO) "
                                            "values (4, 'NOWAK', 'JAN', '1970-01-01', 'F', 'Radom')"));
    QVERIFY(card.card->openPatient(4));
    card.card->show();
    card.type(QStringLiteral("Miasto"), QStringLiteral("Kielce")); // typed, not saved
    // editNotes returns only after the notes window closes, so the steps are queued on a zero
    // timer that fires inside that window's event loop and finds the window as a child of the
    // card.
    QTimer::singleShot(0, [&card] {
        auto *notes = card.card->findChild<PatientNotesWindow *>();
        QVERIFY(notes);
        QCOMPARE(notes->windowTitle(), QStringLiteral("Uwagi: NOWAK, JAN"));
        notes->editor()->setPlainText(QStringLiteral("Boi się borowania – ząb 36."));
        // The flag is set by hand as typing would set it, so accept sees an edited text.
        notes->editor()->document()->setModified(true);
        notes->accept();
    });
    card.card->editNotes();
    // UWAGI is read as bytes and compared with the UTF-8 encoding, so the check covers how ę, ą
    // and the dash are stored.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select UWAGI from PACJENCI where ID = 4")).toByteArray(),
             QStringLiteral("Boi się borowania – ząb 36.").toUtf8());
    // Only UWAGI is written: the city typed in the card but not saved does not reach the row.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select MIASTO from PACJENCI where ID = 4")).toString(), QStringLiteral("Radom"));
    QCOMPARE(card.field(QStringLiteral("Miasto"))->text(), QStringLiteral("Kielce")); // still typed in the card
}

void TstPatientCardWindow::referrerIsChosenAndKept()
{
    Card card;
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, EXTID) "
                                            "values (5, 'NOWAK', 'JAN', '1970-01-01', 'F', 5)"));
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                            "values (6, 'ŁUCKA', 'EWA', '1975-02-02', 'F')"));
    QVERIFY(card.card->openPatient(5));
    QVERIFY(!card.card->personalData()->referralBox()->isChecked()); // his own referrer: none

    // Choosing: the chooser opens on the register; typing moves to the first match.
    QTimer::singleShot(0, [&card] {
        auto *chooser = card.card->findChild<ReferrerChooserWindow *>();
        QVERIFY(chooser);
        // Lowercase łu matches ŁUCKA, so patient 6 becomes selected.
        chooser->searchText()->insert(QStringLiteral("łu"));
        QCOMPARE(chooser->selectedId(), 6);
        chooser->chooseSelected();
    });
    card.card->personalData()->referralBox()->click();
    QVERIFY(card.card->personalData()->referralBox()->isChecked());
    // The tooltip names the chosen referrer by surname and first name.
    QCOMPARE(card.card->personalData()->referralBox()->toolTip(), QStringLiteral("Pacjent z polecenia: ŁUCKA EWA"));
    QVERIFY(card.card->isModified());
    QVERIFY(card.card->save());
    // The save stores the chosen patient's ID in EXTID.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select EXTID from PACJENCI where ID = 5")).toInt(), 6);

    // Cancelling the chooser unticks the box and keeps the stored referrer.
    card.card->personalData()->setReferralChecked(false);
    // The queued reject cancels this second chooser as soon as it runs.
    QTimer::singleShot(0, [&card] { card.card->findChild<ReferrerChooserWindow *>()->reject(); });
    card.card->personalData()->referralBox()->click();
    QVERIFY(!card.card->personalData()->referralBox()->isChecked());
    // After the cancel, referral still holds 6, the referrer saved before.
    QCOMPARE(card.card->personalData()->referral(), 6);
}

void TstPatientCardWindow::dateIsPickedInTheCalendar()
{
    Card card;
    QVERIFY(card.card->openPatient(0));
    card.type(QStringLiteral("Urodzony"), QStringLiteral("15.06.1990"));
    // Finds the calendar button among the box's tool buttons by its accessible name; if several
    // match, the last one wins.
    QToolButton *calendar = nullptr;
    for (QToolButton *button : card.card->personalData()->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Wybierz datę"))
            calendar = button;
    QVERIFY(calendar);
    // The date dialog is found by its title among the visible top-level windows, not as a child of
    // the card.
    QTimer::singleShot(0, [] {
        QDialog *dialog = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->windowTitle() == QStringLiteral("Wybierz datę") && window->isVisible())
                dialog = qobject_cast<QDialog *>(window);
        QVERIFY(dialog);
        // Clicks one step back by year and one step forward by month.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("poprzedni rok") || button->text() == QStringLiteral("następny miesiąc"))
                button->click();
        dialog->accept();
    });
    calendar->click();
    // Worked example: 15.06.1990 moved back a year is 15.06.1989, then forward a month is
    // 15.07.1989, which accept writes back into the field.
    QCOMPARE(card.field(QStringLiteral("Urodzony"))->text(), QStringLiteral("15.07.1989"));
}

void TstPatientCardWindow::storedPhotographIsShown_data()
{
    // Each row gives the stored ZDJECIE value and whether a picture is expected to load from
    // P8.dat in the images folder.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("name in the images folder") << "P8.dat" << true;
    // The Windows path and the climbing path differ from the file in folder and letter case, yet
    // both are expected to find it; the .. value and the empty value name no file.
    QTest::newRow("an old Windows path") << "C:\\VORTAN\\IMG\\p8.DAT" << true;
    QTest::newRow("a climbing path is read from the images folder") << "..\\..\\P8.dat" << true;
    QTest::newRow("only a parent folder") << ".." << false;
    QTest::newRow("none") << "" << false;
}

void TstPatientCardWindow::storedPhotographIsShown()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    Card card;
    QImage face(40, 50, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    QString error;
    // The picture is always written to the images folder as P8.dat; only the stored reference
    // changes from row to row.
    QVERIFY2(imaging::PictureFile::write(card.td.imagesFolder() + QStringLiteral("P8.dat"), face, &error), qPrintable(error));
    QSqlQuery insert(card.td.database());
    insert.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, ZDJECIE) "
                                  "values (8, 'NOWAK', 'JAN', '1970-01-01', 'F', ?)"));
    // The value is bound rather than pasted into the SQL, so backslashes and quotes in the paths
    // reach the column unchanged.
    insert.addBindValue(stored);
    QVERIFY(insert.exec());
    QVERIFY(card.card->openPatient(8));
    // The photo must be null exactly in the rows expected to show nothing.
    QCOMPARE(!card.card->personalData()->photo().isNull(), shown);
    if (shown)
        QCOMPARE(card.card->personalData()->photo().pixelColor(5, 5), QColor(Qt::darkCyan));
    // Loading the photograph does not count as a change to the card.
    QVERIFY(!card.card->isModified());
}

void TstPatientCardWindow::oneBoxAloneIsSaved_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    // Each row names a check box by its text, the PACJENCI column it writes and the value stored
    // once it is ticked on a patient stored without it.
    QTest::newRow("not reminded") << "Wykreślony z przypominania" << "STATUS" << "X";
    QTest::newRow("insured") << "Ubezpieczony" << "UBEZPIECZONY" << "T";
    QTest::newRow("statement") << "Oświadczenie" << "TMP" << "O";
}

void TstPatientCardWindow::oneBoxAloneIsSaved()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    Card card;
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                            "values (4, 'NOWAK', 'JAN', '1970-01-01', 'F')"));
    QVERIFY(card.card->openPatient(4));
    QCheckBox *flag = nullptr;
    for (QCheckBox *candidate : card.card->personalData()->findChildren<QCheckBox *>())
        if (candidate->text() == box)
            flag = candidate;
    QVERIFY(flag);
    flag->toggle(); // as assistive technology ticks it: no click
    QVERIFY(card.card->isModified());
    QVERIFY(card.card->close()); // "Czy zapisać zmiany ?" answered Yes
    QCOMPARE(card.messages.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    // The column name from the row is placed into the query with arg.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select %1 from PACJENCI where ID = 4").arg(column)).toString(), stored);
}

void TstPatientCardWindow::refusedNotesStayInTheWindow()
{
    Card card;
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                            "values (4, 'NOWAK', 'JAN', '1970-01-01', 'F')"));
    QVERIFY(card.card->openPatient(4));
    card.card->show();
    // The notes box taking the focus is no request to edit them.
    card.card->personalData()->findChild<QPlainTextEdit *>()->setFocus();
    QVERIFY(!card.card->findChild<PatientNotesWindow *>());

    // The notes window refuses this text when it is accepted.
    const QString refused = QStringLiteral("Ból ☺");
    bool keptOpen = false;
    // Capturing by reference lets the steps set keptOpen for the check after editNotes returns.
    QTimer::singleShot(0, [&] {
        auto *notes = card.card->findChild<PatientNotesWindow *>();
        QVERIFY(notes);
        notes->editor()->setPlainText(refused);
        notes->editor()->document()->setModified(true);
        notes->accept();
        // After the refusal, the window must still be shown with the refused text in its editor.
        keptOpen = notes->isVisible() && notes->editor()->toPlainText() == refused;
        // A second text that the window accepts then closes it and is written.
        notes->editor()->setPlainText(QStringLiteral("Ból zęba"));
        notes->editor()->document()->setModified(true);
        notes->accept();
    });
    card.card->editNotes();
    QVERIFY(keptOpen);
    QCOMPARE(card.messages.shown.size(), 1); // the refusal, then nothing
    QCOMPARE(QString::fromUtf8(scalar(card.td.database(), QStringLiteral("select UWAGI from PACJENCI where ID = 4")).toByteArray()),
             QStringLiteral("Ból zęba"));
}

void TstPatientCardWindow::photographGoesWithTheSave()
{
    Card card;
    QImage face(40, 50, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    const QString file = card.td.imagesFolder() + QStringLiteral("P8.dat");
    QVERIFY(imaging::PictureFile::write(file, face));
    exec(card.td.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, ZDJECIE) "
                                            "values (8, 'NOWAK', 'JAN', '1970-01-01', 'F', 'P8.dat')"));
    // The viewer's question is answered Yes, the card's as the test says.
    Messages::Answer cardAnswer = Messages::Answer::No;
    // The responder takes over answering: asked counts the questions, the first one (the viewer's)
    // gets Yes and each later one gets cardAnswer. In the first part, question 1 gets Yes and
    // question 2 gets No.
    int asked = 0;
    Messages::setResponder([&](Messages::Kind, const QString &, Messages::Buttons) {
        return ++asked == 1 ? Messages::Answer::Yes : cardAnswer;
    });
    // Queues the viewer steps, then opens the viewer; editPhotograph returns once reject has
    // closed it.
    const auto clearInViewer = [&card] {
        QTimer::singleShot(0, [&card] {
            auto *viewer = card.card->findChild<imaging::PictureWindow *>();
            QVERIFY(viewer);
            viewer->clearPicture();
            viewer->reject();
        });
        card.card->editPhotograph();
    };

    QVERIFY(card.card->openPatient(8));
    clearInViewer();
    // The card holds the clearing as a change: its photo is empty at once, but the file is
    // untouched until a save.
    QVERIFY(card.card->isModified());
    QVERIFY(card.card->personalData()->photo().isNull());
    QVERIFY(QFile::exists(file)); // nothing written yet
    QVERIFY(card.card->close()); // "Nie": the card as it was
    QVERIFY(QFile::exists(file));
    // After No, ZDJECIE keeps P8.dat.
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select ZDJECIE from PACJENCI where ID = 8")).toString(), QStringLiteral("P8.dat"));

    // Cleared and saved: the file goes aside, the stored name with it.
    asked = 0;
    cardAnswer = Messages::Answer::Yes;
    QVERIFY(card.card->openPatient(8));
    clearInViewer();
    QVERIFY(card.card->close());
    QVERIFY(!QFile::exists(file));
    // Instead of being deleted, the file is renamed with .usuniety- and today's date in yyyy-MM-dd
    // appended.
    QVERIFY(QFile::exists(file + QStringLiteral(".usuniety-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(scalar(card.td.database(), QStringLiteral("select ZDJECIE from PACJENCI where ID = 8")).toString(), QString());

    // The status line of that save is not the next card's.
    QVERIFY(!card.card->findChild<QLabel *>(QStringLiteral("Progress"))->text().isEmpty());
    QVERIFY(card.card->openPatient(8));
    QVERIFY(card.card->findChild<QLabel *>(QStringLiteral("Progress"))->text().isEmpty());
}

QTEST_MAIN(TstPatientCardWindow)
#include "tst_patientcardwindow.moc"
