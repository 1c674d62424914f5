#include "fakestoreui.h"
#include "messagelog.h"
#include "sqltest.h"
#include "testfolder.h"

#include "app/commandline.h"
#include "app/menurules.h"
#include "app/startup.h"
#include "app/mainwindow.h"
#include "config/settingssnapshot.h"
#include "config/windows/configurationwindow.h"
#include "schedule/windows/weekgridmodel.h"
#include "patients/windows/patientspage.h"
#include "app/connecteduserswindow.h"
#include "app/workstations/refresher.h"
#include "firebirdserver.h"
#include "openstore.h"
#include "core/workstationsettings.h"
#include "store/backup.h"
#include "store/databasecreator.h"
#include "reports/windows/printpreviewwindow.h"
#include "schedule/currentdoctor.h"
#include "chart/windows/patientcardwindow.h"
#include "schedule/windows/schedulepage.h"
#include "schedule/windows/weekgridview.h"
#include "schedule/windows/startpage.h"
#include "schedule/windows/doctorswindow.h"
#include "patients/currentpatient.h"
#include "visits/windows/visitspage.h"
#include "core/applog.h"
#include "core/widgets/messages.h"
#include "store/datastore.h"

#include <QFile>
#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QProcess>

#include <signal.h>
#include <QSqlQuery>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using app::CommandLine;
using app::Startup;
using app::MainWindow;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {


QString readLog()
{
    QFile file(AppLog::fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The program as a separate process on the folder, with Firebird lock files of its own: a process
// that is killed must never leave a lock behind that this test program would then wait on.
QProcessEnvironment programEnvironment(const TestFolder &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORTAN_HOME"), folder.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder.filePath(QStringLiteral("fblock")));
    return env;
}

// Started and done with its database (it writes VORTAN.INI after opening), so killing it now
// interrupts nothing.
bool settled(const TestFolder &folder)
{
    return QTest::qWaitFor([&folder] { return QFile::exists(folder.filePath(QStringLiteral("VORTAN.INI"))); }, 20000);
}

QString binary(const char *name)
{
    return qEnvironmentVariable("VORTAN_BIN_DIR") + QLatin1Char('/') + QString::fromUtf8(name);
}

void addDoctors()
{
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    QSqlQuery query(td.database());
    QVERIFY(query.exec(QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (1, 1, 'Anna Nowak', 0)")));
    QVERIFY(query.exec(QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (2, 3, 'Łukasz Wiśniewski', 1)")));
}

// The program started on the current program folder, its main window shown and its show steps done.
struct RunningProgram
{
    FakeStoreUi ui;
    Startup startup;
    MainWindow *main = nullptr;

    explicit RunningProgram(const QStringList &arguments = {}) : startup(arguments, &ui)
    {
        if (startup.launch())
            main = startup.mainForm();
    }
    bool ready() const { return main && QTest::qWaitFor([this] { return main->showStepsDone(); }, 10000); }
};

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
private slots:
    void commandLineIsRead_data();
    void commandLineIsRead();
    void firstStartReachesTheEnabledMainWindow();
    void commandLineChoosesPageAndDoctor_data();
    void commandLineChoosesPageAndDoctor();
    void barButtonsSwitchPagesAndToolBars();
    void serviceItemsNeedCtrlShiftAndLeftButton_data();
    void serviceItemsNeedCtrlShiftAndLeftButton();
    void connectedUsersWindowShowsTheRegister();
    void schedulePrintoutOpensThePreview();
    void schedulePrintoutSavesTheBookFirst();
    void closingAsksFirst();
    void closingMakesTheBackupThePracticeAskedFor();
    void appointmentBookIsSavedWhenLeftOrClosed();
    void remoteRefreshKeepsTheCaption();
    void terminationSignalClosesTheProgram();
    void secondInstanceEndsSilently();
    void serviceSwitchIsExact();
    // Last: these leave the application quitting.
    void closingWithoutQuestionsSavesTheBook();
    void everyCommandShowsOnTheSmallestScreen();
    void addPatientFromTheAppointmentBookOpensANewCard();
    void registerOpensTheInterview();
    void configurationReachesTheAppointmentBook();
    void commandsNotBuiltYetAreDisabled();
    // Last: the refused start asks the application to quit, which ends every later modal loop.
    void nothingOpensOverTheResolutionMessage();
    void visitsPageFollowsTheCurrentPatient();
};

void TstStartup::commandLineIsRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<std::optional<QString>>("doctor");

    const std::optional<QString> none;
    QTest::newRow("nothing") << QStringList() << false << false << false << none;
    QTest::newRow("/service") << QStringList{"/service"} << true << false << false << none;
    QTest::newRow("/Service is not the switch") << QStringList{"/Service"} << false << false << false << none;
    QTest::newRow("?") << QStringList{"?"} << false << true << false << none;
    QTest::newRow("lower-case zapis with doctor") << QStringList{"zapis", "lekarz:3"} << false << false << true
                                                  << std::optional<QString>(QStringLiteral("3"));
    QTest::newRow("doctor alone") << QStringList{"LEKARZ:12"} << false << false << false
                                  << std::optional<QString>(QStringLiteral("12"));
    QTest::newRow("LEKARZ: without a number") << QStringList{"LEKARZ:"} << false << false << false << none;
    QTest::newRow("doctor must come second after ZAPIS") << QStringList{"ZAPIS"} << false << false << true << none;
}

void TstStartup::commandLineIsRead()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = CommandLine::parse(arguments);
    QTEST(line.service, "service");
    QTEST(line.help, "help");
    QTEST(line.schedulePage, "schedule");
    QTEST(line.doctor, "doctor");
}

void TstStartup::firstStartReachesTheEnabledMainWindow()
{
    TestFolder folder;
    MessageLog messages;
    FakeStoreUi ui;
    Startup startup({}, &ui);
    QVERIFY(startup.launch());
    MainWindow *main = startup.mainForm();
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible() && main->showStepsDone(), 10000);
    QVERIFY(main->isEnabled());
    QCOMPARE(main->windowTitle(), MainWindow::Caption);
    QCOMPARE(main->currentPage(), int(MainWindow::Start));
    QVERIFY(main->minimumSize() == QSize(796, 578));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("DANE/vortan.fdb"))));

    // The workstation's registration 700 ms later finds an empty doctor list.
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown, QStringList{QStringLiteral("Nie ma wprowadzonych danych o Lekarzu.")}, 5000);
    QVERIFY(main->isEnabled());
    QCOMPARE(readLog(), QStringLiteral("create\nafter create\n"));
}

