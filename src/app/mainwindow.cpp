#include "mainwindow.h"

#include "menurules.h"
#include "app/workstations/refresher.h"
#include "connecteduserswindow.h"
#include "app/workstations/workstations.h"

#include "core/applog.h"
#include "config/cfgstore.h"
#include "config/settingssnapshot.h"
#include "config/windows/configurationwindow.h"
#include "core/programfolder.h"
#include "core/workstationsettings.h"
#include "core/widgets/messages.h"
#include "chart/windows/interviewwindow.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/questiontemplateswindow.h"
#include "patients/windows/patientspage.h"
#include "patients/windows/quickaddwindow.h"
#include "patients/windows/removalprogresswindow.h"
#include "patients/registerrepair.h"
#include "schedule/windows/reminderwindow.h"
#include "core/widgets/busycursor.h"
#include "reports/debtors.h"
#include "reports/endoreport.h"
#include "reports/referrals.h"
#include "reports/windows/criteriafields.h"
#include "reports/windows/dayvisitswindow.h"
#include "reports/windows/doctorvisitswindow.h"
#include "reports/windows/patientturnoverwindow.h"
#include "reports/windows/quantitysummarywindow.h"
#include "reports/windows/statisticswindow.h"
#include "reports/schedulereport.h"
#include "reports/windows/invoiceprintsettingswindow.h"
#include "visits/visitreport.h"
#include "reports/windows/printpreviewwindow.h"
#include "schedule/currentdoctor.h"
#include "schedule/scheduleprintout.h"
#include "schedule/doctorrepository.h"
#include "patients/currentpatient.h"
#include "schedule/windows/schedulepage.h"
#include "schedule/windows/startpage.h"
#include "schedule/currentdoctor.h"
#include "visits/windows/historywindow.h"
#include "visits/visitsheet.h"
#include "visits/windows/visitspage.h"
#include "billing/windows/invoicespage.h"
#include "billing/windows/receiptwindow.h"
#include "imaging/windows/attachmentspage.h"
#include "imaging/windows/picturewindow.h"
#include "documents/statementreport.h"
#include "documents/windows/statementspage.h"
#include "documents/windows/statementwindow.h"
#include "schedule/windows/doctorlegendwindow.h"
#include "schedule/windows/doctorswindow.h"
#include "store/datastore.h"
#include "store/windows/backupwindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vortan::app {

const QString MainWindow::Caption = QStringLiteral("Obsługa gabinetu stomatologicznego - VORTAN DEMO");

namespace {

struct PageDef
{
    const char *pageName;  // the page's caption
    const char *buttonName;
    const char *buttonCaption;
    const char *panelCaption = nullptr; // the heading above the page's content
};

// Page order and bar buttons; captions as the practice has always seen them.
constexpr PageDef PageDefs[MainWindow::PageCount] = {
    {"START", "StartS", "Start", " Start - zaplanowane na dziś zadania"},
    {"PACJENCI", "PacjenciS", "Pacjenci"},
    {"WIZYTY", "WizytyS", "Wizyty"},
    {"FAKTURY", "FakturyS", "Faktury"},
    {"TERMINARZ", "TerminarzS", " Terminarz", " Terminarz"},
    {"OSWIADCZENIA", "OswiadczeniaS", "Druki"},
    {"ZAŁĄCZNIKI", "AttachmentsS", "Załączniki"},
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    buildWindow();
}

void MainWindow::buildWindow()
{
    AppLog::write(QStringLiteral("create"));
    m_values.imagingMode = QStringLiteral("0");
    setMinimumSize(796, 578);
    createTimers();
    createPages();
    createMenus();
    createPrintMenus();
    createReminderControls();
    createStatusBar();
    setEnabled(false); // enabled once shown and again when the workstation has registered
    AppLog::write(QStringLiteral("after create"));
}

QTimer *MainWindow::addTimer(const char *name, int interval)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(text(name));
    timer->setInterval(interval);
    timer->setSingleShot(true); // every handler stops its own timer before it acts
    return timer;
}

void MainWindow::createTimers()
{
    connect(addTimer("ResizeTimer", 200), &QTimer::timeout, this, &MainWindow::layOutPages);
    connect(addTimer("RegTimer", 700), &QTimer::timeout, this, &MainWindow::registerWorkstation);
    connect(addTimer("LekarzTimer", 200), &QTimer::timeout, this, &MainWindow::chooseDoctorAfterWarning);
    // Started by the pages and the refresher that own them.
    for (const char *name : {"RefTimer", "TerminTimer"})
        addTimer(name, 500);
    connect(timer(QStringLiteral("TerminTimer")), &QTimer::timeout, this, &MainWindow::reloadToday);
}

QTimer *MainWindow::timer(const QString &name) const
{
    return findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
}

void MainWindow::createPages()
{
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("LeftBar"));
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    m_barGroup = new QButtonGroup(this);
    m_barGroup->setExclusive(true);

    auto *right = new QWidget(central);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *topBar = new QStackedWidget(right);
    topBar->setObjectName(QStringLiteral("TopBar"));
    topBar->setFixedHeight(40);
    m_pages = new QStackedWidget(right);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    rightLayout->addWidget(topBar);
    rightLayout->addWidget(m_pages, 1);

    using Handler = void (MainWindow::*)();
    const Handler handlers[PageCount] = {&MainWindow::showStartPage,      &MainWindow::showPatientsPage,
                                         &MainWindow::showVisitsPage,     &MainWindow::showInvoicesPage,
                                         &MainWindow::showSchedulePage,   &MainWindow::showStatementsPage,
                                         &MainWindow::showAttachmentsPage};
    for (int page = 0; page < PageCount; ++page) {
        const PageDef &def = PageDefs[page];
        auto *button = new QToolButton(bar);
        button->setObjectName(text(def.buttonName));
        button->setText(text(def.buttonCaption));
        button->setAccessibleName(text(def.buttonCaption).trimmed());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(84, 48);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_barGroup->addButton(button, page);
        barLayout->addWidget(button);
        m_barButtons << button;
        // Any change to pressed switches, a click or an assistive tool's toggle alike; a pressed
        // button does nothing, and the switch's own pressing is not a second switch.
        connect(button, &QToolButton::toggled, this, [this, handler = handlers[page]](bool pressed) {
            if (pressed && !m_switchingPages)
                (this->*handler)();
        });

        auto *toolBar = new QToolBar(text(def.pageName), topBar);
        toolBar->setObjectName(text(def.pageName) + QStringLiteral("Bar"));
        toolBar->setAccessibleName(text(def.pageName));
        topBar->addWidget(toolBar);
        m_toolBars << toolBar;

        auto *pageWidget = new QWidget(m_pages);
        pageWidget->setObjectName(text(def.pageName));
        pageWidget->setAccessibleName(text(def.pageName));
        m_pages->addWidget(pageWidget);
    }
    barLayout->addStretch(1);
    outer->addWidget(bar);
    outer->addWidget(right, 1);
    setCentralWidget(central);
    m_pages->setVisible(false); // the page area appears with the show steps
    m_barButtons[Start]->setChecked(true);
    connect(m_pages, &QStackedWidget::currentChanged, topBar, &QStackedWidget::setCurrentIndex);
}

