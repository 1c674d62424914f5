/*
 * Tests QuickAddWindow over a register of 607 patients: five named ones, 600 MALINOWSKI fillers
 * and two more named ones, inserted in one transaction and read into the "PacjenciQ" dataset.
 * Tests type into the window's two search fields and check where the grid's current row lands.
 * They fill the entry fields, press the add button, and then check the patientAdded signal, the
 * patient count in the database and the boxes the MessageLog recorded. Other tests narrow or
 * re-title the shared dataset first, as the register page would, to show the window keeps its own
 * grid. Text goes through type(), one key event per character, so Polish letters reach the fields
 * as they do from a keyboard.
 */
#include "fakestoreui.h"
#include "testfolder.h"

#include "core/widgets/messages.h"
#include "patients/patientlistquery.h"
#include "patients/patientregister.h"
#include "patients/sharedpatientlists.h"
#include "patients/windows/quickaddwindow.h"
#include "store/datastore.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlRecord>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;

namespace {

// The kind and text of one box that would have been shown.
struct Shown
{
    Messages::Kind kind;
    QString text;
};

// Remembers every box instead of showing it.
struct MessageLog
{
    QList<Shown> shown;
    // Installs a responder that records each box and answers Ok, so no box blocks the test. The
    // destructor installs an empty responder.
    MessageLog()
    {
        Messages::setResponder([this](Messages::Kind kind, const QString &text, Messages::Buttons) {
            shown << Shown{kind, text};
            return Messages::Answer::Ok;
        });
    }
    ~MessageLog() { Messages::setResponder({}); }
};

// Types text as the keyboard would, Polish letters included (keyClicks only knows Latin-1).
void type(QWidget *widget, const QString &text)
{
    // Each character is sent as the text of a Key_unknown click, so the field receives the letter
    // itself whatever its key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the field's text by typing, the way a person does: select all, then type.
void retype(QLineEdit *field, const QString &text)
{
    // Ctrl+A selects all of the field and Backspace removes the selection. With empty text nothing
    // more is typed, so the field ends up empty.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    type(field, text);
}

// The number of MALINOWSKI fillers; tests compare row counts and row positions against it.
constexpr int Fillers = 600;

// A register of some length: the named patients, and the fillers MALINOWSKI IMIE001 ... all born
// 01.01.1970, which sort between them.
struct Register
{
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td{&ui};
    // Built after td and destroyed before it, so every box during the test, the constructor
    // included, is recorded.
    MessageLog messages;

    Register()
    {
        // Called before Open, ahead of any use of the store.
        setUpSharedPatientLists(&td);
        if (td.Open() != store::DataStore::OpenResult::Opened)
            qFatal("no database");
        QSqlDatabase db = td.database();
        // All 607 inserts run in a single transaction, committed once after the last one.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) values (?, ?, ?, ?, 'F')"));
        // A failed insert stops the run with the database's own error text.
        const auto add = [&](int id, const QString &surname, const QString &firstName, const QDate &born) {
            insert.addBindValue(id);
            insert.addBindValue(surname);
            insert.addBindValue(firstName);
            insert.addBindValue(born);
            if (!insert.exec())
                qFatal("%s", qPrintable(insert.lastError().text()));
        };
        add(1, QStringLiteral("Abacki"), QStringLiteral("Jan"), QDate(1950, 2, 3));
        add(2, QStringLiteral("KOWALSKI"), QStringLiteral("ADAM"), QDate(1981, 12, 24));
        add(3, QStringLiteral("Kowal"), QStringLiteral("Ewa"), QDate(1975, 6, 1));
        add(4, QStringLiteral("Lis"), QStringLiteral("Łucja"), QDate(1990, 7, 8));
        add(5, QStringLiteral("Łagowska"), QStringLiteral("Ewelina"), QDate(1962, 1, 30));
        // First names IMIE001 to IMIE600 are zero-padded to three digits, so they sort in numeric
        // order as text: IMIE009 comes before IMIE010.
        for (int i = 1; i <= Fillers; ++i)
            add(100 + i, QStringLiteral("MALINOWSKI"), QStringLiteral("IMIE%1").arg(i, 3, 10, QLatin1Char('0')),
                QDate(1970, 1, 1));
        add(6, QStringLiteral("Zając"), QStringLiteral("ola"), QDate(2001, 9, 11));
        add(7, QStringLiteral("ŻAK"), QStringLiteral("ŹDZISŁAW"), QDate(1944, 8, 1));
        db.commit();
        td.dataset(QStringLiteral("PacjenciQ"))->refresh();
    }

    // The shared dataset's model, not the window's own grid model.
    QSqlQueryModel *list() { return td.dataset(QStringLiteral("PacjenciQ"))->model(); }

    // Counts PACJENCI rows, filtered by an optional where clause with positional values; with no
    // arguments it counts every patient.
    int count(const QString &where = QString(), const QVariantList &values = {})
    {
        QSqlQuery query(td.database());
        query.prepare(QStringLiteral("select count(*) from PACJENCI ") + where);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
        query.next();
        return query.value(0).toInt();
    }
};

// The window as the appointment book opens it.
struct Window
{
    QuickAddWindow form;
    // The window is shown and activated so that key events reach it. A failure to become active
    // only warns, leaving later checks to fail on their own.
    explicit Window(store::DataStore *td) : form(td)
    {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("window not active");
    }
    // Surname and first name of the grid's current row, as it shows them.
    QString current() const
    {
        // In the window's grid, column 0 is the surname and column 1 the first name; the shared
        // model puts the surname in column 1.
        const QModelIndex index = form.list()->currentIndex();
        return index.siblingAtColumn(0).data().toString() + QLatin1Char(' ')
               + index.siblingAtColumn(1).data().toString();
    }
};

} // namespace

class TstQuickAddWindow : public QObject
{
    Q_OBJECT
private slots:
    void gridShowsNamesAndBirthDates();
    void registersTitlesAndFilterStayOutside();
    void typingMovesTheList_data();
    void typingMovesTheList();
    void newPatientIsAddedAndChosen();
    void refusedAdditionsStoreNothing_data();
    void refusedAdditionsStoreNothing();
    void aNarrowedListMakesRoomForTheNewPatient();
    void showingStartsAFreshEntry();
};

// Checks the grid's name, its three titles, its first row with the date as dd.MM.yyyy, and that a
// click on a title leaves the shared model unsorted.
void TstQuickAddWindow::gridShowsNamesAndBirthDates()
{
    Register practice;
    Window window(&practice.td);
    QTableView *grid = window.form.list();
    QCOMPARE(grid->accessibleName(), QStringLiteral("Lista Pacjentów"));
    QAbstractItemModel *shown = grid->model();
    QCOMPARE(shown->columnCount(), 3);
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwisko"));
    QCOMPARE(shown->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Imię"));
    QCOMPARE(shown->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Data urodzin"));
    // The shared list's order: the first row is the first patient of the register.
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("Abacki"));
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("Jan"));
    QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("03.02.1950"));