void TstStartup::commandLineChoosesPageAndDoctor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("doctor");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("zapis lekarz:3 in lower case") << QStringList{"zapis", "lekarz:3"} << int(MainWindow::Terminarz) << 3
                                                  << QStringList();
    QTest::newRow("no arguments: first doctor") << QStringList() << int(MainWindow::Start) << 1 << QStringList();
    QTest::newRow("not a number") << QStringList{"LEKARZ:x1"} << int(MainWindow::Start) << 1
                                  << QStringList{"Niepoprawnie podany parametr \"Numer Lekarza\"\n"
                                                 "Zostanie ustawiony pierwszy z listy Lekarz."};
    QTest::newRow("unknown doctor keeps the first") << QStringList{"LEKARZ:99"} << int(MainWindow::Start) << 1
                                                    << QStringList{"Nie można odnaleźć IDentyfikatora Lekarza=99"};
    QTest::newRow("?") << QStringList{"?"} << int(MainWindow::Start) << 1
                       << QStringList{"Parametry przy starcie\nLEKARZ:x , gdzie x - numer identyfikatora\n"
                                      "ZAPIS - uruchomienie w trybie rejestracji (otwiera terminarz)"};
}

void TstStartup::commandLineChoosesPageAndDoctor()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, page);
    QFETCH(int, doctor);
    QFETCH(QStringList, messages);
    TestDatabase folder;
    addDoctors();
    MessageLog log;
    RunningProgram program(arguments);
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QCOMPARE(main->currentPage(), page);
    QCOMPARE(schedule::CurrentDoctor::instance().lid(), doctor);
    QCOMPARE(log.shown, messages);
}