void MainWindow::createMenus()
{
    m_programMenu = menuBar()->addMenu(QStringLiteral("Program"));
    m_programMenu->setObjectName(QStringLiteral("ProgramMenu"));
    // The imports and the repair tools are not part of the program yet: their items stay disabled
    // until they are.
    QAction *configuration = m_programMenu->addAction(QStringLiteral("Konfiguracja"));
    configuration->setObjectName(QStringLiteral("KonfiguracjaItem"));
    connect(configuration, &QAction::triggered, this, &MainWindow::showConfiguration);
    connect(m_programMenu->addAction(QStringLiteral("Pytania wywiadu")), &QAction::triggered, this, [this] {
        if (!m_store)
            return;
        chart::QuestionTemplatesWindow questions(m_store, this);
        questions.exec();
    });
    for (const char *caption : {"Import z Trophy", "Import z KODAK", "Import z VixWin (Gendex)"}) {
        QAction *item = m_programMenu->addAction(text(caption));
        item->setVisible(false);
        item->setEnabled(false);
        m_importItems << item;
    }
    connect(m_programMenu->addAction(QStringLiteral("Kopia zapasowa")), &QAction::triggered, this,
            &MainWindow::showBackupWindow);
    QAction *tidyVx = m_programMenu->addAction(QStringLiteral("Uporządkuj Vx"));
    tidyVx->setObjectName(QStringLiteral("UporzadkujVxItem"));
    tidyVx->setEnabled(false);
    m_serviceItems << tidyVx;
    connect(m_programMenu->addAction(QStringLiteral("Podłączeni Użytkownicy")), &QAction::triggered, this,
            &MainWindow::showConnectedUsers);
    m_programMenu->addSeparator();
    connect(m_programMenu->addAction(QStringLiteral("Zamknij")), &QAction::triggered, this,
            &MainWindow::closeProgram);

    QMenu *reports = menuBar()->addMenu(QStringLiteral("Raporty"));
    reports->setObjectName(QStringLiteral("RaportyMenu"));
    createReportsMenu(reports);

    m_helpMenu = menuBar()->addMenu(QStringLiteral("Pomoc"));
    m_helpMenu->setObjectName(QStringLiteral("PomocMenu"));
    QAction *contents = m_helpMenu->addAction(QStringLiteral("Spis treści"));
    connect(contents, &QAction::triggered, this, &MainWindow::openHelpContents);
    connect(m_helpMenu->addAction(QStringLiteral("Kontakt")), &QAction::triggered, this, [this] {
        Messages::information(QStringLiteral("Dane teleadresowe\n\nVORTAN DEMO"), this);
    });
    connect(m_helpMenu->addAction(QStringLiteral("o programie")), &QAction::triggered, this, [this] {
        Messages::information(QStringLiteral("Informacje o programie\n\nVORTAN DEMO\n"
                                             "Obsługa gabinetu stomatologicznego"),
                              this);
    });
    m_serviceItems << m_helpMenu->addAction(QStringLiteral("Usuń wielokrotne wpisy Pacjentów"), this,
                                            &MainWindow::removeDuplicatePatients);
    m_serviceItems << m_helpMenu->addAction(QStringLiteral("Brakujące wizyty"), this, &MainWindow::tieOrphanVisits);

    QAction *end = menuBar()->addAction(QStringLiteral("Koniec"));
    end->setObjectName(QStringLiteral("KoniecItem"));
    connect(end, &QAction::triggered, this, &MainWindow::closeProgram);

    for (QMenu *menu : {m_programMenu, m_helpMenu})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            setServiceItemsVisible(serviceItemsVisible(QGuiApplication::mouseButtons(),
                                                       QGuiApplication::keyboardModifiers()));
        });
    setServiceItemsVisible(false);
}

