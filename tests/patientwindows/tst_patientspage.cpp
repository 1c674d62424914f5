/*
 * Tests the patient register page against a real test database. Each test builds a Register, which
 * opens the store, inserts the given patients, refreshes the "PacjenciQ" dataset and shows a
 * PatientsPage over it. Tests drive the page through its own calls: filter text, sortBy,
 * selectPatient, deletePatient and openPatient. They read results back from the list model, the
 * captions the page emits, its actions and the database. Timers are not waited on; the test stops
 * them or calls the step they would run, so results do not depend on the event loop. A MessageLog
 * records the deletion boxes and supplies their answers.
 */
#include "fakestoreui.h"
#include "messagelog.h"
#include "testfolder.h"

#include "config/settingssnapshot.h"
#include "core/widgets/messages.h"
#include "patients/currentpatient.h"
#include "patients/windows/patientsearchwindow.h"
#include "patients/windows/patientspage.h"
#include "store/datastore.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;

namespace {


// A register with a few patients and the page over it; its timers are driven by the test.
struct Register
{
    // Members are built in declaration order, so folder and ui exist before td is constructed with
    // &ui, and they are destroyed after it.
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td{&ui};
    std::unique_ptr<PatientsPage> page;
    // Every caption the page emits, in order; the tests read last(), the caption of the latest
    // selection step.
    QStringList captions;

    // Each tuple is id, surname and first name. All patients share the birth date 1980-05-17 and
    // the flag 'T'. The address is "ul. Długa <id>". TMP is "O" for odd ids and a null QString for
    // even ones, so patient 1 gets "O" and 70000 gets none, which selectionStepShowsThePatient
    // relies on.
    explicit Register(const QList<std::tuple<int, QString, QString>> &patients)
    {
        // qFatal ends the whole run, since no test can go on without the database.
        if (td.Open() != store::DataStore::OpenResult::Opened)
            qFatal("no database");
        QSqlQuery insert(td.database());
        insert.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, ADRES, TMP) "
                                      "values (?, ?, ?, '1980-05-17', 'T', ?, ?)"));
        for (const auto &[id, surname, firstName] : patients) {
            insert.addBindValue(id);
            insert.addBindValue(surname);
            insert.addBindValue(firstName);
            insert.addBindValue(QStringLiteral("ul. Długa %1").arg(id));
            insert.addBindValue(id % 2 ? QStringLiteral("O") : QString());
            insert.exec();
        }
        // The page is built on the dataset, so the dataset is refreshed after the inserts and the
        // page starts out with these rows.
        td.dataset(QStringLiteral("PacjenciQ"))->refresh();
        page = std::make_unique<PatientsPage>(&td);
        // Connected before any selection step, so captions.last() is always the caption of the
        // most recent step.
        QObject::connect(page.get(), &PatientsPage::captionChanged, [this](const QString &c) { captions << c; });
        page->resize(800, 500);
        page->show();
    }

    // The patient chosen, and the selection step the search timer then runs.
    bool select(int id)
    {
        // Fails if the page refuses the id or does not arm its search timer. Otherwise the timer
        // is stopped, so it cannot run the step a second time later, and the step is run at once.
        if (!page->selectPatient(id) || !page->searchTimer()->isActive())
            return false;
        page->searchTimer()->stop();
        page->showSelectedPatient();
        return true;
    }

    // Joins columns 1 and 2 of each row with a space, in list order and in the case stored, for
    // example "Kowalska Anna".
    QStringList listed() const
    {
        QStringList names;
        QAbstractItemModel *model = page->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 1).data().toString() + QLatin1Char(' ') + model->index(row, 2).data().toString();
        return names;
    }
};

// Ids 1, 3 and 5 are odd and so carry TMP "O". The names mix capitals with mixed case and include
// Polish initials and an apostrophe.
const QList<std::tuple<int, QString, QString>> Practice = {
    {1, "KOWALSKI", "Jan"},      {2, "Kowalska", "Anna"},   {3, "ŁUKASIEWICZ", "Ignacy"},
    {4, "O'BRIEN", "Patrick"},   {5, "Nowak", "Łucja"},     {70000, "Żak", "Zenon"},
};

} // namespace