void TstStartup::barButtonsSwitchPagesAndToolBars()
{
    TestDatabase folder;
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;

    const QStringList captions = {"Start", "Pacjenci", "Wizyty", "Faktury", " Terminarz", "Druki", "Załączniki"};
    for (int page = MainWindow::PageCount - 1; page >= 0; --page) {
        QToolButton *button = main->barButton(MainWindow::Page(page));
        QCOMPARE(button->text(), captions.at(page));
        QCOMPARE(button->accessibleName(), captions.at(page).trimmed());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(main->currentPage(), page);
        QVERIFY(button->isChecked());
        QVERIFY(main->pageToolBar(MainWindow::Page(page))->isVisible());
        for (int other = 0; other < MainWindow::PageCount; ++other)
            if (other != page) {
                QVERIFY(!main->barButton(MainWindow::Page(other))->isChecked());
                QVERIFY(!main->pageToolBar(MainWindow::Page(other))->isVisible());
            }
    }
    // Pressing the pressed button changes nothing.
    QTest::mouseClick(main->barButton(MainWindow::Start), Qt::LeftButton);
    QCOMPARE(main->currentPage(), int(MainWindow::Start));
    QVERIFY(main->barButton(MainWindow::Start)->isChecked());

    // An assistive tool's toggle does what a click does.
    for (const MainWindow::Page page : {MainWindow::Pacjenci, MainWindow::Terminarz, MainWindow::Start}) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(main->barButton(page));
        QVERIFY(button && button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(main->currentPage(), int(page));
        QVERIFY(main->pageToolBar(page)->isVisible());
    }
}

void TstStartup::everyCommandShowsOnTheSmallestScreen()
{
    TestDatabase folder;
    addDoctors();
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QCOMPARE(main->minimumSize(), QSize(796, 578));
    main->resize(800, 600);
    for (int page = 0; page < MainWindow::PageCount; ++page) {
        main->switchToPage(MainWindow::Page(page));
        QTRY_VERIFY(main->pageToolBar(MainWindow::Page(page))->isVisible());
        QCoreApplication::processEvents(); // the tool bars lay themselves out
        QList<QToolBar *> bars = {main->pageToolBar(MainWindow::Page(page))};
        for (QToolBar *bar : main->findChildren<QToolBar *>())
            if (bar->isVisible() && !bars.contains(bar))
                bars << bar;
        for (QToolBar *bar : std::as_const(bars))
            for (QAction *action : bar->actions()) {
                if (!action->isVisible() || action->isSeparator())
                    continue;
                // A command pushed behind the overflow button has no visible widget of its own.
                QWidget *widget = bar->widgetForAction(action);
                const QString what = bar->objectName() + QStringLiteral(": ") + action->text();
                QVERIFY2(widget && widget->isVisible(), qPrintable(what));
                const QRect place(widget->mapTo(main, QPoint(0, 0)), widget->size());
                QVERIFY2(main->rect().contains(place), qPrintable(what));
            }
    }
    // Sunday stays in sight.
    QTableView *grid = main->schedulePage()->grid();
    main->switchToPage(MainWindow::Terminarz);
    main->schedulePage()->layoutGrid();
    QVERIFY(grid->columnViewportPosition(6) + grid->columnWidth(6) <= grid->viewport()->width());
    // The pages' headings.
    QCOMPARE(main->findChild<QLabel *>(QStringLiteral("STARTCaption"))->text(), QStringLiteral(" Start - zaplanowane na dziś zadania"));
    QCOMPARE(main->findChild<QLabel *>(QStringLiteral("TERMINARZCaption"))->text(), QStringLiteral(" Terminarz"));
}

