#include "schedulebench.h"

#include "demoseeder.h"

#include "config/settingssnapshot.h"
#include "schedule/appointmentstore.h"
#include "schedule/currentdoctor.h"
#include "schedule/daylist.h"
#include "schedule/windows/schedulepage.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/storeui.h"
#include "store/td.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace vortan;
using namespace vortan::schedule;

namespace {

class QuietUi : public store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
    void showError(const QString &text) override { QTextStream(stderr) << text << "\n"; }
};

// Median of the runs, in milliseconds to a tenth.
template <typename Work>
QString medianMs(int runs, Work work)
{
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work(run);
        times << clock.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    return QString::number(times.value(times.size() / 2) / 1e6, 'f', 1);
}

} // namespace

void measureAppointmentBook(int runs)
{
    QTextStream out(stdout);
    out << "Appointment book\n";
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
    out << "  seeded " << seeded.doctors << " doctors, " << seeded.appointments << " appointments\n";

    const QByteArray previousHome = qgetenv("VORTAN_HOME");
    qputenv("VORTAN_HOME", folder.path().toLocal8Bit());
    {
        QuietUi ui;
        store::TD td(&ui);
        if (td.Open() != store::TD::OpenResult::Opened)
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
        out << "  loading a week into the grid: " << medianMs(runs, [&](int run) {
            page.pickWeek(today.addDays(-7 * run));
        }) << " ms (goal 30 ms)\n";

        QSqlQuery patients(td.database());
        patients.exec(QStringLiteral("select first 10 ID, NAZWISKO, IMIE from PACJENCI"));
        QList<AppointmentWeek::Patient> booked;
        while (patients.next())
            booked << AppointmentWeek::Patient{patients.value(0).toInt(), patients.value(1).toString(), patients.value(2).toString()};
        // Each run books ten slots of another week, then only the save is timed.
        AppointmentWeek week;
        QList<qint64> saves;
        for (int run = 0; run < runs && !booked.isEmpty(); ++run) {
            week.draw(day, today.addDays(7 * (run + 1)));
            week.load(appointments.week(doctor, week.week(), day.start, day.end));
            for (int change = 0; change < 10; ++change)
                week.book(1 + change % 5, 1 + change, booked.value((change + run) % booked.size()), doctor,
                          QDateTime::currentDateTime());
            QElapsedTimer clock;
            clock.start();
            appointments.save(week.changes());
            saves << clock.nsecsElapsed();
        }
        std::sort(saves.begin(), saves.end());
        out << "  saving a week with ten changes: " << QString::number(saves.value(saves.size() / 2) / 1e6, 'f', 1)
            << " ms (goal 100 ms)\n";

        const QList<QTime> starts = day.slotTimes();
        out << "  loading the day list: " << medianMs(runs, [&](int run) {
            DayList::build(starts, appointments.day(doctor, today.addDays(-run)));
        }) << " ms (goal 20 ms)\n";
    }
    qputenv("VORTAN_HOME", previousHome);
    out.flush();
}
