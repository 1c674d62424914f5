#include "patientsbench.h"

#include "benchsupport.h"

#include "patients/patientlistquery.h"
#include "patients/sharedpatientlists.h"
#include "patients/windows/patientspage.h"
#include "patients/windows/quickaddwindow.h"
#include "store/datastore.h"

#include <QLineEdit>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

using namespace vortan;
using bench::engineMs;
using bench::medianMs;
using bench::report;

void measurePatientRegister(const QString &programFolder, int runs)
{
    qputenv("VORTAN_HOME", programFolder.toUtf8());
    bench::QuietUi ui;
    store::DataStore td(&ui);
    patients::setUpSharedPatientLists(&td);
    if (td.Open() != store::DataStore::OpenResult::Opened)
        return;
    const QSqlDatabase db = td.database();
    store::Dataset *list = td.dataset(QStringLiteral("PacjenciQ"));
    patients::PatientsPage page(&td);
    QTextStream(stdout) << "Patient register (seeded database, " << list->model()->rowCount() << " patients)\n";

    const auto openWith = [&](const patients::PatientListQuery &query) {
        list->setStatement(query.sql, query.values);
        list->open(db);
    };
    const auto compared = [&](const QString &what, const patients::PatientListQuery &query, int goal) {
        report(what, medianMs(runs, [&] { openWith(query); }), goal, engineMs(runs, db, query.sql, query.values));
    };
    compared(QStringLiteral("whole list, read at open"), patients::allPatients(), 1000);
    compared(QStringLiteral("name filter \"KOW\""), patients::nameFilter(QStringLiteral("KOW"), QString()), 30);
    patients::SearchCriteria contains;
    contains.address = QStringLiteral("Słowackiego");
    compared(QStringLiteral("search window \"contains\" (address)"), patients::search(contains), 300);

    openWith(patients::allPatients());
    QSqlQueryModel *model = list->model();
    const int count = model->rowCount();
    if (count == 0)
        return;
    const auto idAt = [&](int row) { return model->record(row).value(QStringLiteral("ID")).toInt(); };
    int row = 0;
    const store::Dataset *patient = td.dataset(QStringLiteral("Pacjenci"));
    report(QStringLiteral("selection step"),
           medianMs(runs, [&] { page.showSelectedPatient(); },
                    [&] { page.list()->setCurrentIndex(model->index(++row * 7 % count, 1)); }),
           20, engineMs(runs, db, QString(patient->sql()).replace(QStringLiteral(":ID"), QStringLiteral("?")), {idAt(count / 2)}));

    // Re-selecting a patient (after the card, from the appointment book, after a search): his row
    // is looked up. The first look-up after a read builds the index.
    const QList<int> far = {idAt(count - 1), idAt(count / 2), idAt(count / 3), idAt(1), idAt(count - 2)};
    int pick = 0;
    report(QStringLiteral("re-selecting a patient, first after a read"),
           medianMs(runs, [&] { page.selectPatient(far.at(pick++ % far.size())); }, [&] { list->refresh(); }), 50);
    report(QStringLiteral("re-selecting a patient"),
           medianMs(runs, [&] { page.selectPatient(far.at(pick++ % far.size())); }), 5);
    page.searchTimer()->stop();

    patients::QuickAddWindow quickAdd(&td);
    const QStringList jumps = {QStringLiteral("Sz"), QStringLiteral("Wo"), QStringLiteral("Ż"), QStringLiteral("Ka"),
                               QStringLiteral("Ło")};
    int jump = 0;
    report(QStringLiteral("quick-add jump"),
           medianMs(runs, [&] { quickAdd.searchSurnameField()->insert(jumps.at(jump++ % jumps.size())); },
                    [&] { quickAdd.searchSurnameField()->clear(); }),
           10);
}
