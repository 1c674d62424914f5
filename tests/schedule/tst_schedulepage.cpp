/*
 * Checks the weekly appointment grid of SchedulePage, with its patient picker, week picker,
 * occupancy colours and the StartPage day list, against a database opened through DataStore.
 * Practice installs a default SettingsSnapshot, opens one Book, inserts the fixture, sets the
 * current doctor and picks the week of Monday 14.12.2026; a test that needs a second workstation
 * opens another Book on the same database. Book turns 1-based cell coordinates (column = weekday,
 * row = slot) into model indexes and viewport points, so gestures land on the intended slots.
 * Edits stay in the page's week until save() or a week change writes them, and TERMINY is then
 * read back with rowsOf or scalar.
 */
#include "fakestoreui.h"
#include "messagelog.h"
#include "sqltest.h"
#include "testfolder.h"

#include "config/settingssnapshot.h"
#include "schedule/colortable.h"
#include "schedule/currentdoctor.h"
#include "schedule/windows/patientpicker.h"
#include "schedule/windows/schedulepage.h"
#include "schedule/windows/startpage.h"
#include "schedule/windows/weekpickerwindow.h"
#include "schedule/windows/weekgridmodel.h"
#include "schedule/windows/weekgridview.h"
#include "schedule/windows/windowscolor.h"
#include "store/datastore.h"

#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QFile>
#include <QAbstractItemView>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;

namespace {

// The week every Practice opens on; it is ISO week 51, which the week button shows.
const QDate Monday(2026, 12, 14);
// The exact texts of the overwrite questions. Putting one in answerNo makes MessageLog answer it
// "No", and takeLast returns it.
const QString OverBooking = QStringLiteral("Ten termin jest już zajęty.\nCzy mam go nadpisać ?");
const QString OverNote = QStringLiteral("W tym terminie jest już notatka.\nCzy mam ją nadpisać ?");

// Doctor 1's week of 14.12.2026: NOWAK on Monday 08:00, ŻAK on Monday 08:30 with a note, a break
// on Tuesday 12:00.
void insertFixture(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (1, 1, 'dr Anna Lis', 1)"));
    exec(db, QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (2, 2, 'dr Jan Wilk', 2)"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (7, 'NOWAK', 'JAN', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (8, 'ŻAK', 'ŁUCJA', 'F')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (1, 7, 1, '2026-12-14', '08:00', '')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (2, 8, 1, '2026-12-14', '08:30', 'kontrola')"));
    // Patient 0 marks a note row with no patient, and its OPIS 'Przerwa' becomes the cell text.
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (3, 0, 1, '2026-12-15', '12:00', 'Przerwa')"));
}

// Lists every TERMINY row as "doctor patient dd.MM HH:mm description", ordered by date, hour and
// doctor. An empty description leaves a trailing space, e.g. "1 8 16.12 09:00 ".
QStringList rowsOf(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select LEKARZ, PACJENT, DATA, GODZINA, OPIS from TERMINY order by DATA, GODZINA, LEKARZ"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(query.value(0).toInt())
                    .arg(query.value(1).toInt())
                    .arg(query.value(2).toDate().toString(QStringLiteral("dd.MM")),
                         query.value(3).toTime().toString(QStringLiteral("HH:mm")), query.value(4).toString());
    return rows;
}

// One workstation's appointment book on the shared practice database.
struct Book
{
    // Members are built in declaration order, so ui exists before td takes its address. The page
    // is destroyed first and never outlives the store it reads.
    FakeStoreUi ui;
    store::DataStore td{&ui};
    std::unique_ptr<SchedulePage> page;

    // Returns false when the store does not open or the window is never exposed; the size is large
    // enough to show the whole day at once.
    bool open()
    {
        if (td.Open() != store::DataStore::OpenResult::Opened)
            return false;
        page = std::make_unique<SchedulePage>(&td);
        page->resize(1100, 1400);
        page->show();
        return QTest::qWaitForWindowExposed(page.get());
    }

    // at(3, 3) maps to model index (2, 2), Wednesday 09:00. Scrolling first puts the cell in view,
    // so visualRect gives a point inside the viewport even after the page is made smaller.
    QPoint at(int column, int row) const
    {
        const QModelIndex index = page->gridModel()->index(row - 1, column - 1);
        page->grid()->scrollTo(index);
        return page->grid()->visualRect(index).center();
    }
    void click(int column, int row) { QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, at(column, row)); }
    void doubleClick(int column, int row)
    {
        click(column, row); // a double click comes after a press, as from a mouse
        QTest::mouseDClick(page->grid()->viewport(), Qt::LeftButton, {}, at(column, row));
    }
    // Press and release only, with no move events in between; the grid's Move mode is expected to
    // act on these two events alone.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(page->grid()->viewport(), Qt::LeftButton, {}, at(from.x(), from.y()));
        QTest::mouseRelease(page->grid()->viewport(), Qt::LeftButton, {}, at(to.x(), to.y()));
    }
    // Reads the model's display text, not what is painted, with the same 1-based coordinates as
    // at().
    QString cell(int column, int row) const
    {
        return page->gridModel()->index(row - 1, column - 1).data().toString();
    }
};