    // A click on a title leaves the shared list in its order.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // Column 1 of the shared model is its surname column, so "Abacki" here means the shared
    // model's first row did not move.
    QCOMPARE(practice.list()->index(0, 1).data().toString(), QStringLiteral("Abacki"));
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("Abacki"));
}

void TstQuickAddWindow::typingMovesTheList_data()
{
    QTest::addColumn<bool>("byFirstName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: the list stays where it was
    // The text is typed letter by letter: a letter without a match leaves the list where the
    // letters before it took it.

    QTest::newRow("surname in capitals finds mixed case") << false << QStringLiteral("ŁAG") << QStringLiteral("Łagowska Ewelina");
    QTest::newRow("surname in small letters, Polish") << false << QStringLiteral("łagowsk") << QStringLiteral("Łagowska Ewelina");
    // "L" lands on Lis. No surname starts with "La", so the "a" leaves the list there: Łagowska
    // does not count as an L.
    QTest::newRow("L is not Ł") << false << QStringLiteral("la") << QStringLiteral("Lis Łucja");
    QTest::newRow("first in list order of two") << false << QStringLiteral("kowal") << QStringLiteral("Kowal Ewa");
    // "kowal" stops on Kowal Ewa, the first of the two in list order. The "s" of "kowals" leaves
    // only KOWALSKI.
    QTest::newRow("narrowed to the longer name") << false << QStringLiteral("kowals") << QStringLiteral("KOWALSKI ADAM");
    QTest::newRow("surname far down the list") << false << QStringLiteral("żA") << QStringLiteral("ŻAK ŹDZISŁAW");
    // "Q" matches nothing, so the list stays on the MALINOWSKI row it started from.
    QTest::newRow("no such surname") << false << QStringLiteral("Quirk") << QString();
    QTest::newRow("no such first name") << true << QStringLiteral("xawery") << QString();
    QTest::newRow("first name, Polish") << true << QStringLiteral("łu") << QStringLiteral("Lis Łucja");
    QTest::newRow("first name far down the list") << true << QStringLiteral("źdź") << QStringLiteral("ŻAK ŹDZISŁAW");
    QTest::newRow("first name stored in small letters") << true << QStringLiteral("OL") << QStringLiteral("Zając ola");
    QTest::newRow("first name, first of many") << true << QStringLiteral("ewe") << QStringLiteral("Łagowska Ewelina");
}

void TstQuickAddWindow::typingMovesTheList()
{
    QFETCH(bool, byFirstName);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Register practice;
    // The shared list is read whole: moving through it reads nothing more.
    QCOMPARE(practice.list()->rowCount(), Fillers + 7);
    // canFetchMore being false shows the model already holds every row, so moving through it reads
    // nothing more.
    QVERIFY(!practice.list()->canFetchMore());
    Window window(&practice.td);
    QLineEdit *field = byFirstName ? window.form.searchFirstNameField() : window.form.searchSurnameField();
    QCOMPARE(field->accessibleName(), byFirstName ? QStringLiteral("Imię") : QStringLiteral("Nazwisko"));

    // Start somewhere in the middle through the other field, so that "stays" and "moved" can be
    // told apart.
    if (byFirstName)
        type(window.form.searchSurnameField(), QStringLiteral("malinowski"));
    else
        type(window.form.searchFirstNameField(), QStringLiteral("imie300"));
    const QString before = window.current();
    QVERIFY(before.startsWith(QStringLiteral("MALINOWSKI")));
    type(field, typed);
    QCOMPARE(window.current(), expected.isEmpty() ? before : expected);
    if (!expected.isEmpty()) {
        // Checks that the id the window reports belongs to the row it shows: for "kowal" the
        // database must return "Kowal Ewa", in the case stored.
        const int id = window.form.selectedPatientId();
        QSqlQuery query(practice.td.database());
        query.prepare(QStringLiteral("select NAZWISKO || ' ' || IMIE from PACJENCI where ID = ?"));
        query.addBindValue(id);
        QVERIFY(query.exec() && query.next());
        QCOMPARE(query.value(0).toString(), expected);
    }

    // Emptied, the field goes back to the first patient.
    retype(field, QString());
    QCOMPARE(field->text(), QString());
    QCOMPARE(window.current(), QStringLiteral("Abacki Jan"));
    QCOMPARE(window.form.selectedPatientId(), 1);
}

// Return moves focus from surname to first name to birth date to the add button, and pressing
// Return on the button adds the patient. The names turn to capitals and the masked date field
// inserts the dots; 29.02.1984 is accepted because 1984 is a leap year.
void TstQuickAddWindow::newPatientIsAddedAndChosen()
{
    Register practice;
    Window window(&practice.td);
    QSignalSpy added(&window.form, &QuickAddWindow::patientAdded);

    // Enter leads from field to field and on to the button, which Enter then presses.
    QLineEdit *surname = window.form.surnameField();
    surname->setFocus();
    type(surname, QStringLiteral("żółtowski"));
    QCOMPARE(surname->text(), QStringLiteral("ŻÓŁTOWSKI")); // in capitals as typed
    QTest::keyClick(surname, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.form.firstNameField());
    type(window.form.firstNameField(), QStringLiteral("łukasz"));
    QCOMPARE(window.form.firstNameField()->text(), QStringLiteral("ŁUKASZ"));
    QTest::keyClick(window.form.firstNameField(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.form.birthDateField());
    QTest::keyClicks(window.form.birthDateField(), QStringLiteral("29021984"));
    QCOMPARE(window.form.birthDateField()->text(), QStringLiteral("29.02.1984"));
    QTest::keyClick(window.form.birthDateField(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.form.addButton());
    QVERIFY(added.isEmpty());
    QTest::keyClick(window.form.addButton(), Qt::Key_Return);

    // A successful addition shows no box at all.
    QVERIFY(practice.messages.shown.isEmpty());
    QCOMPARE(added.size(), 1);
    // The id is the first argument of the only patientAdded emission.
    const int id = added.first().first().toInt();
    QVERIFY(id > 0);
    QCOMPARE(practice.count(QStringLiteral("where ID = ? and NAZWISKO = ? and IMIE = ? and URODZONY = ?"),
                            {id, QStringLiteral("ŻÓŁTOWSKI"), QStringLiteral("ŁUKASZ"), QDate(1984, 2, 29)}),
             1);
    // The list holds him, far down, and stands on him.
    QCOMPARE(window.form.selectedPatientId(), id);
    QCOMPARE(window.current(), QStringLiteral("ŻÓŁTOWSKI ŁUKASZ"));
    QCOMPARE(window.form.list()->currentIndex().siblingAtColumn(2).data().toString(), QStringLiteral("29.02.1984"));
    // The new patient's row lies beyond the 600 fillers.
    QVERIFY(window.form.list()->currentIndex().row() > Fillers);
}

// Each row is a refused addition: the typed fields, then the kind and text of the single box
// expected.
void TstQuickAddWindow::refusedAdditionsStoreNothing_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("born"); // digits typed into the masked field
    QTest::addColumn<Messages::Kind>("kind");
    QTest::addColumn<QString>("message"); // empty: the database's own words

    const QString missing = QStringLiteral("Nie zostały podane wszystkie wymagane dane.\nKarta Pacjenta nie będzie założona.");
    const QString duplicate = QStringLiteral("Taki Pacjent już jest zapisany.");
    const auto warning = Messages::Kind::Warning;
    // Patient 5 is stored as Łagowska Ewelina born 30.01.1962. The same name in small letters is
    // still refused as a duplicate, and the box is Information rather than Warning.
    QTest::newRow("duplicate, other case") << QStringLiteral("łagowska") << QStringLiteral("ewelina")
                                           << QStringLiteral("30011962") << Messages::Kind::Information << duplicate;
    QTest::newRow("no date") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QString() << warning << missing;
    QTest::newRow("half a date") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QStringLiteral("1203") << warning
                                 << missing;
    QTest::newRow("no such day") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QStringLiteral("31021990")
                                 << warning << missing;
    // 01.01.1901 is refused, so an accepted birth date must lie after it.
    QTest::newRow("01.01.1901 is not after it") << QStringLiteral("Nowak") << QStringLiteral("Jan")
                                                << QStringLiteral("01011901") << warning << missing;
    // Tomorrow is computed when the row is built and typed as ddMMyyyy digits, so the row never
    // goes stale.
    QTest::newRow("born tomorrow") << QStringLiteral("Nowak") << QStringLiteral("Jan")
                                   << QDate::currentDate().addDays(1).toString(QStringLiteral("ddMMyyyy")) << warning
                                   << missing;
    QTest::newRow("blank first name") << QStringLiteral("Nowak") << QStringLiteral("  ") << QStringLiteral("12031980")
                                      << warning << missing;
    QTest::newRow("no surname") << QString() << QStringLiteral("Jan") << QStringLiteral("12031980") << warning << missing;
    // The database cannot store the Cyrillic surname. The Error box carries the database's text,
    // which is checked only for being non-empty.
    QTest::newRow("letter the database cannot keep") << QStringLiteral("Жуков") << QStringLiteral("Jan")
                                                     << QStringLiteral("12031980") << Messages::Kind::Error << QString();
}

void TstQuickAddWindow::refusedAdditionsStoreNothing()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, born);
    QFETCH(Messages::Kind, kind);
    QFETCH(QString, message);

    Register practice;
    // Counted before the window exists, to prove afterwards that nothing was stored.
    const int before = practice.count();
    Window window(&practice.td);
    QSignalSpy added(&window.form, &QuickAddWindow::patientAdded);
    type(window.form.surnameField(), surname);
    type(window.form.firstNameField(), firstName);
    QTest::keyClicks(window.form.birthDateField(), born);
    QTest::mouseClick(window.form.addButton(), Qt::LeftButton);

    QCOMPARE(practice.messages.shown.size(), 1);
    QCOMPARE(practice.messages.shown.first().kind, kind);
    if (message.isEmpty())
        QVERIFY(!practice.messages.shown.first().text.trimmed().isEmpty());
    else
        QCOMPARE(practice.messages.shown.first().text, message);
    QCOMPARE(practice.count(), before);
    QVERIFY(added.isEmpty());
    QVERIFY(window.form.isVisible());
    // What was typed stays for correcting.
    QCOMPARE(window.form.birthDateField()->text().remove(QLatin1Char('.')), born);
}

