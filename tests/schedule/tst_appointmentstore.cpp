#include "fakestoreui.h"
#include "sqltest.h"
#include "testfolder.h"

#include "schedule/appointmentstore.h"
#include "schedule/daylist.h"
#include "store/conflict.h"
#include "store/datastore.h"
#include "store/transaction.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;

namespace {

const QDate Monday(2026, 12, 14);
const QDateTime Now(QDate(2026, 12, 12), QTime(16, 0));

config::DaySettings standardDay()
{
    return config::DaySettings::from(QStringLiteral("30"), QTime(8, 0), QTime(22, 0));
}

// Doctor 1's week of 14.12.2026 with two patients, and a row of doctor 2 in the same slot as one
// of doctor 1's.
void insertFixture(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (7, 'NOWAK', 'JAN', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (8, 'ŻAK', 'ŁUCJA', 'F')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS, STATUS, UWAGI, STAMP) "
                            "values (1, 7, 1, '2026-12-14', '08:00', '', 'X', 'SMS wysłany', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS, STAMP) "
                            "values (2, 8, 1, '2026-12-14', '08:30', 'kontrola', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS, STAMP) "
                            "values (3, 0, 1, '2026-12-15', '12:00', 'Przerwa', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS, STAMP) "
                            "values (4, 8, 2, '2026-12-14', '08:00', 'inny lekarz', '2026-12-01 10:00:00')"));
}

// Every row as "ID LEKARZ PACJENT DATA GODZINA OPIS STATUS UWAGI", ordered by date and time.
QStringList rowsOf(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select ID, LEKARZ, PACJENT, DATA, GODZINA, OPIS, STATUS, "
                              "cast(UWAGI as varchar(200) character set WIN1250) from TERMINY "
                              "order by DATA, GODZINA, LEKARZ"));
    while (query.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6|%7|%8")
                    .arg(query.value(0).toInt())
                    .arg(query.value(1).toInt())
                    .arg(query.value(2).toInt())
                    .arg(query.value(3).toDate().toString(QStringLiteral("dd.MM")))
                    .arg(query.value(4).toTime().toString(QStringLiteral("HH:mm")))
                    .arg(query.value(5).toString(), query.value(6).toString(), query.value(7).toString());
    return rows;
}

struct Workstation
{
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td{&ui};
    AppointmentStore appointments{&td};
    AppointmentWeek week;

    bool open()
    {
        if (td.Open() != store::DataStore::OpenResult::Opened)
            return false;
        insertFixture(td.database());
        return true;
    }
    void loadWeek(int doctor = 1)
    {
        week.draw(standardDay(), Monday);
        week.load(appointments.week(doctor, week.week(), week.day().start, week.day().end));
    }
};

} // namespace

class TstAppointmentStore : public QObject
{
    Q_OBJECT
private slots:
    void weekReadsOnlyTheDoctorsWeek();
    void saveWritesExactlyTheChangedSlots();
    void staleSaveKeepsAnotherWorkstationsDeletion();
    void rowChangedElsewhereStopsTheWholeSave();
    void freedSlotLeavesABookingMadeElsewhere();
    void staleMoveIsRefused_data();
    void staleMoveIsRefused();
    void dayListPlacesEveryAppointment();
    void nextSlotStart_data();
    void nextSlotStart();
};

void TstAppointmentStore::weekReadsOnlyTheDoctorsWeek()
{
    Workstation a;
    QVERIFY(a.open());
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (5, 7, 1, '2026-12-21', '08:00')"));
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (6, 7, 1, '2026-12-16', '22:30')"));
    QString error;
    const QList<Appointment> rows = a.appointments.week(1, Week(Monday), QTime(8, 0), QTime(22, 0), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).surname, QStringLiteral("NOWAK"));
    QCOMPARE(rows.at(0).remarks, QStringLiteral("SMS wysłany"));
    QCOMPARE(rows.at(1).firstName, QStringLiteral("ŁUCJA"));
    QCOMPARE(rows.at(2).patient, 0);
    // No doctor chosen: every doctor's rows; the later one of a shared slot is shown.
    a.loadWeek(0);
    QCOMPARE(a.week.slot(1, 1).doctor, 2);
    QCOMPARE(a.week.slot(1, 1).loaded.size(), 1);
}

