#pragma once

#include "commandline.h"
#include "runtimevalues.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <QVector>

class QDateEdit;
class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace vortan::store {
class DataStore;
}
namespace vortan::patients {
class PatientsPage;
}
namespace vortan::chart {
class PatientCardWindow;
}
namespace vortan::billing {
class InvoicesPage;
}
namespace vortan::reports {
class InvoicePrintSettingsWindow;
}
namespace vortan::visits {
class VisitsPage;
}
namespace vortan::imaging {
class AttachmentsPage;
}
namespace vortan::documents {
class StatementsPage;
}
namespace vortan::schedule {
class SchedulePage;
class StartPage;
class DoctorLegendWindow;
class DoctorsWindow;
}

namespace vortan::app {

class Refresher;
class ConnectedUsersWindow;
class Workstations;

// The main window: seven pages reached through the buttons of the left-hand bar, each with its own
// tool bar docked at the top, the menus, the status bar and the window's timers.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum Page { Start, Pacjenci, Wizyty, Faktury, Terminarz, Oswiadczenia, Zalaczniki, PageCount };

    static const QString Caption;

    explicit MainWindow(QWidget *parent = nullptr);

    void setStore(store::DataStore *store);
    void setCommandLine(const CommandLine &commandLine) { m_commandLine = commandLine; }
    void setWorkstationNetwork(Workstations *workstations, Refresher *refresher);
    void setSystemForm(ConnectedUsersWindow *form) { m_systemForm = form; }
    void setDoctorForms(schedule::DoctorsWindow *doctors, schedule::DoctorLegendWindow *legend);
    schedule::DoctorsWindow *doctorsForm() const { return m_doctorsForm; }
    schedule::DoctorLegendWindow *legendForm() const { return m_legendForm; }
    void setPatientsPage(patients::PatientsPage *page);
    patients::PatientsPage *patientsPage() const { return m_patientsPage; }
    // The appointment book and the start page's day list.
    void setSchedulePages(schedule::SchedulePage *schedule, schedule::StartPage *start);
    schedule::SchedulePage *schedulePage() const { return m_schedulePage; }
    schedule::StartPage *startPage() const { return m_startPage; }
    // The WIZYTY page; it follows the current patient while it is in front.
    void setVisitsPage(visits::VisitsPage *page);
    visits::VisitsPage *visitsPage() const { return m_visitsPage; }
    void setInvoicesPage(billing::InvoicesPage *page);
    billing::InvoicesPage *invoicesPage() const { return m_invoicesPage; }
    // The fiscal receipt window for the invoice (from the FAKTURY page or after printing it).
    void openReceipt(int invoice);
    // The ZAŁĄCZNIKI page; it follows the current patient while it is in front.
    void setAttachmentsPage(imaging::AttachmentsPage *page);
    imaging::AttachmentsPage *attachmentsPage() const { return m_attachmentsPage; }
    // The "Druki" page of the practice's statements.
    void setStatementsPage(documents::StatementsPage *page);
    documents::StatementsPage *statementsPage() const { return m_statementsPage; }
    void setCardForm(chart::PatientCardWindow *card);
    chart::PatientCardWindow *cardForm() const { return m_cardForm; }
    // Opens the patient card (0: a new patient) modally; afterwards the register follows the patient.
    // The patient saved, 0 when the card was closed without saving.
    int openCard(int patientId);
    ConnectedUsersWindow *systemForm() const { return m_systemForm; }
    QString refreshPanelText() const;