// The shared list is narrowed to "nikt" (no rows) and its IMIE column is re-titled, as the
// register page leaves it. The window still shows its own three columns over the whole register,
// starting at Jan.
void TstQuickAddWindow::registersTitlesAndFilterStayOutside()
{
    Register practice;
    // As the register page leaves the shared list: its own titles, narrowed to a name.
    store::Dataset *list = practice.td.dataset(QStringLiteral("PacjenciQ"));
    const PatientListQuery narrowed = nameFilter(QStringLiteral("nikt"), QString());
    list->setStatement(narrowed.sql, narrowed.values);
    QVERIFY(list->refresh());
    QCOMPARE(practice.list()->rowCount(), 0);
    const int firstName = practice.list()->record().indexOf(QStringLiteral("IMIE"));
    practice.list()->setHeaderData(firstName, Qt::Horizontal, QStringLiteral("Imię"));

    Window window(&practice.td);
    QAbstractItemModel *shown = window.form.list()->model();
    QCOMPARE(shown->columnCount(), 3);
    QCOMPARE(shown->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Imię"));
    QVERIFY(shown->rowCount() > Fillers);
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("Jan"));
}

// With the list narrowed to "kow" (2 rows), adding ZIELIŃSKI, whom that filter excludes, brings
// back the whole register with him current. With the list narrowed to "z", adding ZET fits the
// filter, so the list stays narrowed and gains exactly one row.
void TstQuickAddWindow::aNarrowedListMakesRoomForTheNewPatient()
{
    Register practice;
    store::Dataset *list = practice.td.dataset(QStringLiteral("PacjenciQ"));
    const PatientListQuery narrowed = nameFilter(QStringLiteral("kow"), QString());
    list->setStatement(narrowed.sql, narrowed.values);
    QVERIFY(list->refresh());
    QCOMPARE(practice.list()->rowCount(), 2);

    Window window(&practice.td);
    QSignalSpy added(&window.form, &QuickAddWindow::patientAdded);
    type(window.form.surnameField(), QStringLiteral("Zieliński"));
    type(window.form.firstNameField(), QStringLiteral("Piotr"));
    QTest::keyClicks(window.form.birthDateField(), QStringLiteral("05051955"));
    QTest::mouseClick(window.form.addButton(), Qt::LeftButton);

    QCOMPARE(added.size(), 1);
    QCOMPARE(window.form.selectedPatientId(), added.first().first().toInt());
    QCOMPARE(window.current(), QStringLiteral("ZIELIŃSKI PIOTR"));
    QVERIFY(practice.list()->rowCount() > Fillers); // the whole register again

    // A new patient the narrowed list holds keeps the list as it was.
    const PatientListQuery again = nameFilter(QStringLiteral("z"), QString());
    list->setStatement(again.sql, again.values);
    QVERIFY(list->refresh());
    const int shown = practice.list()->rowCount();
    // retype, unlike type, first clears what the previous addition left in the fields.
    retype(window.form.surnameField(), QStringLiteral("Zet"));
    retype(window.form.firstNameField(), QStringLiteral("Ala"));
    retype(window.form.birthDateField(), QStringLiteral("05051955"));
    QTest::mouseClick(window.form.addButton(), Qt::LeftButton);
    QCOMPARE(added.size(), 2);
    QCOMPARE(window.current(), QStringLiteral("ZET ALA"));
    QCOMPARE(practice.list()->rowCount(), shown + 1);
}