struct Practice
{
    TestDatabase folder;
    MessageLog messages;
    Book a;

    // The fixture goes in after the page exists, so pickWeek is what reads it. The week loads for
    // the doctor set just before.
    bool open(int doctor = 1)
    {
        config::SettingsSnapshot snapshot;
        config::SettingsSnapshot::setCurrent(snapshot); // 08:00-22:00 in 30 minutes
        if (!a.open())
            return false;
        insertFixture(a.td.database());
        CurrentDoctor::instance().set(doctor, 1);
        return a.page->pickWeek(Monday);
    }
};

} // namespace

class TstSchedulePage : public QObject
{
    Q_OBJECT
private slots:
    void gridShowsTheDoctorsWeek();
    void bookingNotesMovesAndDeletionsAreSavedAsRows();
    void overwritingAsksFirst();
    void refusedWithoutDoctorOrPatient();
    void pickerFindsAPatientFarDownTheList();
    void typingInThePickerChoosesBySurname();
    void staleWeekDoesNotBringBackADeletedBooking();
    void weekChangeSavesFirstAndResizeKeepsTheChanges();
    void failedSaveKeepsTheWeek();
    void refreshWaitsWhileAQuestionIsOpen();
    void cellMenuAndNoteCommands();
    void doubleClickOpensOnlyARealPatient();
    void occupancyPaintsTheDoctorsColours();
    void occupancyOnANewInstallationTellsDoctorsApart();
    void todaysColumnIsTinted();
    void weekPickerShowsTheChosenWeek();
    void dayListOfTheCurrentDoctor();
};