class TstPatientsPage : public QObject
{
    Q_OBJECT
private slots:
    void nameFilter_data();
    void nameFilter();
    void titlesToggleTheOrder();
    void selectionStepOnAnEmptyRegister();
    void selectionStepShowsThePatient();
    void letterTypedInTheListStartsAFilter();
    void deletionAsksAndRemovesEverything();
    void refusedDeletionKeepsThePatient();
    void pickerFindsAPatientHiddenByTheFilter();
    void searchRunTwiceThenCancelled();
    void deletionLeavesTheListOnItsFirstRow_data();
    void deletionLeavesTheListOnItsFirstRow();
};

// Each row gives the text for the surname and first-name filters and the names expected, in list
// order. The "%" row expects nothing, so the typed text is matched literally.
void TstPatientsPage::nameFilter_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("kow") << "kow" << "" << QStringList{"KOWALSKA Anna", "KOWALSKI Jan"};
    QTest::newRow("both fields narrow") << "kow" << "an" << QStringList{"KOWALSKA Anna"};
    QTest::newRow("Polish capital from small") << "łuk" << "" << QStringList{"ŁUKASIEWICZ Ignacy"};
    QTest::newRow("first name only") << "" << "łu" << QStringList{"Nowak Łucja"};
    QTest::newRow("a quote matches itself") << "o'b" << "" << QStringList{"O'BRIEN Patrick"};
    QTest::newRow("percent is no wildcard") << "%" << "" << QStringList();
    // Polish order: Ł after L, Ż last.
    QTest::newRow("empty fields: everyone") << "" << "" << QStringList{"KOWALSKA Anna", "KOWALSKI Jan", "ŁUKASIEWICZ Ignacy",
                                                                     "Nowak Łucja", "O'BRIEN Patrick", "Żak Zenon"};
}

void TstPatientsPage::nameFilter()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QStringList, listed);
    Register reg(Practice);
    // Typed as the keyboard window types: Polish letters cannot go through simulated key codes.
    reg.page->surnameFilter()->insert(surname);
    reg.page->firstNameFilter()->insert(firstName);
    QCOMPARE(reg.page->surnameFilter()->text(), surname.toUpper()); // capitals as typed
    // The filter is applied directly rather than through the page's filter timer.
    reg.page->applyNameFilter();
    QStringList shown = reg.listed();
    // Stored names keep their case; compare without it, order included.
    QCOMPARE(shown.size(), listed.size());
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i).toUpper(), listed.at(i).toUpper());
}

// "kow" first narrows the list to two rows, so the way sortBy clears the filter shows as all six
// rows. Repeating a key flips between ascending and descending. A new key starts ascending on its
// own header section, here section 2.
void TstPatientsPage::titlesToggleTheOrder()
{
    Register reg(Practice);
    QTest::keyClicks(reg.page->surnameFilter(), QStringLiteral("kow"));
    reg.page->applyNameFilter();
    QHeaderView *titles = reg.page->list()->horizontalHeader();

    reg.page->sortBy(SortKey::SurnameFirstName);
    QVERIFY(reg.page->surnameFilter()->text().isEmpty()); // sorting shows the whole register
    QCOMPARE(reg.listed().size(), Practice.size());
    QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(reg.listed().first().toUpper(), QStringLiteral("KOWALSKA ANNA"));

    reg.page->sortBy(SortKey::SurnameFirstName);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(reg.listed().first().toUpper(), QStringLiteral("ŻAK ZENON"));

    reg.page->sortBy(SortKey::SurnameFirstName);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);

    reg.page->sortBy(SortKey::FirstNameSurname);
    QCOMPARE(titles->sortIndicatorSection(), 2);
    QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(reg.listed().first().toUpper(), QStringLiteral("KOWALSKA ANNA"));
}

