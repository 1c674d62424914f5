#include "chartbench.h"

#include "benchsupport.h"

#include "chart/cardstore.h"
#include "chart/chartpainter.h"
#include "chart/texturecache.h"
#include "chart/toothdictionary.h"
#include "chart/toothstate.h"
#include "chart/windows/chartpage.h"
#include "chart/windows/patientcardwindow.h"
#include "store/databasecreator.h"
#include "store/datastore.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

using namespace vortan;
using namespace vortan::chart;

namespace {

// Every tooth busy: crowns, bridges, root canals, fillings, implants, missing teeth.
ChartStates fullChart()
{
    ChartStates teeth;
    const int states[] = {ToothState::Crown, 4, 5, ToothState::RootCanal, 7, 9, 12, 13, ToothState::Missing, 2, 6, 17};
    int i = 0;
    for (int tooth : ChartStates::teeth()) {
        QString state = ToothState::applied(ToothState::cleared(), ToothState::CariesOrFilling, ToothState::Done, 1 + i % 5);
        state = ToothState::applied(state, states[i % std::size(states)], i % 2 ? ToothState::Done : ToothState::Planned, 0);
        teeth.setState(tooth, state);
        ++i;
    }
    return teeth;
}

} // namespace

void measureChart(int runs)
{
    QTextStream(stdout) << "Dental chart\n";
    QTemporaryDir folder;
    QString error;
    if (!store::DatabaseCreator::createDelivered(folder.filePath(QStringLiteral("DANE/vortan.fdb")), &error)) {
        QTextStream(stderr) << error << "\n";
        return;
    }
    const QByteArray previousHome = qgetenv("VORTAN_HOME");
    qputenv("VORTAN_HOME", folder.path().toLocal8Bit());
    {
        bench::QuietUi ui;
        store::DataStore td(&ui);
        if (td.Open() != store::DataStore::OpenResult::Opened)
            return;
        QSqlQuery patient(td.database());
        patient.exec(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                    "values (1, 'NOWAK', 'JAN', '1970-01-01', 'F')"));
        CardStore cards(&td);
        std::optional<CardData> card = cards.load(1, &error);
        if (!card) {
            QTextStream(stderr) << error << "\n";
            return;
        }
        card->teeth = fullChart();
        if (cards.save(*card, &error) != CardStore::SaveResult::Saved) {
            QTextStream(stderr) << error << "\n";
            return;
        }

        PatientCardWindow window(&td);
        window.resize(1024, 720);
        // The first opening installs the tooth pictures and fills the texture files.
        if (!window.openPatient(1) || window.chartPage()->teeth().state(11) == ToothState::cleared()) {
            QTextStream(stderr) << "the card did not open with its chart\n";
            return;
        }
        window.show();
        QApplication::processEvents();
        bench::report(QStringLiteral("opening a card with a full chart (64 pictures)"),
                      bench::medianMs(runs, [&] { window.openPatient(1); }), 100);

        ChartPage *page = window.chartPage();
        window.findChild<QTabWidget *>(QStringLiteral("KP"))->setCurrentWidget(page);
        QApplication::processEvents();
        // Crowns planned and done in turn on tooth 12 (a bridge neighbour), so every click changes it.
        int click = 0;
        bench::report(QStringLiteral("one state click repainted"), bench::medianMs(runs * 4, [&] {
                          const bool done = click++ % 2;
                          page->toolbars()->setCurrentIndex(done ? 1 : 0);
                          page->stateButton(done ? QStringLiteral("d3") : QStringLiteral("p3"))->setChecked(true);
                          page->recordStateOnTooth(12, {24, 20}, Qt::LeftButton);
                          page->repaint();
                      }), 5);

        const ToothDictionary dictionary = ToothDictionary::load(td.database());
        TextureCache textures(folder.path(), TextureCache::configurationOf(td.database()));
        const ChartPainter painter(&dictionary, &textures);
        const ChartStates teeth = fullChart();
        bench::report(QStringLiteral("painting the 64 pictures"), bench::medianMs(runs * 4, [&] {
                          for (int tooth : ChartStates::teeth()) {
                              painter.glyph(tooth, teeth);
                              ChartPainter::diagram(tooth, teeth.state(tooth), teeth.type(tooth));
                          }
                      }), 20);
        window.hide();
    }
    qputenv("VORTAN_HOME", previousHome);
}