void TstSchedulePage::gridShowsTheDoctorsWeek()
{
    Practice practice;
    QVERIFY(practice.open());
    SchedulePage &page = *practice.a.page;
    // 28 rows because 08:00 to 22:00 in 30-minute steps gives 28 slots; the last one, row index
    // 27, starts at 21:30.
    QCOMPARE(page.gridModel()->rowCount(), 28);
    QCOMPARE(page.gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Poniedziałek, 14.12.2026"));
    QCOMPARE(page.gridModel()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Niedziela, 20.12.2026"));
    QCOMPARE(page.gridModel()->headerData(27, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("21:30"));
    QCOMPARE(page.grid()->weekButton()->text(), QStringLiteral("51"));
    QCOMPARE(page.grid()->weekButton()->toolTip(), QStringLiteral("Numer tygodnia - Kliknij aby zmienić"));
    // A booking shows "SURNAME I.", while the tooltip carries the hour, the full name and, after
    // CR LF, the OPIS note.
    QCOMPARE(practice.a.cell(1, 1), QStringLiteral("NOWAK J."));
    QCOMPARE(practice.a.cell(1, 2), QStringLiteral("ŻAK Ł."));
    QCOMPARE(page.gridModel()->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("08:30 - ŻAK ŁUCJA\r\nkontrola"));
    QCOMPARE(practice.a.cell(2, 9), QStringLiteral("Przerwa"));
    // Note rows are drawn in blue (0, 0, 255), and an empty slot's tooltip is only its hour (index
    // 2, 2 is Wednesday 09:00).
    QCOMPARE(page.gridModel()->index(8, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(page.gridModel()->index(2, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("09:00"));
    // Saving is disabled while the week holds no changes.
    QVERIFY(!page.saveAction()->isEnabled());
    // Another doctor's week is empty.
    CurrentDoctor::instance().set(2, 2);
    QVERIFY(page.loadWeek());
    QVERIFY(practice.a.cell(1, 1).isEmpty());
}

void TstSchedulePage::bookingNotesMovesAndDeletionsAreSavedAsRows()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    QSignalSpy refreshes(a.page.get(), &SchedulePage::refreshRequested);
    // Selects Żak in the picker by id, so Book mode books him.
    a.page->setPatientToBook(8);
    QCOMPARE(a.page->patientPicker()->currentText(), QStringLiteral("ŻAK ŁUCJA"));

    a.page->modeAction(SchedulePage::Book)->trigger();
    a.click(3, 3); // Wednesday 09:00
    QCOMPARE(a.cell(3, 3), QStringLiteral("ŻAK Ł."));
    QVERIFY(a.page->saveAction()->isEnabled());

    // With text in the multi-note field each click writes it without asking. With the field empty
    // each click prompts, and a prompt with no queued input counts as cancelled.
    a.page->modeAction(SchedulePage::Notes)->trigger();
    QVERIFY(a.page->multiNoteField()->isEnabled());
    a.page->multiNoteField()->setText(QStringLiteral("Szkolenie"));
    for (int row = 4; row <= 8; ++row)
        a.click(3, row); // five notes, not a question asked
    a.page->multiNoteField()->clear();
    practice.messages.inputs << QStringLiteral("Zebranie");
    a.click(4, 1);
    QCOMPARE(practice.messages.asked, QStringList{QStringLiteral("Dodaj notatkę")});
    QCOMPARE(a.cell(4, 1), QStringLiteral("Zebranie"));
    a.click(4, 2); // cancelled: nothing
    QVERIFY(a.cell(4, 2).isEmpty());

    a.page->modeAction(SchedulePage::Move)->trigger();
    // A press on Nowak's Monday 08:00 and a release on Friday 08:30 move the booking, emptying the
    // source slot.
    a.drag({1, 1}, {5, 2}); // NOWAK: Monday 08:00 to Friday 08:30
    QCOMPARE(a.cell(5, 2), QStringLiteral("NOWAK J."));
    QVERIFY(a.cell(1, 1).isEmpty());

    a.page->modeAction(SchedulePage::Delete)->trigger();
    a.click(2, 9); // the break goes
    QVERIFY(practice.messages.shown.isEmpty());

    // Saving writes the whole week: Żak's Monday row stays, the Wednesday 09:00 booking is added
    // with empty OPIS, rows 4 to 8 become five notes from 09:30 to 11:30, Thursday 08:00 gets the
    // prompted note, and Nowak appears on Friday 08:30. His Monday row and the break are gone.
    a.page->save();
    QVERIFY(!a.page->saveAction()->isEnabled());
    QVERIFY(!a.page->week().isModified());
    QStringList expected{QStringLiteral("1 8 14.12 08:30 kontrola"), QStringLiteral("1 8 16.12 09:00 ")};
    for (const char *time : {"09:30", "10:00", "10:30", "11:00", "11:30"})
        expected << QStringLiteral("1 0 16.12 %1 Szkolenie").arg(QLatin1String(time));
    expected << QStringLiteral("1 0 17.12 08:00 Zebranie") << QStringLiteral("1 7 18.12 08:30 ");
    QCOMPARE(rowsOf(a.td.database()), expected);
    // One refreshRequested per save, naming the TERMINY table, so other views can reload.
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first().first().toString(), QStringLiteral("TERMINY"));
    // What was saved is shown as read back.
    QCOMPARE(a.cell(5, 2), QStringLiteral("NOWAK J."));
}

void TstSchedulePage::overwritingAsksFirst()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    a.page->setPatientToBook(8);
    a.page->modeAction(SchedulePage::Book)->trigger();
    // Booking a patient onto his own slot asks nothing.
    a.click(1, 2); // ŻAK's own slot: no question
    QVERIFY(practice.messages.shown.isEmpty());

    practice.messages.answerNo << OverBooking << OverNote;
    // Answered "No", the question leaves the slot as it was, and the same holds for a note.
    a.click(1, 1); // NOWAK's slot
    QCOMPARE(practice.messages.takeLast(), OverBooking);
    QCOMPARE(a.cell(1, 1), QStringLiteral("NOWAK J."));
    a.click(2, 9); // a note
    QCOMPARE(practice.messages.takeLast(), OverNote);
    QCOMPARE(a.cell(2, 9), QStringLiteral("Przerwa"));

    practice.messages.answerNo.clear();
    // With no "No" queued, the same question is answered otherwise and Żak replaces Nowak.
    a.click(1, 1);
    QCOMPARE(practice.messages.takeLast(), OverBooking);
    QCOMPARE(a.cell(1, 1), QStringLiteral("ŻAK Ł."));

    // A drop on a taken slot answered "Nie" keeps the booking picked up for the next release.
    a.page->modeAction(SchedulePage::Move)->trigger();
    practice.messages.answerNo << OverBooking;
    // Żak, from 08:30, is dropped on his own booking at 08:00; the refused overwrite keeps the
    // move pending, and the next release, on Saturday 12:30, places him and empties 08:30.
    a.drag({1, 2}, {1, 1});
    QCOMPARE(practice.messages.takeLast(), OverBooking);
    QVERIFY(a.page->week().hasPendingMove());
    QTest::mouseRelease(a.page->grid()->viewport(), Qt::LeftButton, {}, a.at(6, 10));
    QCOMPARE(a.cell(6, 10), QStringLiteral("ŻAK Ł."));
    QVERIFY(a.cell(1, 2).isEmpty());
    // A gesture starting on an empty cell moves nothing.
    a.drag({7, 5}, {6, 10});
    QCOMPARE(a.cell(6, 10), QStringLiteral("ŻAK Ł."));
    QVERIFY(practice.messages.shown.isEmpty());
}

void TstSchedulePage::refusedWithoutDoctorOrPatient()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    a.page->modeAction(SchedulePage::Book)->trigger();
    a.click(3, 3); // no patient chosen
    // Booking needs a chosen patient, and both booking and notes need a doctor; after clearing the
    // doctor, the week is reloaded so the page sees the change.
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Najpierw należy wybrać Pacjenta do zapisania."));
    CurrentDoctor::instance().clear();
    QVERIFY(a.page->loadWeek());
    a.page->setPatientToBook(7);
    a.click(3, 3);
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Najpierw należy uzupełnić dane Lekarza."));
    a.page->modeAction(SchedulePage::Notes)->trigger();
    a.page->multiNoteField()->setText(QStringLiteral("x"));
    a.click(3, 4);
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Najpierw należy uzupełnić dane Lekarza."));
    // None of the refused clicks marked the week modified.
    QVERIFY(!a.page->week().isModified());
}

void TstSchedulePage::pickerFindsAPatientFarDownTheList()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    QSqlQuery insert(a.td.database());
    insert.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, 'ADAM', 'F')"));
    // Six hundred PAWLAK surnames sort between NOWAK and ŻAK, so Żak lands at index 601 (NOWAK at
    // 0, PAWLAK at 1-600).
    for (int id = 100; id < 700; ++id) {
        insert.addBindValue(id);
        insert.addBindValue(QStringLiteral("PAWLAK%1").arg(id)); // after NOWAK, before ŻAK
        QVERIFY(insert.exec());
    }
    // The picker sees the new rows only after the Pacjenci2Q dataset is refreshed.
    a.td.dataset(QStringLiteral("Pacjenci2Q"))->refresh();
    a.page->setPatientToBook(8); // ŻAK sorts last
    QCOMPARE(a.page->patientToBook(), 8);
    QCOMPARE(a.page->patientPicker()->currentText(), QStringLiteral("ŻAK ŁUCJA"));
    QVERIFY(a.page->patientPicker()->currentIndex() > 600);
    // canFetchMore false shows the model holds every row, so a far index is set directly.
    QVERIFY(!a.page->patientPicker()->model()->canFetchMore(QModelIndex())); // the list is read whole
    a.page->modeAction(SchedulePage::Book)->trigger();
    a.click(3, 3);
    QCOMPARE(a.cell(3, 3), QStringLiteral("ŻAK Ł."));
    a.page->setPatientToBook(7);
    QCOMPARE(a.page->patientPicker()->currentText(), QStringLiteral("NOWAK JAN"));
    // An unknown id resets the chosen patient to 0 and the picker to no selection (-1).
    a.page->setPatientToBook(99999); // no such patient
    QCOMPARE(a.page->patientToBook(), 0);
    QCOMPARE(a.page->patientPicker()->currentIndex(), -1);

    // Found or added in the quick-add window: the picker shows him (read with the list when he
    // is new) and the choice goes on to the register.
    QSignalSpy chosen(a.page.get(), &SchedulePage::patientChosen);
    // No dataset refresh follows this insert; choosePatient reads the new patient itself and emits
    // patientChosen once with his id.
    QVERIFY(insert.exec(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (900, 'ŻYŁA', 'EWA', 'F')")));
    a.page->choosePatient(900);
    QCOMPARE(a.page->patientToBook(), 900);
    QCOMPARE(a.page->patientPicker()->currentText(), QStringLiteral("ŻYŁA EWA"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 900);

    // A right click asks for the quick-add window, starting at the patient shown.
    QSignalSpy quickAdd(a.page.get(), &SchedulePage::quickAddRequested);
    // A right click emits quickAddRequested with the patient currently shown, 900.
    QTest::mouseClick(a.page->patientPicker(), Qt::RightButton);
    QCOMPARE(quickAdd.size(), 1);
    QCOMPARE(quickAdd.first().first().toInt(), 900);
}

void TstSchedulePage::typingInThePickerChoosesBySurname()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    QSqlQuery insert(a.td.database());
    insert.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, 'ADAM', 'F')"));
    for (int id = 100; id < 400; ++id) {
        insert.addBindValue(id);
        insert.addBindValue(QStringLiteral("PAWLAK%1").arg(id));
        QVERIFY(insert.exec());
    }
    a.td.dataset(QStringLiteral("Pacjenci2Q"))->refresh();
    PatientPicker *picker = a.page->patientPicker();
    // Typed letters gather in typedText until the TypingPause timer fires. Starting it with 0 ms
    // ends the typing at once, so the next letters begin a new search.
    QTimer *pause = picker->findChild<QTimer *>(QStringLiteral("TypingPause"));
    QVERIFY(pause);
    const auto pauseTyping = [pause, picker] {
        pause->start(0);
        QTRY_VERIFY(picker->typedText().isEmpty());
    };
    QSignalSpy chosen(a.page.get(), &SchedulePage::patientChosen);
    picker->setFocus();

    // "pawlak25" matches the first surname with that prefix, PAWLAK250. Backspace leaves
    // "pawlak2", giving PAWLAK200. "pawlak2x" matches nothing, so 200 stays chosen.
    QTest::keyClicks(picker, QStringLiteral("pawlak25"));
    QCOMPARE(picker->currentText(), QStringLiteral("PAWLAK250 ADAM"));
    QCOMPARE(a.page->patientToBook(), 250);
    QCOMPARE(chosen.last().first().toInt(), 250); // the register follows, as with a pick from the list
    QTest::keyClick(picker, Qt::Key_Backspace); // "pawlak2"
    QCOMPARE(a.page->patientToBook(), 200);
    QTest::keyClicks(picker, QStringLiteral("x")); // no such surname: the patient stays
    QCOMPARE(a.page->patientToBook(), 200);

    pauseTyping();
    // Each letter is sent as a key event carrying only its text, with Key_unknown as the key, so
    // matching goes by the text; lowercase "ża" finds ŻAK.
    for (const QChar letter : QStringLiteral("ża")) { // Polish letters, any case
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(picker, &press);
    }
    QCOMPARE(a.page->patientToBook(), 8);

    // With the list open the line is only marked; Enter takes it.
    pauseTyping();
    // With the popup open, typing only moves the view's current row, and the chosen patient stays
    // 8 until Return commits NOWAK.
    picker->showPopup();
    QTRY_VERIFY(picker->view()->isVisible());
    QTest::keyClicks(picker->view(), QStringLiteral("now"));
    QCOMPARE(picker->view()->currentIndex().data().toString(), QStringLiteral("NOWAK JAN"));
    QCOMPARE(a.page->patientToBook(), 8);
    QTest::keyClick(picker->view(), Qt::Key_Return);
    QTRY_COMPARE(a.page->patientToBook(), 7);
}

void TstSchedulePage::staleWeekDoesNotBringBackADeletedBooking()
{
    Practice practice;
    QVERIFY(practice.open());
    // A second Book on the same database acts as the other workstation.
    Book b;
    QVERIFY(b.open());
    QVERIFY(b.page->pickWeek(Monday));
    // B deletes NOWAK's booking and saves; A, with the week loaded before, books elsewhere.
    b.page->modeAction(SchedulePage::Delete)->trigger();
    b.click(1, 1);
    QVERIFY(b.page->save());
    practice.a.page->setPatientToBook(8);
    practice.a.page->modeAction(SchedulePage::Book)->trigger();
    practice.a.click(4, 4);
    // A's save writes only its own Thursday 09:30 booking. Its stale copy of Nowak's Monday row
    // does not bring that row back, and A then shows the deletion.
    QVERIFY(practice.a.page->save());
    QCOMPARE(rowsOf(practice.a.td.database()),
             (QStringList{QStringLiteral("1 8 14.12 08:30 kontrola"), QStringLiteral("1 0 15.12 12:00 Przerwa"),
                          QStringLiteral("1 8 17.12 09:30 ")}));
    QVERIFY(practice.a.cell(1, 1).isEmpty()); // A now shows B's deletion too

    // A refresh of the appointments (from another workstation's save) shows them at once...
    exec(practice.a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (30, 7, 1, '2026-12-18', '08:00')"));
    practice.a.td.dataset(QStringLiteral("Terminy"))->refresh();
    QCOMPARE(practice.a.cell(5, 1), QStringLiteral("NOWAK J."));
    // ...but never throws away the receptionist's unsaved changes.
    practice.a.click(6, 1);
    exec(practice.a.td.database(), QStringLiteral("delete from TERMINY where ID = 30"));
    practice.a.td.dataset(QStringLiteral("Terminy"))->refresh();
    QCOMPARE(practice.a.cell(6, 1), QStringLiteral("ŻAK Ł."));
    QCOMPARE(practice.a.cell(5, 1), QStringLiteral("NOWAK J."));
}

void TstSchedulePage::weekChangeSavesFirstAndResizeKeepsTheChanges()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    a.page->setPatientToBook(7);
    a.page->modeAction(SchedulePage::Book)->trigger();
    a.click(6, 1);
    // Resizing and laying out the grid again keep the unsaved booking and the modified flag.
    a.page->resize(900, 700);
    a.page->layoutGrid();
    QVERIFY(a.page->week().isModified());
    QCOMPARE(a.cell(6, 1), QStringLiteral("NOWAK J."));

    // Changing the week saves first, so the Saturday 19.12 booking is in the database. The new
    // week starts Monday 04.01.2027, which is ISO week 1.
    QVERIFY(a.page->pickWeek(QDate(2027, 1, 6)));
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select PACJENT from TERMINY where DATA = '2026-12-19'")).toInt(), 7);
    QCOMPARE(a.page->gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Poniedziałek, 04.01.2027"));
    QCOMPARE(a.page->grid()->weekButton()->text(), QStringLiteral("1"));

    // A doctor change reads the new doctor's week after saving the old one's bookings.
    a.click(1, 1);
    CurrentDoctor::instance().set(2, 2);
    QVERIFY(a.page->loadWeek());
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select LEKARZ from TERMINY where DATA = '2027-01-04'")).toInt(), 1);
    QVERIFY(a.cell(1, 1).isEmpty());
}

void TstSchedulePage::failedSaveKeepsTheWeek()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    a.page->setPatientToBook(7);
    a.page->modeAction(SchedulePage::Book)->trigger();
    // Nowak over Żak's 08:30, then Thursday 17.12 09:30.
    a.click(1, 2); // over ŻAK...
    a.click(4, 4); // ...and elsewhere
    // ...whom another workstation has just given a note.
    exec(a.td.database(), QStringLiteral("update TERMINY set OPIS = 'inna', STAMP = '2026-12-12 12:00:00' where ID = 2"));
    QVERIFY(!a.page->pickWeek(QDate(2027, 1, 6)));
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Dane zostały zmienione na innym stanowisku.\n"
                                                          "Zmiany nie zostały zapisane - odśwież dane i spróbuj ponownie."));
    // Nothing written; the week stays, the slot changed elsewhere shows the other version and the
    // other booking waits to be saved.
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select PACJENT from TERMINY where ID = 2")).toInt(), 8);
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select count(*) from TERMINY where DATA = '2026-12-17'")).toInt(), 0);
    QCOMPARE(a.page->week().week().monday(), Monday);
    QCOMPARE(a.cell(1, 2), QStringLiteral("ŻAK Ł."));
    QCOMPARE(a.page->gridModel()->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("08:30 - ŻAK ŁUCJA\r\ninna"));
    QCOMPARE(a.cell(4, 4), QStringLiteral("NOWAK J."));
    QVERIFY(a.page->saveAction()->isEnabled());
    // Saved again, the rest goes through.
    QVERIFY(a.page->save());
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select PACJENT from TERMINY where DATA = '2026-12-17'")).toInt(), 7);
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select OPIS from TERMINY where ID = 2")).toString(), QStringLiteral("inna"));
}

