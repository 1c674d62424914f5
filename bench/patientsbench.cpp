#include "patientsbench.h"

#include "benchsupport.h"

#include "patients/patientlistquery.h"
#include "patients/windows/patientspage.h"
#include "patients/windows/quickaddwindow.h"
#include "store/datastore.h"

#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextStream>


using namespace vortan;
using bench::medianMs;
using bench::report;

void measurePatientRegister(const QString &programFolder, int runs)
{
    qputenv("VORTAN_HOME", programFolder.toUtf8());
    bench::QuietUi ui;
    store::DataStore td(&ui);
    if (td.Open() != store::DataStore::OpenResult::Opened)
        return;
    store::Dataset *list = td.dataset(QStringLiteral("PacjenciQ"));
    patients::PatientsPage page(&td, nullptr, nullptr);
    QTextStream(stdout) << "Patient register (seeded database)\n";

    const auto openWith = [&](const patients::PatientListQuery &query) {
        list->setStatement(query.sql, query.values);
        list->open(td.database());
        list->model()->rowCount(); // the first batch, as a view asks for it
    };
    report("first screen of the list", medianMs(runs, [&] { openWith(patients::allPatients()); }), 100);
    report("name filter \"KOW\"",
           medianMs(runs, [&] { openWith(patients::nameFilter(QStringLiteral("KOW"), QString())); }), 30);

    openWith(patients::allPatients());
    int row = 0;
    report("selection step",
           medianMs(runs, [&] { page.SearchTimerTimer(); },
                    [&] { page.list()->setCurrentIndex(page.list()->model()->index(++row * 7, 1)); }),
           20);

    patients::QuickAddWindow quickAdd(&td);
    const QStringList jumps = {QStringLiteral("Sz"), QStringLiteral("Wo"), QStringLiteral("Ż"), QStringLiteral("Ka"),
                               QStringLiteral("Ło")};
    int jump = 0;
    report("quick-add jump",
           medianMs(runs, [&] { quickAdd.searchSurnameField()->insert(jumps.at(jump++ % jumps.size())); },
                    [&] { quickAdd.searchSurnameField()->clear(); }),
           10);

    patients::SearchCriteria contains;
    contains.address = QStringLiteral("Słowackiego");
    report("search window \"contains\" (address)", medianMs(runs, [&] { openWith(patients::search(contains)); }),
           300);
}
