// Time from launch to the enabled main window, embedded, on an empty practice database and on one
// with 100 000 patients and about 20 000 appointments. Prints the figures; the goal is under 1 s.
//
//   build/bin/vortan-bench [--patients N] [--runs N] [--only book|patients|backup|chart|invoices|visits|management] [--megabytes N]
#include "backupbench.h"
#include "chartbench.h"
#include "benchsupport.h"
#include "demoseeder.h"
#include "patientsbench.h"
#include "reportsbench.h"
#include "schedulebench.h"
#include "invoicesbench.h"
#include "visitsbench.h"
#include "managementreportsbench.h"

#include "app/startup.h"
#include "app/mainwindow.h"
#include "core/widgets/messages.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/storeui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace vortan;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Makes DANE/vortan.fdb in the folder, seeded when patients > 0.
bool prepare(const QString &folder, int patients)
{
    const QString database = folder + QStringLiteral("/DANE/vortan.fdb");
    QString error;
    if (!store::DatabaseCreator::createDelivered(database, &error)) {
        QTextStream(stderr) << error << "\n";
        return false;
    }
    if (patients == 0)
        return true;
    admin::SeedOptions options;
    options.patients = patients;
    options.doctors = 15;
    options.weeks = 26; // about 20 000 appointments with 15 doctors
    admin::SeedResult result;
    {
        const QSqlDatabase db = store::Connection::open(QStringLiteral("bench-seed"), database, &error);
        result = admin::DemoSeeder::seed(db, options);
    }
    store::Connection::close(QStringLiteral("bench-seed"));
    if (!result.ok()) {
        QTextStream(stderr) << result.error << "\n";
        return false;
    }
    out() << "  seeded " << result.patients << " patients, " << result.doctors << " doctors, "
          << result.appointments << " appointments\n";
    return true;
}

// One launch: from Startup::launch() until the main window is shown, enabled and done.
qint64 launchOnce(const QString &folder)
{
    qputenv("VORTAN_HOME", folder.toUtf8());
    bench::QuietUi ui;
    QElapsedTimer clock;
    clock.start();
    app::Startup startup({}, &ui);
    if (!startup.launch())
        return -1;
    QEventLoop loop;
    QObject::connect(startup.mainForm(), &app::MainWindow::ready, &loop, &QEventLoop::quit);
    if (!startup.mainForm()->showStepsDone())
        loop.exec();
    return clock.elapsed();
}

void measure(const char *label, const QString &folder, int runs)
{
    QList<qint64> times;
    for (int run = 0; run < runs; ++run)
        times << launchOnce(folder);
    std::sort(times.begin(), times.end());
    out() << label << ": median " << times.at(times.size() / 2) << " ms, best " << times.first()
          << " ms, worst " << times.last() << " ms (" << runs << " launches)\n";
    out().flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Messages::setResponder([](Messages::Kind, const QString &, Messages::Buttons) { return Messages::Answer::Ok; });
    int patients = 100000;
    int runs = 5;
    int megabytes = 1024;
    QString only; // "book", "patients" or "backup": those figures alone
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--patients"))
            patients = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--megabytes"))
            megabytes = std::max(1, args.at(i + 1).toInt());
    }
    if (only == QLatin1String("backup")) {
        measureBackups(megabytes);
        return 0;
    }
    if (only == QLatin1String("chart")) {
        measureChart(runs);
        return 0;
    }
    if (only == QLatin1String("invoices")) {
        measureInvoices(runs);
        return 0;
    }
    if (only == QLatin1String("book")) {
        measureAppointmentBook(runs);
        return 0;
    }
    if (only == QLatin1String("management")) {
        measureManagementReports(runs);
        return 0;
    }
    if (only == QLatin1String("visits")) {
        measureVisits(runs);
        return 0;
    }

    if (only == QLatin1String("patients")) {
        QTemporaryDir seeded;
        if (!prepare(seeded.path(), patients))
            return 1;
        measurePatientRegister(seeded.path(), runs);
        return 0;
    }

    out() << "Launch to enabled main window (embedded; includes the fixed 200 ms splash pause)\n";
    QTemporaryDir empty, seeded;
    if (!prepare(empty.path(), 0) || !prepare(seeded.path(), patients))
        return 1;
    measure("empty database", empty.path(), runs);
    measure("seeded database", seeded.path(), runs);
    measurePatientRegister(seeded.path(), runs);
    measureReports(runs);
    measureAppointmentBook(runs);
    return 0;
}
