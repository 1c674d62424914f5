#include "startup.h"

#include "core/dates.h"

#include "splashwindow.h"
#include "mainwindow.h"

#include "core/applog.h"
#include "core/widgets/messages.h"
#include "core/widgets/waitwindow.h"
#include "chart/toothdictionary.h"
#include "chart/windows/patientcardwindow.h"
#include "patients/sharedpatientlists.h"
#include "patients/windows/patientspage.h"
#include "schedule/windows/schedulepage.h"
#include "schedule/windows/startpage.h"
#include "schedule/windows/doctorlegendwindow.h"
#include "schedule/windows/doctorswindow.h"
#include "visits/windows/visitspage.h"
#include "billing/windows/invoicespage.h"
#include "store/datastore.h"

#include <QApplication>
#include <QHostInfo>
#include <QScreen>
#include <QTimer>

namespace vortan::app {

Startup::Startup(const QStringList &arguments, store::StoreUi *ui, QObject *parent)
    : QObject(parent), m_arguments(arguments), m_commandLine(CommandLine::parse(arguments)), m_ui(ui)
{
}

Startup::~Startup()
{
    shutdown();
    delete m_main;
    delete m_splash;
}

bool Startup::launch()
{
    usePolishLocale(); // Polish dates and numbers whatever the session's LANG
    QCoreApplication::setApplicationName(QStringLiteral("VORTAN DEMO"));
    if (!m_instance.acquire())
        return false; // another instance runs: end silently
    if (m_commandLine.service)
        return false;

    m_splash = new SplashWindow;
    m_splash->show();
    QCoreApplication::processEvents();

    // The windows in their fixed order; the data store is the second object made.
    m_main = new MainWindow;
    m_main->setCommandLine(m_commandLine);
    m_main->holdStartupMessages(true); // until the screen has been found large enough
    QCoreApplication::processEvents();

    m_store = std::make_unique<store::DataStore>(m_ui);
    patients::setUpSharedPatientLists(m_store.get());
    connect(m_store.get(), &store::DataStore::opened, m_main, [this] {
        m_main->timer(QStringLiteral("RegTimer"))->start();
    });
    if (m_store->Open() != store::DataStore::OpenResult::Opened) {
        m_exitCode = 1;
        delete m_splash;
        return false;
    }
    m_main->setStore(m_store.get());
    // A new database, or an older one made without them, gets our tooth pictures and textures.
    if (QString error; !chart::ToothDictionary::install(m_store.get(), &error))
        AppLog::write(QStringLiteral("Słownik zębów: ") + error);
    auto *doctors = new schedule::DoctorsWindow(m_store.get(), m_main);
    m_main->setCardForm(new chart::PatientCardWindow(m_store.get(), m_main));
    m_splash->appendLine(QStringLiteral("Podłączona baza danych:"));
    m_splash->appendLine(m_store->databaseString());
    QCoreApplication::processEvents();

    m_work = new WaitWindow(m_main);
    QCoreApplication::processEvents();

    startWorkstationNetwork();
    m_main->setSystemForm(new ConnectedUsersWindow(m_store.get(), m_workstations.get(), m_main));
    m_main->setDoctorForms(doctors, new schedule::DoctorLegendWindow(m_store.get(), m_main));
    m_main->setPatientsPage(new patients::PatientsPage(m_store.get()));
    m_main->setSchedulePages(new schedule::SchedulePage(m_store.get()), new schedule::StartPage(m_store.get()));
    m_main->setVisitsPage(new visits::VisitsPage(m_store.get()));
    m_main->setInvoicesPage(new billing::InvoicesPage(m_store.get()));

    m_splash->appendLine(QStringLiteral("uruchamianie programu..."));
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Startup::shutdown);
    QTimer::singleShot(200, this, &Startup::showMainWindow);
    return true;
}

void Startup::startWorkstationNetwork()
{
    const WorkstationAddresses addresses = WorkstationAddresses::detect(Workstations::serverSeenAddress(m_store.get()));
    const quint16 port = RefreshListener::configuredPort();
    m_workstations = std::make_unique<Workstations>(m_store.get(), addresses);
    m_sender = std::make_unique<RefreshSender>(QHostInfo::localHostName(), port);
    m_refresher = std::make_unique<Refresher>(m_store.get(), m_workstations.get(), m_sender.get(),
                                              m_main->timer(QStringLiteral("RefTimer")));
    m_listener = std::make_unique<RefreshListener>();
    // Workstations named for tests share one machine: each listens on its own address only.
    const QHostAddress listenOn = qEnvironmentVariableIsEmpty("VORTAN_WORKSTATION_IP")
                                      ? QHostAddress(QHostAddress::AnyIPv4)
                                      : QHostAddress(addresses.last());
    m_listener->listen(listenOn, port);
    connect(m_listener.get(), &RefreshListener::messageReceived, m_refresher.get(), &Refresher::queueRemoteRefresh);
    m_main->setWorkstationNetwork(m_workstations.get(), m_refresher.get());
}

void Startup::showMainWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = m_screenSize.isValid() ? m_screenSize : screen ? screen->size() : QSize();
    delete m_splash;
    if (size.width() < 800 || size.height() < 600) {
        Messages::warning(QStringLiteral("Minimalna rozdzielczość pracy programu to 800x600 punktów.\n\n"
                                         "Niestety dalsza praca programu przy takich ustawieniach systemu\n"
                                         "jest niemożliwa i nastąpi teraz jego zamknięcie"));
        m_exitCode = 1;
        QCoreApplication::exit(1);
        return;
    }
    m_main->show();
    m_main->holdStartupMessages(false);
}

void Startup::shutdown()
{
    m_listener.reset();
    if (m_store)
        m_store->Close();
}

} // namespace vortan::app