// With no rows, the selection step sets the generic caption, disables the editing actions, sets
// the empty-table tooltip and shows the cover.
void TstPatientsPage::selectionStepOnAnEmptyRegister()
{
    Register reg({});
    reg.page->showSelectedPatient();
    QCOMPARE(reg.captions.last(), QStringLiteral("VORTAN DEMO - Obsługa gabinetu stomatologicznego"));
    QVERIFY(!reg.page->action(QStringLiteral("Popraw"))->isEnabled());
    QVERIFY(!reg.page->action(QStringLiteral("Usuń"))->isEnabled());
    QVERIFY(!reg.page->action(QStringLiteral("Wywiad"))->isEnabled());
    QCOMPARE(reg.page->list()->toolTip(), QStringLiteral("Pusta tabela"));
    QVERIFY(reg.page->coverShown());
    // CurrentPatient::instance() is shared by the whole process; none of the slots declared before
    // this one select a patient, so the id is still 0.
    QCOMPARE(CurrentPatient::instance().id(), 0);
}

// Patient 70000 (TMP null) and then patient 1 (TMP "O") are chosen, so the no-statement mark is
// seen both on and off. The caption takes "surname, first name" in the case stored.
void TstPatientsPage::selectionStepShowsThePatient()
{
    Register reg(Practice);
    QVERIFY(reg.select(70000));
    QVERIFY(!reg.page->coverShown());
    QCOMPARE(reg.page->shownPatient(), 70000);
    QCOMPARE(CurrentPatient::instance().id(), 70000);
    QCOMPARE(reg.captions.last(), QStringLiteral("VORTAN DEMO - Żak, Zenon"));
    QCOMPARE(reg.page->previewText(QStringLiteral("ID Pacjenta")), QStringLiteral("70000"));
    QCOMPARE(reg.page->previewText(QStringLiteral("Adres")), QStringLiteral("ul. Długa 70000"));
    // The stored 1980-05-17 is shown as dd.MM.yyyy.
    QCOMPARE(reg.page->previewText(QStringLiteral("Urodzony")), QStringLiteral("17.05.1980"));
    QVERIFY(reg.page->noStatementShown()); // TMP empty
    QVERIFY(reg.page->action(QStringLiteral("Popraw"))->isEnabled());

    QVERIFY(reg.select(1));
    QVERIFY(!reg.page->noStatementShown()); // TMP "O"
    QCOMPARE(reg.captions.last(), QStringLiteral("VORTAN DEMO - KOWALSKI, Jan"));
}

// A letter typed in the list moves focus to the surname filter and puts the letter there in
// capitals. It also arms the filter timer; the test then applies the filter itself.
void TstPatientsPage::letterTypedInTheListStartsAFilter()
{
    Register reg(Practice);
    reg.page->list()->setFocus();
    QTest::keyClick(reg.page->list(), Qt::Key_N, Qt::NoModifier);
    QCOMPARE(reg.page->surnameFilter()->text(), QStringLiteral("N"));
    QCOMPARE(reg.page->focusWidget(), reg.page->surnameFilter());
    QVERIFY(reg.page->filterTimer()->isActive());
    reg.page->applyNameFilter();
    QCOMPARE(reg.listed(), QStringList{QStringLiteral("Nowak Łucja")});
}