void TstStartup::addPatientFromTheAppointmentBookOpensANewCard()
{
    TestDatabase folder;
    addDoctors();
    MessageLog log;
    log.answer = Messages::Answer::No; // nothing to keep when the card closes
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    main->switchToPage(MainWindow::Terminarz);
    QAction *add = main->schedulePage()->addPatientAction();
    QCOMPARE(add->text(), QStringLiteral(" Dopisz Pacjenta"));
    bool opened = false;
    QTimer::singleShot(0, main, [&] {
        QDialog *card = main->cardForm();
        opened = card->isVisible() && card->isModal();
        card->close();
    });
    add->trigger();
    QVERIFY(opened);
    QVERIFY(!main->cardForm()->isVisible());
    QCOMPARE(main->schedulePage()->patientToBook(), 0); // closed without saving: no one to book
}

void TstStartup::registerOpensTheInterview()
{
    TestDatabase folder;
    addDoctors();
    {
        FakeStoreUi ui;
        store::DataStore td(&ui);
        QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
        QSqlQuery query(td.database());
        QVERIFY(query.exec(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY, PLEC) values (1, 'KOWALSKA', 'ANNA', 'T', 'K')")));
        QVERIFY(query.exec(QStringLiteral("insert into WYWTEMPL (QID, PYTANIE, PLEC, TYP) values (1, 'Czy jest Pani w ciąży?', 'K', 'O')")));
    }
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    main->switchToPage(MainWindow::Pacjenci);
    QVERIFY(main->patientsPage()->selectPatient(1));
    QAction *interview = main->patientsPage()->action(QStringLiteral("Wywiad"));
    QTRY_VERIFY(interview->isEnabled()); // once the register shows the patient
    QString shown;
    QTimer::singleShot(0, main, [&] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            shown = window->objectName();
            window->close();
        }
    });
    interview->trigger();
    QCOMPARE(shown, QStringLiteral("TWywiadForm"));
}

void TstStartup::configurationReachesTheAppointmentBook()
{
    TestDatabase folder;
    addDoctors();
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QCOMPARE(main->schedulePage()->gridModel()->rowCount(), 28);
    QAction *item = main->programMenu()->findChild<QAction *>(QStringLiteral("KonfiguracjaItem"));
    QVERIFY(item && item->isEnabled());
    QString shown;
    QTimer::singleShot(0, main, [&] {
        auto *window = qobject_cast<config::ConfigurationWindow *>(QApplication::activeModalWidget());
        if (!window)
            return;
        shown = window->objectName();
        auto *slot = qobject_cast<QComboBox *>(window->fieldFor(QStringLiteral("TIMESLICE")));
        slot->setCurrentIndex(slot->findText(QStringLiteral("60")));
        window->closeWindow(); // "Tak"
    });
    item->trigger();
    QCOMPARE(shown, QStringLiteral("TKonfigForm"));
    QCOMPARE(config::SettingsSnapshot::current().day.slotMinutes, 60);
    QCOMPARE(main->schedulePage()->gridModel()->rowCount(), 14);
}

void TstStartup::commandsNotBuiltYetAreDisabled()
{
    TestDatabase folder;
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    const QStringList built{QStringLiteral("Konfiguracja"), QStringLiteral("Kopia zapasowa"), QStringLiteral("Pytania wywiadu"), QStringLiteral("Podłączeni Użytkownicy"),
                            QStringLiteral("Zamknij")};
    for (QAction *item : main->programMenu()->actions())
        if (!item->isSeparator())
            QVERIFY2(item->isEnabled() == built.contains(item->text()), qPrintable(item->text()));
    for (QAction *item : main->menuBar()->actions())
        if (item->menu() && item->menu()->objectName() == QStringLiteral("RaportyMenu")) {
            QStringList reports;
            for (QAction *report : item->menu()->actions())
                if (report->isEnabled())
                    reports << report->text();
            QCOMPARE(reports, (QStringList{QStringLiteral("Zestawienie ilościowe"), QStringLiteral("Zestawienie wizyt Lekarza"),
                                           QStringLiteral("Zestawienie wizyt z dnia"), QStringLiteral("Pacjenci z polecenia"),
                                           QStringLiteral("Zestawienie dłużników"), QStringLiteral("Obroty wybranego Pacjenta"),
                                           QStringLiteral("Statystyka")}));
            QVERIFY(item->isVisible());
        }
    // The service repairs work: on a new practice there is nothing to repair.
    for (QAction *item : main->helpMenu()->actions())
        if (item->text() == QStringLiteral("Brakujące wizyty"))
            item->trigger();
    QCOMPARE(log.takeLast(), QStringLiteral("Brak niepowiązanych wizyt."));
}