void TstAppointmentStore::saveWritesExactlyTheChangedSlots()
{
    Workstation a;
    QVERIFY(a.open());
    a.loadWeek();
    const AppointmentWeek::Patient zak = a.appointments.patient(8);
    QCOMPARE(zak.surname, QStringLiteral("ŻAK"));
    a.week.book(3, 3, zak, 1, Now);                              // Wednesday 09:00: a new row
    QVERIFY(a.week.writeNote(3, 4, QStringLiteral("Zebranie"), 1)); // Wednesday 09:30: a note alone
    QVERIFY(a.week.pickUp(1, 1));                               // NOWAK moves from Monday 08:00...
    a.week.drop(5, 2);                                          // ...to Friday 08:30, reminder and all
    QVERIFY(a.week.remove(2, 9));                               // the break on Tuesday goes
    QVERIFY(a.week.setBookingNote(1, 2, QStringLiteral("ząb 36"), zak, Now)); // a note for ŻAK on Monday
    QString error;
    QCOMPARE(a.appointments.save(a.week.changes(), &error), AppointmentStore::SaveResult::Saved);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(rowsOf(a.td.database()), (QStringList{
        QStringLiteral("4 2 8 14.12 08:00 inny lekarz||"),
        QStringLiteral("2 1 8 14.12 08:30 ząb 36||"),
        QStringLiteral("5 1 8 16.12 09:00 ||"),
        QStringLiteral("6 1 0 16.12 09:30 Zebranie||"),
        QStringLiteral("7 1 7 18.12 08:30 |X|SMS wysłany"),
    }));
    // The slots that did not change were not written again.
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select STAMP from TERMINY where ID = 4")).toDateTime(),
             QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    QVERIFY(scalar(a.td.database(), QStringLiteral("select STAMP from TERMINY where ID = 2")).toDateTime() > Now);
}

void TstAppointmentStore::staleSaveKeepsAnotherWorkstationsDeletion()
{
    Workstation a;
    QVERIFY(a.open());
    a.loadWeek();
    // Meanwhile another workstation deletes ŻAK's Monday booking and saves.
    exec(a.td.database(), QStringLiteral("delete from TERMINY where ID = 2"));
    a.week.book(4, 1, a.appointments.patient(7), 1, Now);
    QString error;
    QCOMPARE(a.appointments.save(a.week.changes(), &error), AppointmentStore::SaveResult::Saved);
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select count(*) from TERMINY where ID = 2")).toInt(), 0);
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select count(*) from TERMINY where LEKARZ = 1 and DATA = '2026-12-17'")).toInt(), 1);
}

void TstAppointmentStore::rowChangedElsewhereStopsTheWholeSave()
{
    Workstation a;
    QVERIFY(a.open());
    a.loadWeek();
    const QStringList before = rowsOf(a.td.database());
    a.week.book(4, 1, a.appointments.patient(7), 1, Now); // would be written first
    a.week.book(1, 2, a.appointments.patient(7), 1, Now); // over ŻAK, whom another workstation just changed
    exec(a.td.database(), QStringLiteral("update TERMINY set OPIS = 'zmiana', STAMP = '2026-12-12 15:00:00' where ID = 2"));
    QString error;
    QCOMPARE(a.appointments.save(a.week.changes(), &error), AppointmentStore::SaveResult::ChangedElsewhere);
    QCOMPARE(error, QStringLiteral("Dane zostały zmienione na innym stanowisku.\n"
                                   "Zmiany nie zostały zapisane - odśwież dane i spróbuj ponownie."));
    QStringList expected = before;
    expected.replace(expected.indexOf(QStringLiteral("2 1 8 14.12 08:30 kontrola||")), QStringLiteral("2 1 8 14.12 08:30 zmiana||"));
    QCOMPARE(rowsOf(a.td.database()), expected);
    QVERIFY(a.week.isModified()); // the unsaved week stays on the screen

    // A booked slot whose row another workstation removed is a change too.
    a.loadWeek();
    exec(a.td.database(), QStringLiteral("delete from TERMINY where ID = 2"));
    QVERIFY(a.week.setBookingNote(1, 2, QStringLiteral("nowa"), a.appointments.patient(8), Now));
    QCOMPARE(a.appointments.save(a.week.changes(), &error), AppointmentStore::SaveResult::ChangedElsewhere);
}