void MainWindow::createPrintMenus()
{
    // The same three commands on the start page ("Drukuj Terminarz") and in the appointment book
    // (its "Zestawienie" sub-menu).
    const std::pair<Page, const char *> places[] = {{Start, "Drukuj Terminarz"}, {Terminarz, "Zestawienie"}};
    for (const auto &[page, caption] : places) {
        auto *menu = new QMenu(text(caption), this);
        const std::pair<const char *, int> commands[] = {
            {"Na bieżący tydzień", 1}, {"Na bieżący i następny tydzień", 2}, {"Na cztery najbliższe tygodnie", 4}};
        for (const auto &[command, weeks] : commands)
            connect(menu->addAction(text(command)), &QAction::triggered, this, [this, weeks = weeks] {
                printSchedule(weeks);
            });
        auto *button = new QToolButton(m_toolBars[page]);
        button->setText(text(caption));
        button->setAccessibleName(text(caption));
        if (page == Start)
            button->setToolTip(QStringLiteral("Drukuj Terminarz w podanych okresach"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        m_printButtons[page] = button;
        // The appointment book's one moves to its second row with the page (setSchedulePages).
        if (page == Start)
            m_toolBars[page]->addWidget(button);
        else
            button->hide();
    }
}

void MainWindow::createReminderControls()
{
    QToolBar *bar = m_toolBars[Start];
    QAction *remind = bar->addAction(QStringLiteral("Przypomnij"), this, &MainWindow::showReminders);
    remind->setToolTip(QStringLiteral("Przypomnij o umówionych wizytach"));
    m_reminderDate = new QDateEdit(QDate::currentDate(), bar);
    m_reminderDate->setObjectName(QStringLiteral("ReminderDate"));
    m_reminderDate->setCalendarPopup(true);
    m_reminderDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_reminderDate->setToolTip(QStringLiteral("Data, na którą przypomnieć wizyty"));
    m_reminderDate->setAccessibleName(QStringLiteral("Data, na którą przypomnieć wizyty"));
    bar->addWidget(m_reminderDate);
}

void MainWindow::showReminders()
{
    openReminders(false);
}

void MainWindow::openReminders(bool atStart)
{
    if (!m_store)
        return;
    schedule::ReminderWindow reminders(m_store, this);
    if (atStart)
        reminders.chooseMode(schedule::ReminderMode::Current); // today's appointments and later
    else
        reminders.setReferenceDate(m_reminderDate ? m_reminderDate->date() : QDate::currentDate());
    connect(&reminders, &schedule::ReminderWindow::openCardRequested, this, [this](int id) { openCard(id); });
    reminders.exec();
}

void MainWindow::removeDuplicatePatients()
{
    if (!m_store || !Messages::confirm(patients::RegisterRepair::DuplicatesQuestion, this))
        return;
    const int current = patients::CurrentPatient::instance().id();
    const patients::RegisterRepair repair(m_store->database(), m_values.attachmentsFolder, m_store->imagesFolder());
    statusBar()->showMessage(QStringLiteral("Wybieranie Pacjentów bez Kart Pacjenta i bez wpisanych telefonów..."));
    QString error;
    std::optional<patients::RegisterRepair::DuplicateScan> scan;
    {
        BusyCursor busy;
        scan = repair.findDuplicates(&error);
    }
    statusBar()->clearMessage();
    if (!scan) {
        Messages::error(error, this);
        return;
    }
    if (scan->duplicates.isEmpty())
        return;
    if (!Messages::confirm(patients::RegisterRepair::removalQuestion(int(scan->duplicates.size())), this))
        return;
    QList<int> ids;
    QHash<int, patients::RegisterRepair::Duplicate> byId;
    for (const auto &duplicate : scan->duplicates) {
        ids << duplicate.id;
        byId.insert(duplicate.id, duplicate);
    }
    patients::RemovalProgressWindow progress(ids, this);
    progress.show();
    const int removed = progress.run(
        [&](int id, QString *why) { return repair.mergeDuplicate(byId.value(id), why); }, &error);
    if (!error.isEmpty())
        Messages::error(error, &progress);
    if (m_refresher && removed > 0) {
        m_refresher->refreshLocally(QStringLiteral("PACJENCI"));
        m_refresher->refreshLocally(QStringLiteral("WIZYTY"));
    }
    if (m_patientsPage)
        m_patientsPage->selectPatient(current);
    progress.close();
    Messages::information(patients::RegisterRepair::removedMessage(removed), this);
}

void MainWindow::tieOrphanVisits()
{
    if (!m_store)
        return;
    const patients::RegisterRepair repair(m_store->database());
    QString error;
    const auto orphans = repair.findOrphanVisits(&error);
    if (!orphans) {
        Messages::error(error, this);
        return;
    }
    if (orphans->isEmpty()) {
        Messages::information(patients::RegisterRepair::NoOrphansMessage, this);
        return;
    }
    int tied = 0;
    int notReached = 0; // left when a write failed
    bool stopped = false;
    for (const auto &visit : *orphans) {
        if (!visit.match)
            continue;
        if (stopped || !repair.tieVisit(visit, &error)) {
            if (!stopped)
                Messages::error(error, this);
            stopped = true;
            ++notReached;
            continue;
        }
        ++tied;
    }
    if (tied && m_refresher)
        m_refresher->refreshLocally(QStringLiteral("WIZYTY"));
    // What stays untied is said too: nothing is left out silently.
    QString text = patients::RegisterRepair::tiedMessage(tied);
    int ambiguous = 0;
    for (const auto &visit : *orphans)
        ambiguous += visit.namesakes > 1 ? 1 : 0;
    if (notReached > 0)
        text += QStringLiteral("\nNieprzetworzone po błędzie: ") + QString::number(notReached);
    if (const qsizetype untied = orphans->size() - tied - ambiguous - notReached; untied > 0)
        text += QStringLiteral("\nWizyt bez pasującego Pacjenta: ") + QString::number(untied);
    if (ambiguous > 0)
        text += QStringLiteral("\nWizyt niepowiązanych, bo pasuje kilku Pacjentów: ") + QString::number(ambiguous);
    Messages::information(text, this);
}

void MainWindow::printSchedule(int weeks)
{
    const schedule::CurrentDoctor &doctor = schedule::CurrentDoctor::instance();
    if (!m_store || !doctor.isSet()) {
        Messages::warning(QStringLiteral("Nie ma wprowadzonych danych o Lekarzu."), this);
        return;
    }
    // The printout is read from the database: what the appointment book holds unsaved is saved
    // first (with the book's own messages), and nothing is printed when that fails.
    if (m_schedulePage && m_showStepsDone && !m_schedulePage->save())
        return;
    std::optional<schedule::SchedulePrintout::Printout> printout;
    {
        BusyCursor busy;
        QString error;
        printout = schedule::SchedulePrintout::build(m_store->database(), QDate::currentDate(), weeks, doctor.lid(), &error);
    }
    if (!printout) {
        Messages::error(schedule::SchedulePrintout::FillError, this);
        return;
    }
    const reports::RenderedReport report = reports::scheduleReport(*printout, QDate::currentDate());
    reports::PrintPreviewWindow::preview(report);
}

void MainWindow::printVisit(int visitId)
{
    if (!m_store)
        return;
    std::optional<visits::VisitSheet> sheet;
    QString error;
    {
        BusyCursor busy;
        sheet = visits::VisitSheet::read(m_store->database(), visitId, &error);
    }
    if (!sheet) {
        if (error == visits::VisitSheet::NothingToPrint)
            Messages::information(error, dialogOwner());
        else
            Messages::error(error, dialogOwner());
        return;
    }
    // The visit sheet is looked at before anything else is done.
    reports::PrintPreviewWindow::preview(reports::visitReport(*sheet, QDateTime::currentDateTime()), true);
}

namespace {

// The one criteria window of a kind, made on first use; it sends what it prints to the preview.
template<class Window>
Window *reportWindow(QWidget *owner, store::DataStore *store, bool modalPreview)
{
    if (auto *window = owner->findChild<Window *>())
        return window;
    auto *window = new Window(store, owner);
    QObject::connect(window, &Window::reportReady, owner, [modalPreview](const reports::ReportJob &report) {
        reports::PrintPreviewWindow::preview(report, modalPreview);
    });
    return window;
}

void showReportWindow(QDialog *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The referrals: read at once, then laid out in the preview.
void previewReferrals(QWidget *owner, store::DataStore *store)
{
    const auto rows = reports::readReport(owner, [store](QString *error) { return reports::Referrals::collect(store->database(), error); });
    if (!rows)
        return;
    reports::PrintPreviewWindow::preview(
        reports::Referrals::layOut(*rows, reports::PracticeDetails::read(store).practice, QDate::currentDate()));
}

// The debtors: their balances read at once, their names as the preview lays them out.
void previewDebtors(QWidget *owner, store::DataStore *store)
{
    const auto balances = reports::readReport(owner, [store](QString *error) { return reports::Debtors::balances(store->database(), error); });
    if (!balances)
        return;
    reports::PrintPreviewWindow::preview(reports::Debtors::layOut(*balances, store->database(),
                                                                  reports::PracticeDetails::read(store).practice,
                                                                  QDate::currentDate()));
}

} // namespace

void MainWindow::createReportsMenu(QMenu *menu)
{
    // In the order the practice has always had them; every report opens the preview.
    const auto add = [this, menu](const QString &caption, auto show) {
        connect(menu->addAction(caption), &QAction::triggered, this, [this, show] {
            if (m_store)
                show();
        });
    };
    add(QStringLiteral("Zestawienie ilościowe"), [this] {
        auto *window = reportWindow<reports::QuantitySummaryWindow>(this, m_store, false);
        window->reset(QDate::currentDate());
        showReportWindow(window);
    });
    add(QStringLiteral("Zestawienie wizyt Lekarza"), [this] {
        auto *window = reportWindow<reports::DoctorVisitsWindow>(this, m_store, false);
        window->reset(schedule::CurrentDoctor::instance().lid(), QDate::currentDate());
        showReportWindow(window);
    });
    add(QStringLiteral("Zestawienie wizyt z dnia"), [this] {
        auto *window = reportWindow<reports::DayVisitsWindow>(this, m_store, true);
        window->reset(QDate::currentDate());
        showReportWindow(window);
    });
    add(QStringLiteral("Pacjenci z polecenia"), [this] { previewReferrals(this, m_store); });
    add(QStringLiteral("Zestawienie dłużników"), [this] { previewDebtors(this, m_store); });
    add(QStringLiteral("Obroty wybranego Pacjenta"), [this] {
        auto *window = reportWindow<reports::PatientTurnoverWindow>(this, m_store, false);
        window->reset(patients::CurrentPatient::instance().id(), QDate::currentDate());
        showReportWindow(window);
    });
    add(QStringLiteral("Statystyka"), [this] {
        auto *window = reportWindow<reports::StatisticsWindow>(this, m_store, true);
        window->reset(QDate::currentDate());
        showReportWindow(window);
    });
}

void MainWindow::setServiceItemsVisible(bool visible)
{
    const QString mode = m_values.imagingMode;
    for (QAction *item : m_serviceItems) {
        bool show = visible;
        if (item->objectName() == QLatin1String("UporzadkujVxItem"))
            show = show && (mode == QLatin1String("2") || mode == QLatin1String("5"));
        item->setVisible(show);
    }
}

void MainWindow::createStatusBar()
{
    m_doctorPanel = new QToolButton(this);
    m_doctorPanel->setObjectName(QStringLiteral("DoctorPanel"));
    m_doctorPanel->setAutoRaise(true);
    m_doctorPanel->setToolTip(QStringLiteral("Kliknij aby zmienić aktualnego Lekarza"));
    connect(m_doctorPanel, &QToolButton::clicked, this, &MainWindow::chooseCurrentDoctor);
    connect(&schedule::CurrentDoctor::instance(), &schedule::CurrentDoctor::changed, this, &MainWindow::updateDoctorPanel);
    m_refreshPanel = new QLabel(this);
    m_refreshPanel->setObjectName(QStringLiteral("RefreshPanel"));
    m_databasePanel = new QLabel(this);
    m_databasePanel->setObjectName(QStringLiteral("DatabasePanel"));
    m_clockPanel = new QLabel(this);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    statusBar()->addWidget(m_doctorPanel, 1);
    statusBar()->addWidget(m_databasePanel, 1);
    statusBar()->addWidget(m_refreshPanel); // the third panel: refresh marks and messages
    statusBar()->addPermanentWidget(m_clockPanel);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        m_clockPanel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
}

void MainWindow::setWorkstationNetwork(Workstations *workstations, Refresher *refresher)
{
    m_workstations = workstations;
    m_refresher = refresher;
    connect(refresher, &Refresher::statusText, m_refreshPanel, &QLabel::setText);
    connect(refresher, &Refresher::remoteRefreshRunning, this, [this](bool running) {
        m_remoteRefreshRunning = running;
        showCaption(m_caption);
    });
}

void MainWindow::showCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(m_remoteRefreshRunning ? caption + QStringLiteral(" *") : caption);
}

QString MainWindow::refreshPanelText() const
{
    return m_refreshPanel->text();
}

void MainWindow::showConnectedUsers()
{
    if (m_systemForm) {
        m_systemForm->show();
        m_systemForm->raise();
    }
}

void MainWindow::setStore(store::DataStore *store)
{
    m_store = store;
    m_databasePanel->setText(store ? store->databaseString() : QString());
}

int MainWindow::currentPage() const
{
    return m_pages->currentIndex();
}

void MainWindow::switchToPage(Page page)
{
    // A button that is already pressed does nothing.
    if (m_pages->currentIndex() == page && m_barButtons[page]->isChecked() && m_showStepsDone)
        return;
    // The appointment book's unsaved changes are written when it is left; when that fails the
    // book stays in front, showing what is still to be saved.
    if (m_pages->currentIndex() == Terminarz && page != Terminarz && m_schedulePage && m_showStepsDone
        && !m_schedulePage->leave()) {
        const QScopedValueRollback<bool> switching(m_switchingPages, true);
        m_barButtons[Terminarz]->setChecked(true);
        return;
    }
    // An edited statement is written when its page is left.
    if (m_pages->currentIndex() == Oswiadczenia && page != Oswiadczenia && m_statementsPage)
        m_statementsPage->storeCurrent();
    const QScopedValueRollback<bool> switching(m_switchingPages, true);
    m_pages->setCurrentIndex(page);
    m_barButtons[page]->setChecked(true);
    switch (page) {
    case Start:
        if (m_startPage)
            m_startPage->setFocus();
        break;
    case Pacjenci:
        if (m_patientsPage)
            m_patientsPage->activate();
        break;
    case Wizyty:
        if (m_visitsPage)
            m_visitsPage->activate(patients::CurrentPatient::instance().id(), schedule::CurrentDoctor::instance().lid());
        break;
    case Faktury:
        if (m_invoicesPage)
            m_invoicesPage->activate(patients::CurrentPatient::instance().id());
        break;
    case Terminarz:
        timer(QStringLiteral("ResizeTimer"))->start();
        if (m_schedulePage && m_showStepsDone)
            m_schedulePage->activate(patients::CurrentPatient::instance().id());
        break;
    case Zalaczniki:
        timer(QStringLiteral("ResizeTimer"))->start();
        if (m_attachmentsPage) {
            m_attachmentsPage->setRoot(m_values.attachmentsFolder);
            m_attachmentsPage->activate(patients::CurrentPatient::instance().id());
        }
        break;
    case Oswiadczenia:
        timer(QStringLiteral("ResizeTimer"))->start();
        if (m_statementsPage)
            m_statementsPage->activate();
        break;
    default:
        break;
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_showStepsDone)
        QMetaObject::invokeMethod(this, &MainWindow::runShowSteps, Qt::QueuedConnection);
}

void MainWindow::readWorkstationSettings()
{
    const QStringList pkwiu = WorkstationSettings::pkwiuLines();
    m_values.pkwiu1 = pkwiu.at(0);
    m_values.pkwiu2 = pkwiu.at(1);
    if (WorkstationSettings::fileExists(Setting::ImagingMode)) {
        m_values.imagingMode = WorkstationSettings::text(Setting::ImagingMode);
        m_values.attachmentsFolder = WorkstationSettings::text(Setting::AttachmentsPath);
        m_values.mediadent = WorkstationSettings::text(Setting::Mediadent) == QLatin1String("1");
    }
    if (WorkstationSettings::fileExists(Setting::VixWinDbMode)) {
        m_values.vixWinDbMode = WorkstationSettings::integer(Setting::VixWinDbMode);
        m_values.vixWinDataFolder = WorkstationSettings::text(Setting::VixWinData);
    }
}

void MainWindow::takeConfigurationFlags()
{
    store::Dataset *cfg = m_store ? m_store->dataset(QStringLiteral("Cfg")) : nullptr;
    m_cfgOpen = cfg && cfg->isOpen();
    if (cfg)
        connect(cfg, &store::Dataset::refreshed, this, &MainWindow::takeChangedConfiguration, Qt::UniqueConnection);
    config::SettingsSnapshot::setCurrent(m_cfgOpen ? config::CfgStore(m_store).snapshot()
                                                   : config::SettingsSnapshot::whenCfgUnavailable());
}

void MainWindow::showConfiguration()
{
    if (!m_store)
        return;
    config::ConfigurationWindow::Parts parts;
    parts.questionsPage = [this](QWidget *parent) -> QWidget * {
        auto *questions = new chart::QuestionTemplatesWindow(m_store, parent);
        questions->embed();
        connect(questions, &chart::QuestionTemplatesWindow::refreshRequested, this, &MainWindow::refreshLocally);
        return questions;
    };
    parts.editLogo = [](const QImage &logo, QWidget *parent) -> std::optional<QImage> {
        imaging::PictureWindow picture(parent);
        std::optional<QImage> kept;
        connect(&picture, &imaging::PictureWindow::pictureChosen, &picture,
                [&kept](imaging::PictureWindow::Kind, const QImage &image) { kept = image; });
        connect(&picture, &imaging::PictureWindow::pictureCleared, &picture,
                [&kept](imaging::PictureWindow::Kind) { kept = QImage(); });
        picture.prepareWith(imaging::PictureWindow::Kind::Logo, logo);
        picture.exec();
        return kept;
    };
    config::ConfigurationWindow window(m_store, parts, this);
    connect(&window, &config::ConfigurationWindow::imagingModeChanged, this, [this](const QString &mode) {
        m_values.imagingMode = mode;
        if (m_patientsPage)
            m_patientsPage->setImagingMode(mode);
    });
    connect(&window, &config::ConfigurationWindow::mediadentSwitched, this, [this](bool on) { m_values.mediadent = on; });
    connect(&window, &config::ConfigurationWindow::attachmentsFolderChanged, this, [this](const QString &folder) {
        m_values.attachmentsFolder = folder;
        if (m_patientsPage)
            m_patientsPage->setAttachmentsFolder(folder);
        if (m_attachmentsPage) {
            m_attachmentsPage->setRoot(folder);
            if (m_pages->currentIndex() == Zalaczniki)
                m_attachmentsPage->activate(patients::CurrentPatient::instance().id());
        }
    });
    connect(&window, &config::ConfigurationWindow::configurationClosed, this, [this](bool cfgWritten, bool dayChanged) {
        if (dayChanged)
            applyDaySettings();
        if (cfgWritten && m_refresher)
            m_refresher->refreshLocally(QStringLiteral("Cfg")); // the other workstations read it again too
    });
    window.showConfiguration();
}

void MainWindow::takeChangedConfiguration()
{
    if (!m_store || !m_showStepsDone)
        return;
    const config::SettingsSnapshot before = config::SettingsSnapshot::current();
    const config::SettingsSnapshot fresh = config::CfgStore(m_store).snapshot();
    if (!fresh.fromCfg)
        return; // unreadable just now: keep what the program works with
    config::SettingsSnapshot::setCurrent(fresh);
    if (!(fresh.day == before.day))
        applyDaySettings();
}

void MainWindow::applyDaySettings()
{
    if (m_startPage) {
        m_startPage->buildRows(config::SettingsSnapshot::current().day);
        m_startPage->loadToday();
    }
    if (m_schedulePage)
        m_schedulePage->applyDaySettings();
}

void MainWindow::takeFirstDoctor()
{
    // The doctor on whom the table opens: its first row.
    store::Dataset *doctors = m_store ? m_store->dataset(QStringLiteral("Lekarze")) : nullptr;
    if (doctors && doctors->isOpen() && doctors->model()->rowCount() > 0) {
        const QSqlRecord first = doctors->model()->record(0);
        schedule::CurrentDoctor::instance().set(first.value(QStringLiteral("LID")).toInt(),
                                                first.value(QStringLiteral("POZIOM")).toInt());
    } else {
        schedule::CurrentDoctor::instance().clear();
    }
    updateDoctorPanel();
}

void MainWindow::updateDoctorPanel()
{
    QString name;
    const int lid = schedule::CurrentDoctor::instance().lid();
    if (m_store && m_store->isOpen() && lid != 0)
        if (const auto doctor = schedule::DoctorRepository(m_store).byLid(lid))
            name = doctor->name;
    m_doctorPanel->setText(name);
    m_doctorPanel->setAccessibleName(name.isEmpty() ? QStringLiteral("Lekarz") : name);
}

bool MainWindow::applyCommandLine()
{
    if (m_commandLine.schedulePage)
        switchToPage(Terminarz);
    if (!m_commandLine.doctor)
        return false;
    const QString number = *m_commandLine.doctor;
    bool ok = false;
    const int lid = number.trimmed().toInt(&ok);
    if (!ok) {
        Messages::error(QStringLiteral("Niepoprawnie podany parametr \"Numer Lekarza\"\r\n"
                                       "Zostanie ustawiony pierwszy z listy Lekarz."),
                        this);
        return true;
    }
    if (const auto doctor = m_store ? schedule::DoctorRepository(m_store).byLid(lid) : std::nullopt) {
        schedule::CurrentDoctor::instance().set(doctor->lid, doctor->level);
        return true;
    }
    // The first doctor stays current.
    Messages::error(QStringLiteral("Nie można odnaleźć IDentyfikatora Lekarza=") + number, this);
    return true;
}

void MainWindow::setDoctorForms(schedule::DoctorsWindow *doctors, schedule::DoctorLegendWindow *legend)
{
    m_doctorsForm = doctors;
    m_legendForm = legend;
    connect(doctors, &schedule::DoctorsWindow::currentDoctorChosen, this, [this] {
        QTimer::singleShot(500, this, [this] {
            if (m_startPage)
                m_startPage->loadToday();
            // The appointment book shows the new doctor's week by itself once a doctor changes.
            if (currentPage() != Terminarz)
                switchToPage(Terminarz);
        });
    });
}

void MainWindow::placePage(Page page, QWidget *content)
{
    auto *layout = new QVBoxLayout(m_pages->widget(page));
    layout->setContentsMargins(2, 2, 2, 2);
    if (const char *caption = PageDefs[page].panelCaption) {
        auto *heading = new QLabel(text(caption), m_pages->widget(page));
        heading->setObjectName(text(PageDefs[page].pageName) + QStringLiteral("Caption"));
        heading->setFrameStyle(QFrame::Panel | QFrame::Raised);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        layout->addWidget(heading);
    }
    layout->addWidget(content);
}

void MainWindow::setPatientsPage(patients::PatientsPage *page)
{
    m_patientsPage = page;
    placePage(Pacjenci, page);
    m_toolBars[Pacjenci]->addActions(page->toolBarActions());
    connect(page, &patients::PatientsPage::captionChanged, this, &MainWindow::showCaption);
    connect(page, &patients::PatientsPage::refreshRequested, this, &MainWindow::refreshLocally);
    connect(page, &patients::PatientsPage::openCardRequested, this, &MainWindow::openCard);
    connect(page, &patients::PatientsPage::statementRequested, this, &MainWindow::showStatementWindow);
    connect(page, &patients::PatientsPage::interviewRequested, this, [this](int patientId) {
        chart::InterviewWindow interview(m_store, this);
        connect(&interview, &chart::InterviewWindow::refreshRequested, this, &MainWindow::refreshLocally);
        if (interview.openPatient(patientId, schedule::CurrentDoctor::instance().lid()))
            interview.exec();
    });
}

void MainWindow::setVisitsPage(visits::VisitsPage *page)
{
    m_visitsPage = page;
    placePage(Wizyty, page);
    connect(page, &visits::VisitsPage::refreshRequested, this, &MainWindow::refreshLocally);
    connect(page, &visits::VisitsPage::printRequested, this, &MainWindow::printVisit);
    connect(&patients::CurrentPatient::instance(), &patients::CurrentPatient::changed, page, [this](int patient) {
        if (currentPage() == Wizyty)
            m_visitsPage->activate(patient, schedule::CurrentDoctor::instance().lid());
    });
    connect(page, &visits::VisitsPage::historyRequested, this, [this](int patient) { showHistoryWindow(patient, true); });
}

void MainWindow::showHistoryWindow(int patientId, bool fromVisits)
{
    if (!m_store)
        return;
    // Over the patient card when it asked.
    QWidget *owner = dialogOwner();
    visits::HistoryWindow window(m_store, owner);
    connect(&window, &visits::HistoryWindow::previewRequested, this,
            [](const reports::RenderedReport &report) { reports::PrintPreviewWindow::preview(report, true); });
    connect(&window, &visits::HistoryWindow::refreshRequested, this, &MainWindow::refreshLocally);
    // A visit without a patient is refused there, before anything else follows it.
    if (!window.openPatient(patientId))
        return;
    if (fromVisits && m_patientsPage)
        m_patientsPage->selectPatient(patientId);
    window.exec();
}

QWidget *MainWindow::dialogOwner()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

void MainWindow::refreshLocally(const QString &prefix)
{
    if (m_refresher)
        m_refresher->refreshLocally(prefix);
}

void MainWindow::setInvoicesPage(billing::InvoicesPage *page)
{
    m_invoicesPage = page;
    placePage(Faktury, page);
    // Both Drukuj buttons (the list's and the invoice window's) lead to the print settings.
    connect(page, &billing::InvoicesPage::printRequested, this, &MainWindow::printInvoice);
    page->setPrintAvailable(true);
    connect(page, &billing::InvoicesPage::receiptRequested, this, &MainWindow::openReceipt);
    connect(&patients::CurrentPatient::instance(), &patients::CurrentPatient::changed, page, [this](int patient) {
        if (currentPage() == Faktury)
            m_invoicesPage->activate(patient);
    });
}

void MainWindow::printInvoice(int invoice)
{
    if (!m_store)
        return;
    if (!m_invoicePrintSettings) {
        m_invoicePrintSettings = new reports::InvoicePrintSettingsWindow(m_store, this);
        // A print with "Rejestruj również na drukarce fiskalnej POSNET" ticked goes on to the receipt.
        m_invoicePrintSettings->setReceiptAvailable(true);
        connect(m_invoicePrintSettings, &reports::InvoicePrintSettingsWindow::receiptRequested, this,
                &MainWindow::openReceipt);
    }
    if (m_invoicePrintSettings->openInvoice(invoice))
        m_invoicePrintSettings->exec();
}

void MainWindow::openReceipt(int invoice)
{
    // After a print the receipt opens over the still open print settings.
    QWidget *over = dialogOwner();
    if (auto *window = billing::ReceiptWindow::openFor(m_store, invoice, over))
        connect(window, &billing::ReceiptWindow::invoiceFiscalised, this, [this](int fiscalised) {
            if (m_invoicesPage)
                m_invoicesPage->runFilter(fiscalised);
        });
}

void MainWindow::setAttachmentsPage(imaging::AttachmentsPage *page)
{
    m_attachmentsPage = page;
    placePage(Zalaczniki, page);
    connect(&patients::CurrentPatient::instance(), &patients::CurrentPatient::changed, page, [this](int patient) {
        if (currentPage() == Zalaczniki)
            m_attachmentsPage->activate(patient);
    });
}

void MainWindow::setStatementsPage(documents::StatementsPage *page)
{
    m_statementsPage = page;
    placePage(Oswiadczenia, page);
    connect(page, &documents::StatementsPage::refreshRequested, this, &MainWindow::refreshLocally);
    connect(page, &documents::StatementsPage::printRequested, this, [this](const documents::Statement &statement) {
        QString error;
        std::optional<reports::RenderedReport> report;
        {
            BusyCursor busy;
            report = documents::statementPrintout(m_store, statement, patients::CurrentPatient::instance().id(), &error);
        }
        if (!report) {
            Messages::warning(error, this);
            return;
        }
        reports::PrintPreviewWindow::preview(*report);
    });
}

void MainWindow::setCardForm(chart::PatientCardWindow *card)
{
    m_cardForm = card;
    connect(card, &chart::PatientCardWindow::statementRequested, this, &MainWindow::showStatementWindow);
    // The card is modal, so its printouts are shown modally over it.
    connect(card, &chart::PatientCardWindow::printRequested, this,
            [](const reports::RenderedReport &report) { reports::PrintPreviewWindow::preview(report, true); });
    connect(card, &chart::PatientCardWindow::historyRequested, this, [this](int patient) { showHistoryWindow(patient, false); });
}

void MainWindow::showStatementWindow(int patientId)
{
    if (!m_store)
        return;
    QString error;
    const auto patient = documents::readStatementPatient(m_store->database(), patientId, &error);
    if (!patient) {
        Messages::warning(error.isEmpty() ? QStringLiteral("Nie wybrano Pacjenta.") : error, this);
        return;
    }
    // Over the patient card when it asked.
    QWidget *owner = dialogOwner();
    documents::StatementWindow window(m_store, m_values.attachmentsFolder, *patient, owner);
    window.exec();
}

void MainWindow::setSchedulePages(schedule::SchedulePage *schedule, schedule::StartPage *start)
{
    m_schedulePage = schedule;
    m_startPage = start;
    placePage(Terminarz, schedule);
    placePage(Start, start);
    schedule->populateToolBar(m_toolBars[Terminarz]);
    if (QToolButton *print = m_printButtons.value(Terminarz)) {
        schedule->addSecondRowWidget(print);
    }
    if (m_legendForm)
        schedule->setLegendForm(m_legendForm);
    connect(schedule, &schedule::SchedulePage::openCardRequested, this, &MainWindow::openCard);
    connect(schedule, &schedule::SchedulePage::patientChosen, this, [this](int id) {
        if (m_patientsPage)
            m_patientsPage->selectPatient(id);
    });
    connect(schedule, &schedule::SchedulePage::quickAddRequested, this, [this](int current) {
        patients::QuickAddWindow form(m_store, this);
        int added = 0;
        connect(&form, &patients::QuickAddWindow::patientAdded, &form, [&added](int id) { added = id; });
        if (current)
            form.selectPatient(current);
        form.exec();
        m_schedulePage->choosePatient(added ? added : form.selectedPatientId());
    });
    connect(schedule, &schedule::SchedulePage::addPatientRequested, this, [this] {
        // The new patient is the one booked next.
        if (const int added = openCard(0))
            m_schedulePage->choosePatient(added);
    });
    connect(schedule, &schedule::SchedulePage::refreshRequested, this, &MainWindow::refreshLocally);
    connect(schedule, &schedule::SchedulePage::todaySaved, start, &schedule::StartPage::loadToday);
    connect(schedule, &schedule::SchedulePage::occupancyClosed, this, [this] { timer(QStringLiteral("TerminTimer"))->start(); });
    connect(start, &schedule::StartPage::openCardRequested, this, [this](int id) {
        openCard(id);
        switchToPage(Pacjenci);
    });
    connect(start, &schedule::StartPage::clockDateChanged, m_clockPanel, &QWidget::setToolTip);
}

int MainWindow::openCard(int patientId)
{
    if (m_cardForm)
        m_cardForm->setCurrentDoctor(schedule::CurrentDoctor::instance().lid());
    if (!m_cardForm || !m_cardForm->openPatient(patientId))
        return 0;
    int saved = 0;
    const auto savedConnection = connect(m_cardForm, &chart::PatientCardWindow::patientSaved, this, [&saved](int id) { saved = id; });
    const auto printConnection = connect(m_cardForm, &chart::PatientCardWindow::endoPrintRequested, this, [this](const QImage &record) {
        reports::PrintPreviewWindow::preview(
            reports::endoRecordReport(record, reports::PracticeDetails::read(m_store).practice, QDate::currentDate()), true);
    });
    const auto refreshConnection = connect(m_cardForm, &chart::PatientCardWindow::refreshRequested, this, &MainWindow::refreshLocally);
    m_cardForm->setKeepCase(m_values.imagingMode == QLatin1String("2"));
    m_cardForm->exec();
    disconnect(savedConnection);
    disconnect(printConnection);
    disconnect(refreshConnection);
    if (m_patientsPage) {
        const int patient = saved ? saved : patientId;
        if (patient)
            m_patientsPage->selectPatient(patient);
        m_patientsPage->reselect();
    }
    switch (m_cardForm->returnTarget()) {
    case chart::PatientCardWindow::ReturnTarget::Schedule:
        switchToPage(Terminarz);
        break;
    case chart::PatientCardWindow::ReturnTarget::Visits:
        switchToPage(Wizyty);
        break;
    case chart::PatientCardWindow::ReturnTarget::None:
        break;
    }
    return saved;
}

void MainWindow::chooseCurrentDoctor()
{
    if (m_doctorsForm)
        m_doctorsForm->openGrowing();
}

void MainWindow::runShowSteps()
{
    if (m_showStepsDone)
        return;
    readWorkstationSettings();
    // Imaging mode: only the import of the installed program is offered.
    const QString mode = m_values.imagingMode;
    m_importItems[0]->setVisible(mode == QLatin1String("1"));
    m_importItems[1]->setVisible(mode == QLatin1String("5"));
    m_importItems[2]->setVisible(mode == QLatin1String("2"));
    if (m_values.mediadent) {
        const QString links = ProgramFolder::filePath(QStringLiteral("mediadent.dat"));
        if (!QFileInfo::exists(links)) {
            Messages::warning(QStringLiteral("Brak pliku powiązanych pól bazy danych MediaDent !\n") + links, this);
            m_values.mediadent = false; // until the program ends
        }
        // The Mediadent bridge loads its field map here.
    }
    if (m_patientsPage) {
        m_patientsPage->setImagingMode(mode);
        m_patientsPage->setAttachmentsFolder(m_values.attachmentsFolder);
    }
    // Tooth geometry, the appointment book's state and the reminder calendar load with their pages.
    showCaption(Caption);
    switchToPage(Start);
    const QString help = ProgramFolder::filePath(QStringLiteral("vortan.hlp"));
    m_helpFile = QFileInfo::exists(help) ? help : QString();
    takeConfigurationFlags();
    if (m_startPage) {
        // The day's slots, the clock's alarm and today's appointments.
        m_startPage->buildRows(config::SettingsSnapshot::current().day);
        m_startPage->startClock();
    }
    m_clockPanel->setToolTip(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    m_clock.start();
    m_clockPanel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_pages->setVisible(true);
    setEnabled(true);
    m_barButtons[Start]->setFocus();
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry()); // beside the task bar, wherever it is
    takeFirstDoctor();
    const bool skipRest = applyCommandLine();
    if (m_startPage)
        m_startPage->loadToday(); // the doctor the command line chose, or the first one
    if (!skipRest) {
        if (m_schedulePage) {
            m_schedulePage->drawWeek(QDate::currentDate());
            QTimer::singleShot(200, m_schedulePage, [page = m_schedulePage] { page->loadWeek(); });
        }
        timer(QStringLiteral("ResizeTimer"))->start();
    }
    m_showStepsDone = true;
    if (m_commandLine.help)
        Messages::information(QStringLiteral("Parametry przy starcie\n"
                                             "LEKARZ:x , gdzie x - numer identyfikatora\n"
                                             "ZAPIS - uruchomienie w trybie rejestracji (otwiera terminarz)"),
                              this);
    emit ready();
    if (config::SettingsSnapshot::current().remindOnStart && m_store)
        QTimer::singleShot(0, this, [this] { openReminders(true); });
}

void MainWindow::layOutPages()
{
    timer(QStringLiteral("ResizeTimer"))->stop();
    if (!m_schedulePage || !m_showStepsDone)
        return;
    // A resize only lays the week out again: unsaved bookings stay.
    if (!m_schedulePage->isDrawn()) {
        m_schedulePage->drawWeek(QDate::currentDate());
        m_schedulePage->loadWeek();
        m_schedulePage->selectPresentSlot(QTime::currentTime());
    }
    m_schedulePage->layoutGrid();
}

void MainWindow::reloadToday()
{
    timer(QStringLiteral("TerminTimer"))->stop();
    if (m_startPage)
        m_startPage->loadToday();
}

void MainWindow::registerWorkstation()
{
    timer(QStringLiteral("RegTimer"))->stop();
    if (m_workstations)
        m_workstations->registerThis();
    setEnabled(true);
    store::Dataset *doctors = m_store ? m_store->dataset(QStringLiteral("Lekarze")) : nullptr;
    if (doctors && doctors->isOpen() && doctors->model()->rowCount() == 0) {
        if (m_startupMessagesHeld)
            m_noDoctorsWarningWaits = true;
        else
            warnNoDoctors();
    }
}

void MainWindow::warnNoDoctors()
{
    m_noDoctorsWarningWaits = false;
    Messages::warning(QStringLiteral("Nie ma wprowadzonych danych o Lekarzu."), this);
    timer(QStringLiteral("LekarzTimer"))->start();
}

void MainWindow::holdStartupMessages(bool hold)
{
    m_startupMessagesHeld = hold;
    if (!hold && m_noDoctorsWarningWaits)
        warnNoDoctors();
}

void MainWindow::chooseDoctorAfterWarning()
{
    timer(QStringLiteral("LekarzTimer"))->stop();
    chooseCurrentDoctor();
}

void MainWindow::openHelpContents()
{
    if (!m_helpFile.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
}

bool MainWindow::confirmClose()
{
    if (!Messages::confirm(QStringLiteral("Czy zakończyć działnie programu ?"), this))
        return false;
    // Bookings not yet written are written now; when that fails the program stays open unless
    // the user lets them go.
    if (m_schedulePage && !m_schedulePage->leave()
        && !Messages::confirm(QStringLiteral("Zmiany w terminarzu nie zostały zapisane.\r\nCzy mimo to zakończyć program ?"), this))
        return false;
    backUpWhenAsked();
    return true;
}

void MainWindow::showBackupWindow()
{
    // What the book holds unsaved goes into the database (and so into the copy) first.
    if (m_schedulePage && m_showStepsDone && !m_schedulePage->leave())
        return;
    store::BackupWindow window(m_store, this);
    connect(&window, &store::BackupWindow::databaseRestored, this, [this] {
        if (m_refresher)
            m_refresher->refreshLocally(QString());
    });
    window.prepare();
    window.exec();
}

void MainWindow::backUpWhenAsked()
{
    if (!m_store || !m_store->isOpen() || m_store->location().isServer())
        return; // a server's database is backed up on the server
    const QVariantMap cfg = config::CfgStore(m_store).read().value_or(QVariantMap());
    if (cfg.value(QStringLiteral("BACKUPAFTERCLOSE")).toString().trimmed() != QLatin1String("T"))
        return;
    store::BackupWindow(m_store, this).backUpAtProgramEnd();
}

void MainWindow::closeWithoutQuestions()
{
    if (m_closingWithoutQuestions)
        return;
    m_closingWithoutQuestions = true;
    if (m_schedulePage && m_showStepsDone)
        m_schedulePage->leave();
    close();
    // Whatever dialog was open, the program ends; the store's closing removes this workstation.
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closingWithoutQuestions && !confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (QTimer *resize = timer(QStringLiteral("ResizeTimer")))
        resize->start();
}

} // namespace vortan::app