void TstSchedulePage::refreshWaitsWhileAQuestionIsOpen()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    a.page->modeAction(SchedulePage::Notes)->trigger();
    // While the note is being typed another workstation books the slot and says so.
    Messages::setInputResponder([&a](const QString &, const QString &, const QString &) -> std::optional<QString> {
        exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, STAMP) "
                                             "values (40, 8, 1, '2026-12-16', '10:00', '2026-12-12 12:00:00')"));
        a.td.dataset(QStringLiteral("Terminy"))->refresh();
        return QStringLiteral("Zebranie");
    });
    a.click(3, 5);
    QCOMPARE(a.cell(3, 5), QStringLiteral("Zebranie")); // written into the slot as it was seen
    // The note went into the slot as it was seen before the refresh, so saving is refused.
    // Afterwards the grid shows the other workstation's booking.
    QVERIFY(!a.page->save());
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Dane zostały zmienione na innym stanowisku.\n"
                                                          "Zmiany nie zostały zapisane - odśwież dane i spróbuj ponownie."));
    QCOMPARE(a.cell(3, 5), QStringLiteral("ŻAK Ł.")); // the other booking is kept and shown
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select PACJENT from TERMINY where ID = 40")).toInt(), 8);
}

void TstSchedulePage::cellMenuAndNoteCommands()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    const auto states = [&a](int column, int row) {
        // cellMenu also makes that cell the target of editNote and deleteNote, as used below. The
        // lambda collects the first action if enabled, and the note submenu's entries only when
        // the submenu itself is enabled.
        QMenu *menu = a.page->cellMenu({column, row});
        QStringList enabled;
        const QList<QAction *> items = menu->actions();
        if (items.at(0)->isEnabled())
            enabled << items.at(0)->text();
        for (QAction *note : items.at(1)->menu()->actions())
            if (items.at(1)->isEnabled() && note->isEnabled())
                enabled << note->text();
        return enabled;
    };
    // A booking without a note offers adding one, a booking with a note offers changing or
    // deleting it, and a note row or an empty slot offers nothing.
    QCOMPARE(states(1, 1), (QStringList{"Pokaż Kartę Pacjenta", "Dodaj"}));
    QCOMPARE(states(1, 2), (QStringList{"Pokaż Kartę Pacjenta", "Popraw", "Usuń"}));
    QCOMPARE(states(2, 9), QStringList()); // a note alone
    QCOMPARE(states(3, 3), QStringList());

    a.page->cellMenu({1, 1});
    practice.messages.inputs << QStringLiteral("ząb 36");
    // The queued input answers the prompt; the note is shown at once in the tooltip and written
    // with the next save, as the rows read back show.
    a.page->editNote();
    QCOMPARE(practice.messages.asked.last(), QStringLiteral("Wprowadź/Zmień notatkę:"));
    QCOMPARE(a.page->gridModel()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("08:00 - NOWAK JAN\r\nząb 36"));
    a.page->cellMenu({1, 2});
    a.page->deleteNote();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Czy usunąć notatkę do terminu ?"));
    QVERIFY(a.page->save());
    QCOMPARE(rowsOf(a.td.database()).mid(0, 2),
             (QStringList{QStringLiteral("1 7 14.12 08:00 ząb 36"), QStringLiteral("1 8 14.12 08:30 ")}));
}