void TstStartup::serviceItemsNeedCtrlShiftAndLeftButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("visible");
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("plain click") << int(Qt::LeftButton) << int(Qt::NoModifier) << false;
    QTest::newRow("ctrl+shift+left") << int(Qt::LeftButton) << ctrlShift << true;
    QTest::newRow("keyboard with ctrl+shift") << int(Qt::NoButton) << ctrlShift << false;
    QTest::newRow("ctrl only") << int(Qt::LeftButton) << int(Qt::ControlModifier) << false;
    QTest::newRow("ctrl+shift+alt") << int(Qt::LeftButton) << int(ctrlShift | Qt::AltModifier) << false;
    QTest::newRow("two buttons") << int(Qt::LeftButton | Qt::RightButton) << ctrlShift << false;
}

void TstStartup::serviceItemsNeedCtrlShiftAndLeftButton()
{
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(bool, visible);
    QCOMPARE(app::serviceItemsVisible(Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers)), visible);

    // Opened without Ctrl and Shift, the help menu hides its repair items.
    MainWindow main;
    emit main.helpMenu()->aboutToShow();
    QStringList shown;
    for (QAction *item : main.helpMenu()->actions())
        if (item->isVisible())
            shown << item->text();
    QCOMPARE(shown, (QStringList{"Spis treści", "Kontakt", "o programie"}));
}

void TstStartup::connectedUsersWindowShowsTheRegister()
{
    TestDatabase folder;
    qputenv("VORTAN_WORKSTATION_IP", "127.0.0.7");
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 5000); // registered, then the empty doctor list
    qunsetenv("VORTAN_WORKSTATION_IP");

    QAction *item = nullptr;
    for (QAction *action : program.main->programMenu()->actions())
        if (action->text() == QStringLiteral("Podłączeni Użytkownicy"))
            item = action;
    QVERIFY(item);
    item->trigger();
    app::ConnectedUsersWindow *form = program.main->systemForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Podłączeni użytkownicy"));
    QAbstractItemModel *grid = form->grid()->model();
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, 15000); // the list is read in the background
    QCOMPARE(grid->index(0, 0).data().toString().trimmed(), QStringLiteral("127.0.0.7"));

    form->close();
    QVERIFY(!program.startup.store()->dataset(QStringLiteral("System"))->isOpen());
}

void TstStartup::schedulePrintoutOpensThePreview()
{
    TestDatabase folder;
    addDoctors();
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    QToolButton *print = nullptr;
    for (QToolButton *button : program.main->pageToolBar(MainWindow::Start)->findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("Drukuj Terminarz"))
            print = button;
    QVERIFY(print && print->menu());
    QCOMPARE(print->toolTip(), QStringLiteral("Drukuj Terminarz w podanych okresach"));
    const QList<QAction *> commands = print->menu()->actions();
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(1)->text(), QStringLiteral("Na bieżący i następny tydzień"));
    commands.at(1)->trigger();
    reports::PrintPreviewWindow *preview = reports::PrintPreviewWindow::shared();
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Terminarz - VORTAN DEMO"));
    QCOMPARE(preview->pageCount(), 4); // a page per three days, two weeks
    preview->close();
}

