#include "schedulebench.h"

#include "benchsupport.h"
#include "demoseeder.h"

#include "config/settingssnapshot.h"
#include "schedule/appointmentstore.h"
#include "schedule/currentdoctor.h"
#include "schedule/daylist.h"
#include "schedule/windows/schedulepage.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/datastore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>


using namespace vortan;
using namespace vortan::schedule;

void measureAppointmentBook(int runs)
{
    QTextStream(stdout) << "Appointment book\n";
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("DANE/vortan.fdb"));
    QString error;
    if (!store::DatabaseCreator::createDelivered(database, &error)) {
        QTextStream(stderr) << error << "\n";
        return;
    }
    admin::SeedOptions options;
    options.patients = 20000;
    options.doctors = 5;
    // The demo books about two thirds of the weekday slots: seven years of it make the
    // 100 000 rows of five busy years.
    options.weeks = 7 * 52 + 1;
    admin::SeedResult seeded;
    {
        const QSqlDatabase db = store::Connection::open(QStringLiteral("bench-book"), database, &error);
        seeded = admin::DemoSeeder::seed(db, options);
    }
    store::Connection::close(QStringLiteral("bench-book"));
    if (!seeded.ok()) {
        QTextStream(stderr) << seeded.error << "\n";
        return;
    }
    QTextStream(stdout) << "  seeded " << seeded.doctors << " doctors, " << seeded.appointments << " appointments\n";

    const QByteArray previousHome = qgetenv("VORTAN_HOME");
    qputenv("VORTAN_HOME", folder.path().toLocal8Bit());
    {
        bench::QuietUi ui;
        store::DataStore td(&ui);
        if (td.Open() != store::DataStore::OpenResult::Opened)
            return;
        QSqlQuery first(td.database());
        first.exec(QStringLiteral("select min(LID) from LEKARZE"));
        const int doctor = first.next() ? first.value(0).toInt() : 1;
        CurrentDoctor::instance().set(doctor, 1);
        const config::DaySettings day = config::SettingsSnapshot::current().day;
        AppointmentStore appointments(&td);
        const QDate today = QDate::currentDate();

        SchedulePage page(&td);
        page.resize(1200, 800);
        page.show();
        int weeksBack = 0;
        const AppointmentStore::Statement weekRead = AppointmentStore::weekStatement(doctor, Week(today), day.start, day.end);
        bench::report(QStringLiteral("loading a week into the grid"),
                      bench::medianMs(runs, [&] { page.pickWeek(today.addDays(-7 * weeksBack++)); }), 30,
                      bench::engineMs(runs, td.database(), weekRead.sql, weekRead.values));

        QSqlQuery patients(td.database());
        patients.exec(QStringLiteral("select first 10 ID, NAZWISKO, IMIE from PACJENCI"));
        QList<AppointmentWeek::Patient> booked;
        while (patients.next())
            booked << AppointmentWeek::Patient{patients.value(0).toInt(), patients.value(1).toString(), patients.value(2).toString()};
        // Each run books ten slots of another week; only the save is timed.
        AppointmentWeek week;
        int weeksAhead = 0;
        const auto bookTen = [&] {
            week.draw(day, today.addDays(7 * ++weeksAhead));
            week.load(appointments.week(doctor, week.week(), day.start, day.end));
            for (int change = 0; change < 10 && !booked.isEmpty(); ++change)
                week.book(1 + change % 5, 1 + change, booked.value((change + weeksAhead) % booked.size()), doctor,
                          QDateTime::currentDateTime());
        };
        bench::report(QStringLiteral("saving a week with ten changes"),
                      bench::medianMs(runs, [&] { appointments.save(week.changes()); }, bookTen), 100);

        const QList<QTime> starts = day.slotTimes();
        int daysBack = 0;
        const AppointmentStore::Statement dayRead = AppointmentStore::dayStatement(doctor, today);
        bench::report(QStringLiteral("loading the day list"),
                      bench::medianMs(runs, [&] { DayList::build(starts, appointments.day(doctor, today.addDays(-daysBack++))); }), 20,
                      bench::engineMs(runs, td.database(), dayRead.sql, dayRead.values));
    }
    qputenv("VORTAN_HOME", previousHome);
}