// Patient 2 gets a row in KARTY and in TERMINY, so the counts below can show whether the related
// rows went with the patient.
void TstPatientsPage::deletionAsksAndRemovesEverything()
{
    Register reg(Practice);
    QSqlQuery rows(reg.td.database());
    QVERIFY(rows.exec(QStringLiteral("insert into KARTY (ID, PACJENT, TRZASKI, TRZESZCZENIA, BOLE, ZGRZYTANIE, ZACISKANIE, "
                                     "UCZULENIA, OBRZEKI, POKRZYWKA, SWEDZENIE, DUSZNOSCI) "
                                     "values (1, 2, 'F','F','F','F','F','F','F','F','F','F')")));
    QVERIFY(rows.exec(QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (1, 2, 1, current_date, '10:00')")));
    QVERIFY(reg.select(2));
    MessageLog messages;
    QStringList refreshed;
    // Records the table prefix of each refresh the page asks for, in order.
    QObject::connect(reg.page.get(), &PatientsPage::refreshRequested, [&](const QString &p) { refreshed << p; });
    reg.page->deletePatient();
    QCOMPARE(messages.shown.first(), QStringLiteral("Czy mam usunąć wybraną kartę wraz ze wszystkimi danymi ?"));
    // With the delivered settings the warning follows; "No" there goes on.
    messages.answer = Messages::Answer::Yes;
    QSqlQuery left(reg.td.database());
    // The scalar subqueries count patient 2's rows in three tables. RDB$DATABASE is Firebird's
    // one-row system table, so the select yields exactly one row with three counts.
    QVERIFY(left.exec(QStringLiteral("select (select count(*) from PACJENCI where ID = 2), (select count(*) from KARTY where PACJENT = 2),"
                                     " (select count(*) from TERMINY where PACJENT = 2) from RDB$DATABASE")));
    QVERIFY(left.next());
    // The warning "Czy zaniechać usuwania tego Pacjenta ?" answered Yes abandons the deletion.
    QCOMPARE(left.value(0).toInt(), 1);
    QCOMPARE(messages.shown.last(), QStringLiteral("Czy zaniechać usuwania tego Pacjenta ?"));

    // Answered No to the warning: deleted with everything of his.
    QStringList second;
    // Replaces MessageLog's responder: No to the warning about abandoning the deletion, Yes to
    // every other box, recording each text.
    Messages::setResponder([&second](Messages::Kind, const QString &text, Messages::Buttons) {
        second << text;
        return text.startsWith(QStringLiteral("Czy zaniechać")) ? Messages::Answer::No : Messages::Answer::Yes;
    });
    reg.page->deletePatient();
    QVERIFY(left.exec(QStringLiteral("select (select count(*) from PACJENCI where ID = 2), (select count(*) from KARTY where PACJENT = 2),"
                                     " (select count(*) from TERMINY where PACJENT = 2) from RDB$DATABASE")));
    QVERIFY(left.next());
    // On failure, the message lists every box text joined with " | ".
    QVERIFY2(left.value(0).toInt() + left.value(1).toInt() + left.value(2).toInt() == 0, qPrintable(second.join(" | ")));
    QVERIFY(!reg.listed().contains(QStringLiteral("Kowalska Anna")));
    // The exact prefixes and their order are checked, not just that a refresh happened.
    QCOMPARE(refreshed, (QStringList{"PACJENCI", "KARTY", "WIZYTY", "FAKTURY", "WYWIAD"}));
}

// Answering No to the first question ends the deletion: only that box appears and the patient
// stays listed.
void TstPatientsPage::refusedDeletionKeepsThePatient()
{
    Register reg(Practice);
    QVERIFY(reg.select(3));
    MessageLog messages;
    messages.answer = Messages::Answer::No;
    reg.page->deletePatient();
    QCOMPARE(messages.shown, QStringList{QStringLiteral("Czy mam usunąć wybraną kartę wraz ze wszystkimi danymi ?")});
    QVERIFY(reg.listed().contains(QStringLiteral("ŁUKASIEWICZ Ignacy")));
}

// "kow" hides patient 5 (Nowak). Choosing her must clear the filter so she can be shown.
void TstPatientsPage::pickerFindsAPatientHiddenByTheFilter()
{
    Register reg(Practice);
    QTest::keyClicks(reg.page->surnameFilter(), QStringLiteral("kow"));
    reg.page->applyNameFilter();
    QVERIFY(reg.select(5));
    QVERIFY(reg.page->surnameFilter()->text().isEmpty());
    QCOMPARE(reg.page->shownPatient(), 5);
}

// The search action opens a PatientSearchWindow as a child of the page. Each click on its button
// runs the search and renames the action to its cancel caption. Triggering the action again
// cancels the search and brings back all six rows.
void TstPatientsPage::searchRunTwiceThenCancelled()
{
    Register reg(Practice);
    QAction *search = reg.page->action(QStringLiteral("Wyszukaj"));
    search->trigger();
    auto *form = reg.page->findChild<PatientSearchWindow *>();
    QVERIFY(form);
    form->surnameField()->setText(QStringLiteral("KOW"));
    // The second run finds the page's button under its cancel caption.
    for (int run = 0; run < 2; ++run) {
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        QVERIFY(reg.page->searching());
        QCOMPARE(search->text(), QStringLiteral(" Anuluj\n wyszukiwanie"));
        QCOMPARE(reg.listed(), QStringList{"KOWALSKI Jan"}); // contains, case as typed
    }
    // Looking the action up again yields the same object, so running the search renames the action
    // rather than replacing it.
    QCOMPARE(reg.page->action(QStringLiteral("Wyszukaj")), search);
    search->trigger();
    QVERIFY(!reg.page->searching());
    QCOMPARE(search->text(), QStringLiteral(" Wyszukaj"));
    QCOMPARE(reg.listed().size(), Practice.size());
}

// Deleting 5 from Practice leaves KOWALSKA Anna (id 2) first in Polish order. Deleting 7, the only
// patient of its register, leaves an empty list, so the shown id is 0 with the generic caption.
void TstPatientsPage::deletionLeavesTheListOnItsFirstRow_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("shown");       // 0: the list is empty
    QTest::addColumn<QString>("caption");
    QTest::newRow("others remain") << 5 << 2 << "VORTAN DEMO - Kowalska, Anna";
    QTest::newRow("the last one") << 7 << 0 << "VORTAN DEMO - Obsługa gabinetu stomatologicznego";
}

void TstPatientsPage::deletionLeavesTheListOnItsFirstRow()
{
    QFETCH(int, deleted);
    QFETCH(int, shown);
    QFETCH(QString, caption);
    // When shown is 0 the register holds only patient 7, so deleting it empties the register.
    Register reg(shown ? Practice : QList<std::tuple<int, QString, QString>>{{7, "Nowak", "Jan"}});
    // As the main window does: the deletion's refresh reads the list again.
    QObject::connect(reg.page.get(), &PatientsPage::refreshRequested, [&reg](const QString &prefix) {
        if (prefix == QLatin1String("PACJENCI"))
            reg.td.dataset(QStringLiteral("PacjenciQ"))->refresh();
    });
    QVERIFY(reg.select(deleted));
    MessageLog messages;
    // The abandon warning is answered No, so the deletion goes through.
    messages.answerNo << QStringLiteral("Czy zaniechać usuwania tego Pacjenta ?");
    reg.page->deletePatient();
    QCOMPARE(reg.listed().size(), shown ? Practice.size() - 1 : 0);
    QCOMPARE(reg.page->shownPatient(), shown);
    QCOMPARE(reg.captions.last(), caption);
    QCOMPARE(reg.page->action(QStringLiteral("Popraw"))->isEnabled(), shown != 0);
    QCOMPARE(reg.page->action(QStringLiteral("Usuń"))->isEnabled(), shown != 0);
    // Stays -1 if openPatient emits nothing, which is what the empty case expects.
    int opened = -1;
    QObject::connect(reg.page.get(), &PatientsPage::openCardRequested, [&opened](int id) { opened = id; });
    reg.page->openPatient();
    QCOMPARE(opened, shown ? shown : -1); // never a blank card
    // After the deletion the list's current row is its first.
    if (shown)
        QCOMPARE(reg.page->list()->currentIndex().row(), 0);
}

QTEST_MAIN(TstPatientsPage)
#include "tst_patientspage.moc"