void TstSchedulePage::doubleClickOpensOnlyARealPatient()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    // Only Żak's booking opens a card, with id 8; the note row (patient 0) and the empty slot emit
    // nothing.
    QSignalSpy cards(a.page.get(), &SchedulePage::openCardRequested);
    a.doubleClick(2, 9); // a note
    a.doubleClick(3, 3); // empty
    a.doubleClick(1, 2);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first().first().toInt(), 8);
}

void TstSchedulePage::occupancyPaintsTheDoctorsColours()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    ColorTable colors;
    // The values are stored with blue in the high byte, as the expected colours show: doctor 1's
    // 0x0000FF is drawn as QColor(255, 0, 0).
    QVERIFY(colors.setColors(1, 0x0000FF, 0)); // red
    QVERIFY(colors.setColors(2, 0xFF0000, 0)); // blue
    QVERIFY(colors.save());
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (9, 7, 2, '2026-12-14', '08:00')"));
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (10, 7, 2, '2026-12-16', '10:00')"));
    QSignalSpy closed(a.page.get(), &SchedulePage::occupancyClosed);
    a.page->occupancyBox()->click();
    const auto background = [&a](int column, int row) {
        return a.page->gridModel()->index(row - 1, column - 1).data(Qt::BackgroundRole).value<QColor>();
    };
    // Żak (doctor 1) is red, doctor 2's Wednesday 10:00 is blue, Monday 08:00 with both doctors
    // has its own colour, and a free slot is white.
    QCOMPARE(background(1, 2), QColor(255, 0, 0));
    QCOMPARE(background(3, 5), QColor(0, 0, 255));
    QCOMPARE(background(1, 1), QColor(128, 0, 128)); // both doctors at once
    QCOMPARE(background(4, 4), QColor(Qt::white));

    // Another week shows its own occupancy, and so does the week saved again.
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (11, 7, 2, '2026-12-22', '09:00')"));
    // The next week's occupancy is read with it: Tuesday 22.12 09:00 is blue, and the empty Monday
    // 08:30 is white.
    QVERIFY(a.page->pickWeek(Monday.addDays(7)));
    QCOMPARE(background(1, 2), QColor(Qt::white));
    QCOMPARE(background(2, 3), QColor(0, 0, 255));
    QVERIFY(a.page->pickWeek(Monday));
    QCOMPARE(background(1, 2), QColor(255, 0, 0));
    exec(a.td.database(), QStringLiteral("delete from TERMINY where ID = 10"));
    // Reloading after an external delete clears that slot's colour.
    QVERIFY(a.page->loadWeek());
    QCOMPARE(background(3, 5), QColor(Qt::white));

    // Unticking emits occupancyClosed once and restores the white background.
    a.page->occupancyBox()->click();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(background(1, 2), QColor(Qt::white));
}

