#include "startup.h"
#include "widgetstoreui.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTranslator qtPolish;
    if (qtPolish.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPolish);

    vortan::app::WidgetStoreUi ui;
    vortan::app::Startup startup(app.arguments().mid(1), &ui);
    if (!startup.launch())
        return startup.exitCode();
    return app.exec();
}