void TstAppointmentStore::freedSlotLeavesABookingMadeElsewhere()
{
    Workstation a;
    QVERIFY(a.open());
    a.loadWeek();
    a.week.book(6, 1, a.appointments.patient(7), 1, Now);
    QVERIFY(a.week.remove(6, 1)); // booked and taken back: nothing of ours to delete
    exec(a.td.database(), QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (9, 8, 1, '2026-12-19', '08:00')"));
    QCOMPARE(a.appointments.save(a.week.changes()), AppointmentStore::SaveResult::Saved);
    QCOMPARE(scalar(a.td.database(), QStringLiteral("select PACJENT from TERMINY where ID = 9")).toInt(), 8);
}

void TstAppointmentStore::staleMoveIsRefused_data()
{
    QTest::addColumn<QString>("elsewhere"); // what the second workstation does to ŻAK's booking
    QTest::newRow("deleted") << "delete from TERMINY where ID = 2";
    QTest::newRow("changed") << "update TERMINY set OPIS = 'zmiana', STAMP = '2026-12-12 15:00:00' where ID = 2";
}

void TstAppointmentStore::staleMoveIsRefused()
{
    QFETCH(QString, elsewhere);
    Workstation a;
    QVERIFY(a.open());
    a.loadWeek();
    // Workstation B on the same database.
    FakeStoreUi otherUi;
    store::DataStore b{&otherUi};
    QVERIFY(b.Open() == store::DataStore::OpenResult::Opened);
    {
        store::WriteTransaction write(b.database());
        QSqlQuery query(b.database());
        QVERIFY(query.exec(elsewhere));
        QVERIFY(write.commit());
    }
    const QStringList before = rowsOf(a.td.database());
    QVERIFY(a.week.pickUp(1, 2)); // ŻAK, Monday 08:30, as A still shows him...
    a.week.drop(3, 5);           // ...to Wednesday 10:00
    QString error;
    QList<AppointmentSlot> conflicts;
    QCOMPARE(a.appointments.save(a.week.changes(), &error, &conflicts), AppointmentStore::SaveResult::ChangedElsewhere);
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QCOMPARE(conflicts.size(), 1);
    QCOMPARE(conflicts.first().time, QTime(8, 30));
    QCOMPARE(rowsOf(a.td.database()), before); // nothing brought back, nothing moved
}

void TstAppointmentStore::dayListPlacesEveryAppointment()
{
    Workstation a;
    QVERIFY(a.open());
    const QSqlDatabase db = a.td.database();
    // Wednesday: an appointment off the slots, a note, two rows sharing a slot, another doctor.
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (11, 7, 1, '2026-12-16', '08:10', 'ból')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (12, 0, 1, '2026-12-16', '10:00', 'Przerwa')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (13, 8, 1, '2026-12-16', '08:30')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (14, 8, 2, '2026-12-16', '11:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (15, 7, 1, '2026-12-16', '23:00')"));

    const QList<QTime> starts = standardDay().slotTimes();
    const QList<DayListRow> rows = DayList::build(starts, a.appointments.day(1, QDate(2026, 12, 16)));
    QCOMPARE(rows.size(), 28);
    QCOMPARE(rows.at(0).patient, QString());
    QCOMPARE(rows.at(1).patient, QStringLiteral("NOWAK JAN; ŻAK ŁUCJA")); // 08:10 lands at 08:30
    QCOMPARE(rows.at(1).note, QStringLiteral("ból"));
    QCOMPARE(rows.at(1).appointments, (QList<int>{11, 13}));
    QCOMPARE(rows.at(1).openablePatient(), 7);
    QCOMPARE(rows.at(4).patient, QString());
    QCOMPARE(rows.at(4).note, QStringLiteral("Przerwa"));
    QCOMPARE(rows.at(4).openablePatient(), 0); // a note opens no chart
    QVERIFY(rows.at(6).appointments.isEmpty()); // another doctor's
    QCOMPARE(rows.last().appointments, (QList<int>{15})); // after the day: the last row
    QVERIFY(a.appointments.day(0, QDate(2026, 12, 16)).isEmpty()); // no doctor: times only
}

void TstAppointmentStore::nextSlotStart_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("next");
    const QDate day(2026, 12, 16);
    QTest::newRow("before the day") << QDateTime(day, QTime(6, 0)) << QDateTime(day, QTime(8, 0));
    QTest::newRow("within a slot") << QDateTime(day, QTime(10, 7)) << QDateTime(day, QTime(10, 30));
    QTest::newRow("exactly at a start") << QDateTime(day, QTime(10, 30)) << QDateTime(day, QTime(11, 0));
    QTest::newRow("in the last slot") << QDateTime(day, QTime(21, 45)) << QDateTime(day.addDays(1), QTime(8, 0));
    QTest::newRow("before midnight") << QDateTime(day, QTime(23, 59, 59)) << QDateTime(day.addDays(1), QTime(8, 0));
}

void TstAppointmentStore::nextSlotStart()
{
    QFETCH(QDateTime, now);
    QTEST(DayList::nextSlotStart(standardDay(), now), "next");
}

QTEST_GUILESS_MAIN(TstAppointmentStore)
#include "tst_appointmentstore.moc"
