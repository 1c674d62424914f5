#include "patientsbench.h"

#include "patients/patientlistquery.h"
#include "patients/windows/patientspage.h"
#include "patients/windows/tpacjentform.h"
#include "store/storeui.h"
#include "store/td.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace vortan;

namespace {

class QuietUi : public store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
    void showError(const QString &) override {}
};

qint64 median(int runs, const std::function<void()> &setUp, const std::function<void()> &work)
{
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        setUp();
        QElapsedTimer clock;
        clock.start();
        work();
        times << clock.nsecsElapsed() / 1000;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void report(const char *what, qint64 microseconds, int goalMs)
{
    QTextStream(stdout) << "  " << what << ": " << QString::number(microseconds / 1000.0, 'f', 1) << " ms (goal "
                        << goalMs << " ms)\n";
}

} // namespace

void measurePatientRegister(const QString &programFolder, int runs)
{
    qputenv("VORTAN_HOME", programFolder.toUtf8());
    QuietUi ui;
    store::TD td(&ui);
    if (td.Open() != store::TD::OpenResult::Opened)
        return;
    store::Dataset *list = td.dataset(QStringLiteral("PacjenciQ"));
    patients::PatientsPage page(&td, nullptr, nullptr);
    QTextStream(stdout) << "Patient register (seeded database)\n";

    const auto openWith = [&](const patients::PatientListQuery &query) {
        list->setStatement(query.sql, query.values);
        list->open(td.database());
        list->model()->rowCount(); // the first batch, as a view asks for it
    };
    report("first screen of the list", median(runs, [] {}, [&] { openWith(patients::allPatients()); }), 100);
    report("name filter \"KOW\"",
           median(runs, [] {}, [&] { openWith(patients::nameFilter(QStringLiteral("KOW"), QString())); }), 30);

    openWith(patients::allPatients());
    int row = 0;
    report("selection step",
           median(runs, [&] { page.list()->setCurrentIndex(page.list()->model()->index(++row * 7, 1)); },
                  [&] { page.SearchTimerTimer(); }),
           20);

    patients::TPacjentForm quickAdd(&td);
    const QStringList jumps = {QStringLiteral("Sz"), QStringLiteral("Wo"), QStringLiteral("Ż"), QStringLiteral("Ka"),
                               QStringLiteral("Ło")};
    int jump = 0;
    report("quick-add jump",
           median(runs, [&] { quickAdd.searchSurnameField()->clear(); },
                  [&] { quickAdd.searchSurnameField()->insert(jumps.at(jump++ % jumps.size())); }),
           10);

    patients::SearchCriteria contains;
    contains.address = QStringLiteral("Słowackiego");
    report("search window \"contains\" (address)", median(runs, [] {}, [&] { openWith(patients::search(contains)); }),
           300);
}