void TstSchedulePage::occupancyOnANewInstallationTellsDoctorsApart()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    // No colour file exists yet, so the first tick has to choose colours itself.
    QVERIFY(!QFile::exists(ColorTable::filePath()));
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (9, 7, 2, '2026-12-16', '10:00')"));
    const auto background = [&a](int column, int row) {
        return a.page->gridModel()->index(row - 1, column - 1).data(Qt::BackgroundRole).value<QColor>();
    };
    // Ticked the way an assistive tool does it: the box's toggle action, no click.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(a.page->occupancyBox());
    QVERIFY(box && box->actionInterface());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(a.page->occupancyBox()->isChecked());
    const QColor first = background(1, 1);
    const QColor second = background(3, 5);
    // Two doctors get different colours, neither white, and the file written here keeps them for
    // next time.
    QVERIFY(first != QColor(Qt::white) && second != QColor(Qt::white) && first != second);
    QVERIFY(QFile::exists(ColorTable::filePath())); // the same colours next time
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!a.page->occupancyBox()->isChecked());
    QCOMPARE(background(1, 1), QColor(Qt::white));
}

void TstSchedulePage::todaysColumnIsTinted()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    const QDate today = QDate::currentDate();
    QVERIFY(a.page->pickWeek(today));
    const int column = today.dayOfWeek();
    // Only today's column carries TodayTint. selectPresentSlot(10:40) picks row index 5, the 10:30
    // slot.
    QCOMPARE(a.page->gridModel()->index(0, column - 1).data(Qt::BackgroundRole).value<QColor>(), WeekGridModel::TodayTint);
    a.page->selectPresentSlot(QTime(10, 40));
    QCOMPARE(a.page->grid()->currentIndex(), a.page->gridModel()->index(5, column - 1));
    // Five weeks later no column is tinted, and 06:00, before the first slot, selects the first
    // cell of Monday.
    QVERIFY(a.page->pickWeek(today.addDays(35)));
    for (int day = 0; day < 7; ++day)
        QCOMPARE(a.page->gridModel()->index(0, day).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    a.page->selectPresentSlot(QTime(6, 0));
    QCOMPARE(a.page->grid()->currentIndex(), a.page->gridModel()->index(0, 0));
}

