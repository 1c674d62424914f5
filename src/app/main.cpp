#include "startup.h"
#include "terminationsignals.h"
#include "widgetstoreui.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Before any thread exists (the database client's included), so that all of them inherit it.
    vortan::app::TerminationSignals::block();
    QApplication app(argc, argv);
    QTranslator qtPolish;
    if (qtPolish.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPolish);

    vortan::app::TerminationSignals termination;
    vortan::app::WidgetStoreUi ui;
    vortan::app::Startup startup(app.arguments().mid(1), &ui);
    if (!startup.launch())
        return startup.exitCode();
    QObject::connect(&termination, &vortan::app::TerminationSignals::received, startup.mainForm(),
                     &vortan::app::MainWindow::closeWithoutQuestions);
    return app.exec();
}