// "Zestawienie" prints what the database holds: the book's unsaved bookings are saved first, and
// a save that fails prints nothing.
void TstStartup::schedulePrintoutSavesTheBookFirst()
{
    TestDatabase folder;
    addDoctors();
    const auto run = [](const QString &sql) {
        FakeStoreUi ui;
        store::DataStore td(&ui);
        td.Open();
        QSqlQuery query(td.database());
        return query.exec(sql);
    };
    QVERIFY(run(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (5, 'ŻAK', 'ŁUCJA', 'F')")));
    QVERIFY(run(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (6, 'LIS', 'EWA', 'F')")));
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QTest::mouseClick(main->barButton(MainWindow::Terminarz), Qt::LeftButton);
    schedule::SchedulePage *book = main->schedulePage();
    QToolButton *print = nullptr;
    for (QToolButton *button : main->findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("Zestawienie"))
            print = button;
    QVERIFY(print && print->menu());
    reports::PrintPreviewWindow *preview = reports::PrintPreviewWindow::shared();
    preview->close();
    log.shown.clear();

    book->setPatientToBook(5);
    book->setMode(schedule::SchedulePage::Book);
    book->clickCell({1, 1}); // Monday of this week, the first slot
    QVERIFY(book->week().isModified());
    print->menu()->actions().at(0)->trigger();
    QVERIFY(!book->week().isModified());
    QVERIFY(preview->isVisible());
    bool printed = false;
    for (const reports::PageCommand &command : preview->report().pages.value(0).commands)
        if (const auto *text = std::get_if<reports::TextCommand>(&command))
            printed = printed || text->text.startsWith(QStringLiteral("ŻAK ŁUCJA"));
    QVERIFY(printed);
    preview->close();

    // Another workstation books the slot meanwhile: the save is refused, and nothing is printed.
    const schedule::AppointmentSlot second = book->week().slot(2, 1);
    book->setPatientToBook(5);
    book->clickCell({2, 1});
    QVERIFY(book->week().isModified());
    QVERIFY(run(QStringLiteral("insert into TERMINY (ID, LEKARZ, DATA, GODZINA, PACJENT) values (900, 1, '%1', '%2', 6)")
                    .arg(second.date.toString(Qt::ISODate), second.time.toString(QStringLiteral("HH:mm:ss")))));
    log.shown.clear();
    print->menu()->actions().at(0)->trigger();
    QVERIFY(!preview->isVisible());
    QVERIFY2(!log.shown.isEmpty() && log.shown.last().startsWith(QStringLiteral("Dane zostały zmienione na innym stanowisku.")),
             qPrintable(log.shown.join(u'|')));
}

void TstStartup::closingAsksFirst()
{
    TestDatabase folder;
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 5000); // the empty doctor list
    log.shown.clear();

    log.answer = Messages::Answer::No;
    QVERIFY(!main->close());
    QVERIFY(main->isVisible());
    log.answer = Messages::Answer::Yes;
    QVERIFY(main->close());
    QCOMPARE(log.shown, (QStringList{"Czy zakończyć działnie programu ?", "Czy zakończyć działnie programu ?"}));
}

void TstStartup::closingMakesTheBackupThePracticeAskedFor()
{
    TestDatabase folder;
    {
        FakeStoreUi ui;
        store::DataStore td(&ui);
        QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
        QSqlQuery query(td.database());
        QVERIFY(query.exec(QStringLiteral("update Cfg set BACKUPAFTERCLOSE = 'T'")));
    }
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    QVERIFY(program.main->close());
    const QString archive = folder.filePath(QStringLiteral("VORTAN.Archiwum/") + store::Backup::archiveName(QDate::currentDate()));
    QVERIFY2(QFileInfo::exists(archive), qPrintable(log.shown.join(QLatin1Char('|'))));
    QVERIFY(!log.shown.contains(QStringLiteral("Kopia Zapasowa została wykonana poprawnie."))); // no questions at the end
}

void TstStartup::appointmentBookIsSavedWhenLeftOrClosed()
{
    TestDatabase folder;
    addDoctors();
    {
        FakeStoreUi ui;
        store::DataStore td(&ui);
        QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
        QSqlQuery query(td.database());
        QVERIFY(query.exec(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (5, 'ŻAK', 'ŁUCJA', 'F')")));
    }
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    const auto rows = [] { // as another workstation sees them
        FakeStoreUi ui;
        store::DataStore td(&ui);
        td.Open();
        return scalar(td.database(), QStringLiteral("select count(*) from TERMINY where PACJENT = 5 and LEKARZ = 1")).toInt();
    };
    QTest::mouseClick(main->barButton(MainWindow::Terminarz), Qt::LeftButton);
    schedule::SchedulePage *book = main->schedulePage();
    QVERIFY(book->isDrawn());
    QCOMPARE(book->mode(), schedule::SchedulePage::Select);
    book->setPatientToBook(5);
    book->setMode(schedule::SchedulePage::Book);
    const int today = QDate::currentDate().dayOfWeek();
    book->clickCell({today, 1});
    QVERIFY(book->week().isModified());

    QTest::mouseClick(main->barButton(MainWindow::Start), Qt::LeftButton);
    QCOMPARE(rows(), 1);
    QCOMPARE(main->startPage()->model()->index(0, 1).data().toString(), QStringLiteral("ŻAK ŁUCJA"));

    QTest::mouseClick(main->barButton(MainWindow::Terminarz), Qt::LeftButton);
    book->setPatientToBook(5); // entering the page took the register's patient: none
    book->setMode(schedule::SchedulePage::Book);
    book->clickCell({today, 2});
    QVERIFY(book->week().isModified());
    QVERIFY(main->close());
    QCOMPARE(rows(), 2);
}

void TstStartup::secondInstanceEndsSilently()
{
    TestDatabase folder;
    const QProcessEnvironment env = programEnvironment(folder);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(binary("vortan"));
    QVERIFY(first.waitForStarted());
    QVERIFY(settled(folder));
    const QString logBefore = readLog();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary("vortan"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(readLog(), logBefore);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

void TstStartup::serviceSwitchIsExact()
{
    TestFolder folder;
    const QProcessEnvironment env = programEnvironment(folder);
    QProcess service;
    service.setProcessEnvironment(env);
    service.start(binary("vortan"), {QStringLiteral("/service")});
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitCode(), 0);
    QVERIFY(readLog().isEmpty());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("DANE/vortan.fdb"))));

    QProcess normal; // "/Service" is an ordinary start
    normal.setProcessEnvironment(env);
    normal.start(binary("vortan"), {QStringLiteral("/Service")});
    QVERIFY(settled(folder));
    QVERIFY(readLog().contains(QStringLiteral("after create")));
    normal.kill();
    normal.waitForFinished();
}

void TstStartup::remoteRefreshKeepsTheCaption()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    app::Refresher refresher(&practice.store, nullptr, nullptr, nullptr);
    MainWindow main;
    main.setWorkstationNetwork(nullptr, &refresher);
    const QString caption = MainWindow::Caption + QStringLiteral(" - KOWALSKA ANNA");
    main.showCaption(caption);
    QStringList seen;
    connect(&refresher, &app::Refresher::statusText, this, [&] { seen << main.windowTitle(); });
    refresher.queueRemoteRefresh(QStringLiteral("PACJENCI"));
    QCOMPARE(seen.first(), caption + QStringLiteral(" *"));
    QCOMPARE(main.windowTitle(), caption);
}

void TstStartup::closingWithoutQuestionsSavesTheBook()
{
    TestDatabase folder;
    addDoctors();
    {
        FakeStoreUi ui;
        store::DataStore td(&ui);
        QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
        QVERIFY(QSqlQuery(td.database()).exec(
            QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (5, 'ŻAK', 'ŁUCJA', 'F')")));
    }
    MessageLog log;
    RunningProgram program;
    QVERIFY(program.ready());
    MainWindow *main = program.main;
    QTest::mouseClick(main->barButton(MainWindow::Terminarz), Qt::LeftButton);
    schedule::SchedulePage *book = main->schedulePage();
    book->setPatientToBook(5);
    book->setMode(schedule::SchedulePage::Book);
    book->clickCell({QDate::currentDate().dayOfWeek(), 1});
    QVERIFY(book->week().isModified());
    log.shown.clear();

    main->closeWithoutQuestions();
    QVERIFY(!main->isVisible());
    QVERIFY(log.shown.isEmpty()); // not even the closing question
    FakeStoreUi ui; // as another workstation sees it
    store::DataStore other(&ui);
    QCOMPARE(other.Open(), store::DataStore::OpenResult::Opened);
    QCOMPARE(scalar(other.database(), QStringLiteral("select count(*) from TERMINY where PACJENT = 5 and LEKARZ = 1")).toInt(), 1);
}

void TstStartup::terminationSignalClosesTheProgram()
{
    // On the server, so this test can watch the register while the program runs.
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    TestFolder folder;
    QVERIFY(WorkstationSettings::setText(Setting::SqlDatabase, server.iniValue()));
    FakeStoreUi ui;
    store::DataStore watcher(&ui);
    QCOMPARE(watcher.Open(), store::DataStore::OpenResult::Opened);
    const auto registered = [&] {
        return scalar(watcher.database(), QStringLiteral("select count(*) from system where IP = '127.0.0.41'")).toInt();
    };

    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        QProcessEnvironment env = programEnvironment(folder);
        env.insert(QStringLiteral("VORTAN_WORKSTATION_IP"), QStringLiteral("127.0.0.41"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(binary("vortan"));
        QVERIFY(program.waitForStarted());
        QVERIFY2(QTest::qWaitFor([&] { return registered() == 1; }, 20000), "the workstation never registered");
        ::kill(pid_t(program.processId()), signalNumber);
        QVERIFY2(program.waitForFinished(5000), "still running after the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(registered(), 0);
    }
}

void TstStartup::nothingOpensOverTheResolutionMessage()
{
    TestDatabase folder; // no doctors: the registration would warn and open the doctors window
    MessageLog log;
    FakeStoreUi ui;
    Startup startup({}, &ui);
    startup.setScreenSize(QSize(640, 480));
    QVERIFY(startup.launch());
    QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 5000);
    QVERIFY(log.shown.first().startsWith(QStringLiteral("Minimalna rozdzielczość pracy programu to 800x600 punktów.")));
    // Well past the registration's 700 ms and the doctor timer's 200 ms.
    QTest::qWait(1500);
    QCOMPARE(log.shown.size(), 1);
    QVERIFY(!startup.mainForm()->doctorsForm()->isVisible());
}

void TstStartup::visitsPageFollowsTheCurrentPatient()
{
    TestFolder folder;
    MessageLog messages;
    FakeStoreUi ui;
    Startup startup({}, &ui);
    QVERIFY(startup.launch());
    MainWindow *main = startup.mainForm();
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible() && main->showStepsDone(), 10000);
    visits::VisitsPage *page = main->visitsPage();
    QVERIFY(page);
    QPushButton *add = nullptr;
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Dopisz") && button->isVisibleTo(page))
            add = button;
    QVERIFY(add);

    patients::CurrentPatient::instance().set(5);
    QTest::mouseClick(main->barButton(MainWindow::Wizyty), Qt::LeftButton);
    QCOMPARE(main->currentPage(), int(MainWindow::Wizyty));
    QCOMPARE(page->patient(), 5);
    QVERIFY(add->isEnabled());
    // Without a current patient nothing can be added.
    patients::CurrentPatient::instance().set(0);
    QCOMPARE(page->patient(), 0);
    QVERIFY(!add->isEnabled());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