void TstSchedulePage::weekPickerShowsTheChosenWeek()
{
    Practice practice;
    QVERIFY(practice.open());
    Book &a = practice.a;
    bool seen = false;
    // The week picker is modal, so this zero-delay timer runs inside its event loop. If no
    // WeekPickerWindow is active, seen stays false and the check below fails.
    QTimer::singleShot(0, [&seen] {
        auto *picker = qobject_cast<WeekPickerWindow *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        seen = picker->windowTitle() == QStringLiteral("Wybór tygodnia")
               && picker->selectedDate() == Monday; // opens on the week shown
        picker->calendar()->setSelectedDate(QDate(2027, 2, 11));
        picker->chooseButton()->click();
    });
    a.page->grid()->weekButton()->click();
    QVERIFY(seen);
    // Choosing 11.02.2027 shows the week of Monday 08.02.2027, ISO week 6, with Thursday in column
    // 3.
    QCOMPARE(a.page->week().week().monday(), QDate(2027, 2, 8));
    QCOMPARE(a.page->grid()->weekButton()->text(), QStringLiteral("6"));
    QCOMPARE(a.page->gridModel()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Czwartek, 11.02.2027"));

    // Closed without choosing: the week stays.
    QTimer::singleShot(0, [] {
        if (QWidget *picker = QApplication::activeModalWidget())
            picker->close();
    });
    a.page->grid()->weekButton()->click();
    QCOMPARE(a.page->week().week().monday(), QDate(2027, 2, 8));
}

void TstSchedulePage::dayListOfTheCurrentDoctor()
{
    Practice practice;
    QVERIFY(practice.open());
    const QSqlDatabase db = practice.a.td.database();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (?, ?, ?, ?, ?, ?)"));
    const QDate today = QDate::currentDate();
    // Today: doctor 1 at 08:10 with a note, a doctor 1 break at 09:00, and a doctor 2 booking at
    // 10:00 that the list must leave out.
    const QList<QVariantList> rows{{20, 7, 1, today, QTime(8, 10), QStringLiteral("ból")},
                                   {21, 0, 1, today, QTime(9, 0), QStringLiteral("Przerwa")},
                                   {22, 8, 2, today, QTime(10, 0), QString()}};
    for (const QVariantList &row : rows) {
        for (const QVariant &value : row)
            insert.addBindValue(value);
        QVERIFY(insert.exec());
    }
    StartPage start(&practice.a.td);
    // The rows come from the same day settings as the grid, 28 slots from 08:00.
    start.buildRows(config::SettingsSnapshot::current().day);
    start.loadToday();
    const auto text = [&start](int row, int column) { return start.model()->index(row, column).data().toString(); };
    QCOMPARE(start.model()->rowCount(), 28);
    QCOMPARE(start.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pacjent"));
    QCOMPARE(text(1, 0), QStringLiteral("08:30"));
    QCOMPARE(text(1, 1), QStringLiteral("NOWAK JAN")); // 08:10 is listed at 08:30
    QCOMPARE(text(1, 2), QStringLiteral("ból"));
    QCOMPARE(text(2, 1), QString());
    QCOMPARE(text(2, 2), QStringLiteral("Przerwa"));
    QVERIFY(text(4, 1).isEmpty()); // another doctor's
    // The first menu action, the patient card, is enabled only on a row with a real patient; on
    // the break row showPatientCard emits nothing.
    QVERIFY(start.rowMenu(1)->actions().first()->isEnabled());
    QVERIFY(!start.rowMenu(2)->actions().first()->isEnabled());

    QSignalSpy cards(&start, &StartPage::openCardRequested);
    start.rowMenu(2);
    start.showPatientCard();
    start.rowMenu(1);
    start.showPatientCard();
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first().first().toInt(), 7);

    // Times outside the day select the nearest end: 05:00 gives row 0 and 23:00 gives row 27.
    start.selectPresentSlot(QTime(5, 0));
    QCOMPARE(start.list()->currentIndex().row(), 0);
    start.selectPresentSlot(QTime(23, 0));
    QCOMPARE(start.list()->currentIndex().row(), 27);

    // The appointment deleted in the grid and saved leaves its row empty.
    practice.a.page->pickWeek(today);
    practice.a.page->modeAction(SchedulePage::Delete)->trigger();
    practice.a.click(today.dayOfWeek(), 3); // 09:00, the break
    // todaySaved fires once for a save that touched today, and loadToday then shows the break row
    // empty.
    QSignalSpy todaySaved(practice.a.page.get(), &SchedulePage::todaySaved);
    QVERIFY(practice.a.page->save());
    QCOMPARE(todaySaved.size(), 1);
    start.loadToday();
    QVERIFY(text(2, 2).isEmpty());

    // With no current doctor every row is empty, but the hour column stays.
    CurrentDoctor::instance().clear();
    start.loadToday();
    QVERIFY(text(1, 1).isEmpty());
    QCOMPARE(text(1, 0), QStringLiteral("08:30"));
}

QTEST_MAIN(TstSchedulePage)
#include "tst_schedulepage.moc"