// Hiding and showing the window clears the entry fields and the date, and focus goes back to the
// surname search field. The search text is kept, so the grid stays on KOWALSKI ADAM.
void TstQuickAddWindow::showingStartsAFreshEntry()
{
    Register practice;
    Window window(&practice.td);
    QLineEdit *date = window.form.birthDateField();
    QCOMPARE(date->accessibleName(), QStringLiteral("Data urodzenia"));
    QVERIFY(!date->hasAcceptableInput()); // empty, never today
    QTRY_COMPARE(QApplication::focusWidget(), window.form.searchSurnameField());

    type(window.form.searchSurnameField(), QStringLiteral("kowals"));
    type(window.form.surnameField(), QStringLiteral("Nowak"));
    type(window.form.firstNameField(), QStringLiteral("Jan"));
    QTest::keyClicks(date, QStringLiteral("12031980"));
    // Focus is moved to the first-name field before hiding, so the check after showing proves
    // focus is reset rather than restored.
    window.form.firstNameField()->setFocus();
    window.form.hide();
    window.form.show();
    QCOMPARE(window.form.surnameField()->text(), QString());
    QCOMPARE(window.form.firstNameField()->text(), QString());
    QVERIFY(!date->hasAcceptableInput());
    // The field that takes the keys once the window is active again.
    QCOMPARE(window.form.focusWidget(), window.form.searchSurnameField());
    QCOMPARE(window.current(), QStringLiteral("KOWALSKI ADAM")); // the search itself is kept
}

QTEST_MAIN(TstQuickAddWindow)
#include "tst_quickaddwindow.moc"
