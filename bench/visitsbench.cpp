#include "visitsbench.h"

#include "benchsupport.h"
#include "bulkwrites.h"
#include "demoseeder.h"

#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/datastore.h"
#include "visits/visitphotos.h"
#include "visits/visitrepository.h"
#include "visits/visitsession.h"
#include "visits/windows/visitmodels.h"
#include "visits/windows/visitspage.h"
#include "visits/windows/visitwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include <memory>

using namespace vortan;
using bench::engineMs;
using bench::medianMs;
using bench::report;

namespace {

constexpr int Patients = 100000;
constexpr int Visits = 1000000;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The kept bench practice: $VORTAN_BENCH_DATA, else a folder in the temporary folder.
QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("VORTAN_BENCH_DATA");
    return chosen.isEmpty() ? QDir::temp().filePath(QStringLiteral("vortan-bench-visits")) : chosen;
}

int count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// Seeds the practice unless a complete one is already there.
bool preparePractice(const QString &folder)
{
    const QString database = QDir(folder).filePath(QStringLiteral("DANE/vortan.fdb"));
    QString error;
    if (QFileInfo::exists(database)) {
        bool complete = false;
        {
            const QSqlDatabase db = store::Connection::open(QStringLiteral("bench-visits-check"), database, &error);
            complete = db.isOpen() && count(db, QStringLiteral("select count(*) from PACJENCI")) >= Patients
                       && count(db, QStringLiteral("select count(*) from WIZYTY")) >= Visits;
        }
        store::Connection::close(QStringLiteral("bench-visits-check"));
        if (complete) {
            out() << "  kept practice: " << database << "\n" << Qt::flush;
            return true;
        }
        QFile::remove(database); // an interrupted seeding: made again
    }
    if (!store::DatabaseCreator::createDelivered(database, &error)) {
        QTextStream(stderr) << error << "\n";
        return false;
    }
    admin::SeedOptions options;
    options.patients = Patients;
    options.doctors = 15;
    options.weeks = 0;
    options.visits = Visits;
    options.imagesFolder = QDir(folder).filePath(QStringLiteral("DANE/IMG"));
    admin::SeedResult seeded;
    QElapsedTimer clock;
    clock.start();
    {
        auto quick = std::make_unique<admin::BulkWrites>(database);
        {
            const QSqlDatabase db = store::Connection::open(QStringLiteral("bench-visits"), database, &error);
            seeded = admin::DemoSeeder::seed(db, options);
        }
        store::Connection::close(QStringLiteral("bench-visits"));
    }
    if (!seeded.ok()) {
        QTextStream(stderr) << seeded.error << "\n";
        return false;
    }
    out() << "  seeded " << seeded.patients << " patients, " << seeded.visits << " visits, " << seeded.costLines
          << " cost lines in " << clock.elapsed() / 1000 << " s\n" << Qt::flush;
    return true;
}

} // namespace

QString keptVisitsPractice()
{
    const QString folder = benchFolder();
    return preparePractice(folder) ? folder : QString();
}

void measureVisits(int runs)
{
    out() << "Visits\n" << Qt::flush;
    const QString folder = benchFolder();
    if (!preparePractice(folder))
        return;
    qputenv("VORTAN_HOME", folder.toUtf8());
    bench::QuietUi ui;
    store::DataStore td(&ui);
    if (td.Open() != store::DataStore::OpenResult::Opened)
        return;
    const QSqlDatabase db = td.database();
    visits::VisitRepository repository(&td);

    // Patients spread over the register, each with a few visits.
    QList<int> patients;
    for (int step = 1; step <= 9; ++step)
        patients << Patients * step / 10;
    int pick = 0;

    visits::VisitsPage page(&td);
    const auto listFilter = [&](int patient) {
        visits::VisitFilter filter;
        filter.patient = patient;
        return visits::VisitRepository::listStatement(filter);
    };
    const visits::VisitRepository::Statement sample = listFilter(patients.first());
    report(QStringLiteral("visit list of a patient"),
           medianMs(runs, [&] { page.activate(patients.at(pick++ % patients.size()), 1); }), 30,
           engineMs(runs, db, sample.sql, sample.values));
    out() << "    (" << page.model()->rowCount() << " visits listed)\n" << Qt::flush;

    // The visits opened: one of each patient.
    QList<int> visitIds;
    for (int patient : std::as_const(patients)) {
        const QList<visits::VisitListRow> rows = repository.list(visits::VisitFilter{visits::VisitFilter::Scope::Patient, patient, std::nullopt});
        if (!rows.isEmpty())
            visitIds << rows.last().id;
    }
    if (visitIds.isEmpty())
        return;
    visits::VisitWindow window(&td);
    window.setImagesFolder(td.imagesFolder());
    int opened = 0;
    const int someVisit = visitIds.first();
    const double bareOpen =
        engineMs(runs, db, QStringLiteral("select * from WIZYTY where ID = ?"), {someVisit})
        + engineMs(runs, db, QStringLiteral("select * from KOSZTY where WIZYTA = ? order by LP, ID"), {someVisit})
        + engineMs(runs, db, QStringLiteral("select * from ZDJECIA where WIZYTA = ?"), {someVisit})
        + engineMs(runs, db, QStringLiteral("select DATA, GODZINA from TERMINY where PACJENT = ? and LEKARZ = ? and DATA >= ?"),
                   {patients.first(), 1, QDate::currentDate()});
    report(QStringLiteral("visit window open"),
           medianMs(runs, [&] { window.startEdit(visitIds.at(opened++ % visitIds.size()), 1); }), 50, bareOpen);

    // A visit with five cost lines, saved as "Tak" saves it.
    QString error;
    auto session = visits::VisitSession::addNew(&repository, patients.first(), 1, &error);
    if (!session)
        return;
    for (int line = 1; line <= 5; ++line) {
        visits::CostLine cost;
        cost.number = line;
        cost.code = QStringLiteral("WYP%1").arg(line % 3 + 1);
        cost.description = QStringLiteral("Pozycja %1").arg(line);
        cost.owed = Money::fromRaw(Money::UnitsPerZloty * 100 * line);
        if (!session->saveLine(cost, QStringLiteral("zw"), false, &error)) {
            QTextStream(stderr) << error << "\n";
            return;
        }
    }
    int edit = 0;
    const double save = medianMs(runs, [&] {
        session->visit().description = QStringLiteral("Opis wizyty %1").arg(++edit);
        session->save();
    });
    report(QStringLiteral("save with five cost lines"), save, 50,
           engineMs(runs, db, QStringLiteral("select WINIEN from KOSZTY where WIZYTA = ?"), {session->visit().id}));
    repository.remove(session->visit().id, &error);

    report(QStringLiteral("NextId of WIZYTY"), medianMs(runs, [&] { td.NextId(QStringLiteral("ID"), QStringLiteral("WIZYTY")); }),
           5, engineMs(runs, db, QStringLiteral("select first 1 ID from WIZYTY order by ID desc")));
    report(QStringLiteral("NextId of KOSZTY"), medianMs(runs, [&] { td.NextId(QStringLiteral("ID"), QStringLiteral("KOSZTY")); }),
           5, engineMs(runs, db, QStringLiteral("select first 1 ID from KOSZTY order by ID desc")));
}