    const RunTimeValues &values() const { return m_values; }
    int currentPage() const;
    QToolButton *barButton(Page page) const { return m_barButtons.value(page); }
    QToolBar *pageToolBar(Page page) const { return m_toolBars.value(page); }
    QMenu *programMenu() const { return m_programMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QTimer *timer(const QString &name) const;
    bool showStepsDone() const { return m_showStepsDone; }

    // Switches pages the way the bar buttons do.
    void switchToPage(Page page);

    // Later start-up messages (the doctor warning, the doctors window) wait while held; released,
    // the ones that waited appear. Held while the screen is checked, so nothing opens on top of
    // the resolution message.
    void holdStartupMessages(bool hold);

signals:
    void ready(); // shown, enabled and every show step done

public slots:
    void runShowSteps();
    void showStartPage() { switchToPage(Start); }
    void showPatientsPage() { switchToPage(Pacjenci); }
    void showVisitsPage() { switchToPage(Wizyty); }
    void showInvoicesPage() { switchToPage(Faktury); }
    // The print settings window on the invoice.
    void printInvoice(int invoice);
    void showSchedulePage() { switchToPage(Terminarz); }
    void showStatementsPage() { switchToPage(Oswiadczenia); }
    void showAttachmentsPage() { switchToPage(Zalaczniki); }

    void layOutPages();
    void registerWorkstation();
    void chooseDoctorAfterWarning();
    void reloadToday();
    void closeProgram() { close(); }
    // Closing asked for by the system (logout, shutdown, kill): as "Zamknij", without any question;
    // the appointment book's unsaved changes are written first.
    void closeWithoutQuestions();
    void showBackupWindow();
    void showConfiguration();
    // "Przypomnij": the reminder window for the start page's date.
    void showReminders();
    // The statement document filled in for a patient ("Oświadczenie").
    void showStatementWindow(int patientId);
    // "Historia Pacjenta" for the patient; fromVisits: the visit list's patient becomes current.
    void showHistoryWindow(int patientId, bool fromVisits);
    // The service repairs of the "Pomoc" menu.
    void removeDuplicatePatients();
    void tieOrphanVisits();
    void openHelpContents();
    void showConnectedUsers();
    // "Na bieżący tydzień", "Na bieżący i następny tydzień", "Na cztery najbliższe tygodnie".
    void printSchedule(int weeks);
    // The visit's sheet in the preview, modally.
    void printVisit(int visitId);
    void chooseCurrentDoctor();
    // The caption the pages set; a remote refresh marks it with " *" and restores it afterwards.
    void showCaption(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A change written here: this workstation's lists read it again and the others are told.
    void refreshLocally(const QString &prefix);
    // What a message or window opened from here stands over: the open modal window, else this.
    QWidget *dialogOwner();

    void buildWindow(); // the creation step: runs before the data store exists
    bool confirmClose();
    // The backup the practice asked for at every program end (local database only).
    void backUpWhenAsked();
    void warnNoDoctors();
    QTimer *addTimer(const char *name, int interval);
    void createTimers();
    void createPages();
    void createMenus();
    void createStatusBar();
    void createPrintMenus();
    void createReportsMenu(QMenu *menu);
    void createReminderControls();
    void openReminders(bool atStart);
    void readWorkstationSettings();
    void takeConfigurationFlags();
    // The configuration row changed (here or at another workstation): every page takes it now.
    void takeChangedConfiguration();
    void applyDaySettings();
    void takeFirstDoctor();
    bool applyCommandLine(); // true when the remaining show steps are skipped
    void updateDoctorPanel();
    void setServiceItemsVisible(bool visible);
    void placePage(Page page, QWidget *content);

    store::DataStore *m_store = nullptr;
    Workstations *m_workstations = nullptr;
    Refresher *m_refresher = nullptr;
    ConnectedUsersWindow *m_systemForm = nullptr;
    schedule::DoctorsWindow *m_doctorsForm = nullptr;
    schedule::DoctorLegendWindow *m_legendForm = nullptr;
    patients::PatientsPage *m_patientsPage = nullptr;
    schedule::SchedulePage *m_schedulePage = nullptr;
    schedule::StartPage *m_startPage = nullptr;
    chart::PatientCardWindow *m_cardForm = nullptr;
    visits::VisitsPage *m_visitsPage = nullptr;
    billing::InvoicesPage *m_invoicesPage = nullptr;
    reports::InvoicePrintSettingsWindow *m_invoicePrintSettings = nullptr;
    imaging::AttachmentsPage *m_attachmentsPage = nullptr;
    documents::StatementsPage *m_statementsPage = nullptr;
    CommandLine m_commandLine;
    RunTimeValues m_values;
    bool m_showStepsDone = false;
    bool m_cfgOpen = false;
    bool m_closingWithoutQuestions = false;
    bool m_startupMessagesHeld = false;
    bool m_noDoctorsWarningWaits = false;
    bool m_remoteRefreshRunning = false;
    bool m_switchingPages = false; // the bar buttons pressed by a switch do not switch again
    QString m_caption;
    QString m_helpFile;

    QStackedWidget *m_pages = nullptr;
    QToolBar *m_topBar = nullptr;
    QVector<QToolButton *> m_barButtons;
    QVector<QToolBar *> m_toolBars;
    QHash<int, QToolButton *> m_printButtons; // "Drukuj Terminarz", "Zestawienie"
    QDateEdit *m_reminderDate = nullptr;  // the start page's "Data, na którą przypomnieć wizyty"
    QButtonGroup *m_barGroup = nullptr;
    QMenu *m_programMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QList<QAction *> m_serviceItems;
    QList<QAction *> m_importItems; // Trophy, KODAK, VixWin
    QToolButton *m_doctorPanel = nullptr;
    QLabel *m_refreshPanel = nullptr;
    QLabel *m_databasePanel = nullptr;
    QLabel *m_clockPanel = nullptr;
    QTimer m_clock;
};

} // namespace vortan::app
