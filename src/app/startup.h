#pragma once

#include "commandline.h"
#include "singleinstance.h"
#include "splashwindow.h"
#include "mainwindow.h"
#include "app/workstations/refresher.h"
#include "app/workstations/refreshlistener.h"
#include "app/workstations/refreshsender.h"
#include "connecteduserswindow.h"
#include "app/workstations/workstations.h"

#include "core/widgets/waitwindow.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>

namespace vortan {
namespace store {
class StoreUi;
class DataStore;
} // namespace store
} // namespace vortan

namespace vortan::app {

// The launch of the program: the single-instance guard, the splash window, the windows created in
// their fixed order with the data store second, the screen check and the main window's start.
class Startup : public QObject
{
    Q_OBJECT
public:
    // ui answers the data store's questions; the program passes its windowed one.
    Startup(const QStringList &arguments, store::StoreUi *ui, QObject *parent = nullptr);
    ~Startup() override;

    // Runs up to the point where the event loop takes over. False: the process ends now with
    // exitCode() (second instance, /service, no database, screen too small).
    bool launch();
    int exitCode() const { return m_exitCode; }
    // Stands in for the primary screen's size in the screen check.
    void setScreenSize(const QSize &size) { m_screenSize = size; }

    MainWindow *mainForm() const { return m_main; }
    store::DataStore *store() const { return m_store.get(); }
    WaitWindow *workForm() const { return m_work; }
    Refresher *refresher() const { return m_refresher.get(); }
    Workstations *workstations() const { return m_workstations.get(); }
    RefreshListener *listener() const { return m_listener.get(); }

private:
    void showMainWindow();
    void startWorkstationNetwork();
    void shutdown();

    QStringList m_arguments;
    CommandLine m_commandLine;
    store::StoreUi *m_ui;
    SingleInstance m_instance;
    int m_exitCode = 0;
    QSize m_screenSize;
    QPointer<SplashWindow> m_splash;
    QPointer<MainWindow> m_main;
    QPointer<WaitWindow> m_work;
    std::unique_ptr<store::DataStore> m_store;
    std::unique_ptr<Workstations> m_workstations;
    std::unique_ptr<RefreshSender> m_sender;
    std::unique_ptr<Refresher> m_refresher;
    std::unique_ptr<RefreshListener> m_listener;
};

} // namespace vortan::app
