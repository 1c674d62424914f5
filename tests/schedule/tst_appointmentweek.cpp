#include "schedule/appointmentweek.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;

using Outcome = AppointmentWeek::Outcome;
Q_DECLARE_METATYPE(AppointmentWeek::Outcome)

namespace {

const QDate Wednesday(2026, 12, 16);
const QDateTime Now(QDate(2026, 12, 12), QTime(16, 0));
const AppointmentWeek::Patient Nowak{7, QStringLiteral("NOWAK"), QStringLiteral("JAN")};
const AppointmentWeek::Patient Zak{8, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA")};

config::DaySettings standardDay()
{
    return config::DaySettings::from(QStringLiteral("30"), QTime(8, 0), QTime(22, 0));
}

Appointment row(int id, int patient, const QDate &date, const QTime &time, const QString &surname = {},
                const QString &firstName = {}, const QString &note = {})
{
    Appointment a;
    a.id = id;
    a.patient = patient;
    a.doctor = 1;
    a.date = date;
    a.time = time;
    a.surname = surname;
    a.firstName = firstName;
    a.note = note;
    a.stamp = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
    return a;
}

// Monday 14.12.2026: NOWAK JAN at 08:00 with a reminder sent, a note alone at 09:00.
AppointmentWeek loadedWeek()
{
    AppointmentWeek week;
    week.draw(standardDay(), Wednesday);
    Appointment booked = row(1, Nowak.id, QDate(2026, 12, 14), QTime(8, 0), Nowak.surname, Nowak.firstName);
    booked.status = QStringLiteral("X");
    booked.remarks = QStringLiteral("SMS 10.12.2026");
    week.load({booked, row(2, 0, QDate(2026, 12, 14), QTime(9, 0), {}, {}, QStringLiteral("Przerwa"))});
    return week;
}

} // namespace

class TstAppointmentWeek : public QObject
{
    Q_OBJECT
private slots:
    void slotsFollowTheDay_data();
    void slotsFollowTheDay();
    void weekHeaders_data();
    void weekHeaders();
    void loadPlacesRowsOnTheGrid();
    void bookingAsksBeforeOverwriting_data();
    void bookingAsksBeforeOverwriting();
    void bookingAnotherPatientDropsTheReminderState();
    void deletingFreesTheSlotForTheSave();
    void moveCarriesTheBookingAlong();
    void notesStandAloneOrBesideABooking();
    void presentRow_data();
    void presentRow();
};

void TstAppointmentWeek::slotsFollowTheDay_data()
{
    QTest::addColumn<QString>("slice");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QTime>("last");
    QTest::newRow("30 min, 08-22") << "30" << QTime(8, 0) << QTime(22, 0) << 28 << QTime(21, 30);
    QTest::newRow("60 min, end between slots") << "60" << QTime(8, 0) << QTime(12, 30) << 5 << QTime(12, 0);
    QTest::newRow("20 min, short day") << "20" << QTime(7, 0) << QTime(7, 50) << 3 << QTime(7, 40);
    QTest::newRow("12 min") << "12" << QTime(9, 0) << QTime(10, 0) << 5 << QTime(9, 48);
    QTest::newRow("10 min, whole day: more than 96") << "10" << QTime(0, 0) << QTime(23, 59) << 144 << QTime(23, 50);
    QTest::newRow("unknown length: 30") << "45" << QTime(8, 0) << QTime(10, 0) << 4 << QTime(9, 30);
    QTest::newRow("end before start: 08-22") << "15" << QTime(18, 0) << QTime(9, 0) << 56 << QTime(21, 45);
}

void TstAppointmentWeek::slotsFollowTheDay()
{
    QFETCH(QString, slice);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    AppointmentWeek week;
    week.draw(config::DaySettings::from(slice, start, end), Wednesday);
    QTEST(week.slotCount(), "count");
    QTEST(week.slotTime(week.slotCount()), "last");
    QCOMPARE(week.slotTime(1), week.day().start);
    QVERIFY(week.slot(7, week.slotCount()).free);
    QCOMPARE(week.slot(7, 1).date, QDate(2026, 12, 20));
}

void TstAppointmentWeek::weekHeaders_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("number");
    QTest::newRow("Wednesday") << Wednesday << 3 << "Środa, 16.12.2026" << 51;
    QTest::newRow("Sunday belongs to its Monday") << QDate(2026, 12, 20) << 1 << "Poniedziałek, 14.12.2026" << 51;
    QTest::newRow("week 53 across the new year") << QDate(2027, 1, 2) << 7 << "Niedziela, 03.01.2027" << 53;
    QTest::newRow("week 1 starting in December") << QDate(2025, 12, 31) << 4 << "Czwartek, 01.01.2026" << 1;
}

void TstAppointmentWeek::weekHeaders()
{
    QFETCH(QDate, day);
    QFETCH(int, column);
    const Week week(day);
    QTEST(week.header(column), "header");
    QTEST(week.number(), "number");
    QCOMPARE(week.columnOf(day), day.dayOfWeek());
    QCOMPARE(week.columnOf(week.monday().addDays(7)), 0);
}

void TstAppointmentWeek::loadPlacesRowsOnTheGrid()
{
    AppointmentWeek week;
    week.draw(standardDay(), Wednesday);
    week.load({row(1, 7, QDate(2026, 12, 14), QTime(8, 0), QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("kontrola")),
               row(2, 0, QDate(2026, 12, 15), QTime(9, 30), {}, {}, QStringLiteral("Przerwa")),
               row(3, 9, QDate(2026, 12, 16), QTime(10, 0), {}, QStringLiteral("ALA")),
               row(4, 9, QDate(2026, 12, 16), QTime(8, 10), QStringLiteral("POZA"), QStringLiteral("SIATKĄ")),
               row(5, 9, QDate(2026, 12, 21), QTime(8, 0), QStringLiteral("NASTĘPNY"), QStringLiteral("TYDZIEŃ")),
               row(6, 8, QDate(2026, 12, 20), QTime(21, 30), QStringLiteral("ŻAK"), QString())});

    QCOMPARE(week.cellText(1, 1), QStringLiteral("NOWAK J."));
    QCOMPARE(week.hint(1, 1), QStringLiteral("08:00 - NOWAK JAN\r\nkontrola"));
    QVERIFY(!week.showsNoteOnly(1, 1));
    QCOMPARE(week.cellText(2, 4), QStringLiteral("Przerwa"));
    QVERIFY(week.showsNoteOnly(2, 4));
    QCOMPARE(week.hint(2, 4), QStringLiteral("09:30 - \r\nPrzerwa"));
    QCOMPARE(week.cellText(3, 5), QStringLiteral("ALA")); // a first name alone
    QCOMPARE(week.cellText(7, 28), QStringLiteral("ŻAK"));
    QCOMPARE(week.hint(1, 2), QStringLiteral("08:30")); // an empty slot shows its time

    // 08:10 is no slot of a 30-minute day, and next Monday is not this week.
    int occupied = 0;
    for (int column = 1; column <= 7; ++column)
        for (int line = 1; line <= week.slotCount(); ++line)
            occupied += week.slot(column, line).free ? 0 : 1;
    QCOMPARE(occupied, 4);
    QVERIFY(!week.isModified());
    QVERIFY(week.changes().isEmpty());
    QCOMPARE(week.slot(1, 1).loaded, (QList<LoadedRow>{{1, row(1, 0, {}, {}).stamp}}));
}

void TstAppointmentWeek::bookingAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("patient");
    QTest::addColumn<int>("doctor");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("free slot") << 2 << Zak.id << 1 << Outcome::Done;
    QTest::newRow("the same patient again") << 1 << Nowak.id << 1 << Outcome::Done;
    QTest::newRow("another patient's slot") << 1 << Zak.id << 1 << Outcome::AskOverBooking;
    QTest::newRow("a note") << 3 << Zak.id << 1 << Outcome::AskOverNote;
    QTest::newRow("no doctor") << 2 << Zak.id << 0 << Outcome::NoDoctor;
    QTest::newRow("no patient") << 2 << 0 << 1 << Outcome::NoPatient;
    QTest::newRow("outside the grid") << 29 << Zak.id << 1 << Outcome::Nothing;
}

void TstAppointmentWeek::bookingAsksBeforeOverwriting()
{
    QFETCH(int, line);
    QFETCH(int, patient);
    QFETCH(int, doctor);
    const AppointmentWeek week = loadedWeek();
    AppointmentWeek::Patient who = Zak;
    who.id = patient;
    if (patient == Nowak.id)
        who = Nowak;
    QTEST(week.checkBooking(1, line, who, doctor), "outcome");
}

void TstAppointmentWeek::bookingAnotherPatientDropsTheReminderState()
{
    AppointmentWeek week = loadedWeek();
    week.book(1, 1, Nowak, 1, Now); // the same patient: his reminder stays
    QCOMPARE(week.slot(1, 1).status, QStringLiteral("X"));
    QCOMPARE(week.slot(1, 1).remarks, QStringLiteral("SMS 10.12.2026"));

    week.book(1, 1, Zak, 1, Now);
    const AppointmentSlot &slot = week.slot(1, 1);
    QCOMPARE(slot.patient, Zak.id);
    QVERIFY(slot.status.isEmpty());
    QVERIFY(slot.remarks.isEmpty());
    QCOMPARE(week.cellText(1, 1), QStringLiteral("ŻAK Ł."));
    QCOMPARE(week.hint(1, 1), QStringLiteral("08:00 - ŻAK ŁUCJA"));
    QVERIFY(week.isModified());
    QCOMPARE(week.changes().size(), 1);
}

void TstAppointmentWeek::deletingFreesTheSlotForTheSave()
{
    AppointmentWeek week = loadedWeek();
    QVERIFY(!week.remove(1, 2)); // nothing there
    QVERIFY(!week.isModified());
    QVERIFY(week.remove(1, 1));
    QVERIFY(week.cellText(1, 1).isEmpty());
    QCOMPARE(week.hint(1, 1), QStringLiteral("08:00"));
    const QList<AppointmentSlot> changes = week.changes();
    QCOMPARE(changes.size(), 1);
    QVERIFY(changes.first().free);
    QCOMPARE(changes.first().doctor, 1); // what the save needs to find the row
    QCOMPARE(changes.first().loaded.size(), 1);
    // A freed slot asks nothing when booked again.
    QCOMPARE(week.checkBooking(1, 1, Zak, 1), Outcome::Done);

    // Booked and deleted again before saving: still one change, with nothing read to delete.
    week.book(2, 5, Zak, 1, Now);
    QVERIFY(week.remove(2, 5));
    QVERIFY(week.slot(2, 5).free);
    QVERIFY(week.slot(2, 5).loaded.isEmpty());
}

void TstAppointmentWeek::moveCarriesTheBookingAlong()
{
    AppointmentWeek week = loadedWeek();
    QVERIFY(!week.pickUp(2, 2)); // a gesture starting on an empty cell
    QVERIFY(!week.hasPendingMove());

    QVERIFY(week.pickUp(1, 1));
    QCOMPARE(week.checkDrop(1, 1), Outcome::Nothing); // released where it started
    QCOMPARE(week.checkDrop(8, 1), Outcome::Nothing); // released outside the days
    QCOMPARE(week.checkDrop(1, 3), Outcome::AskOverBooking);
    QVERIFY(week.hasPendingMove()); // "Nie": the pick-up stays for the next release
    QCOMPARE(week.checkDrop(3, 4), Outcome::Done);
    week.drop(3, 4);

    QVERIFY(!week.hasPendingMove());
    const AppointmentSlot &target = week.slot(3, 4);
    QCOMPARE(target.patient, Nowak.id);
    QCOMPARE(target.status, QStringLiteral("X"));
    QCOMPARE(target.remarks, QStringLiteral("SMS 10.12.2026"));
    QCOMPARE(target.date, QDate(2026, 12, 16));
    QCOMPARE(target.time, QTime(9, 30));
    QCOMPARE(week.hint(3, 4), QStringLiteral("09:30 - NOWAK JAN"));
    QCOMPARE(week.cellText(3, 4), QStringLiteral("NOWAK J."));
    QVERIFY(week.slot(1, 1).free);
    QVERIFY(week.cellText(1, 1).isEmpty());
    QCOMPARE(week.changes().size(), 2);

    // With every doctor shown, another doctor's slot is not a place to drop a booking.
    Appointment other = row(3, 8, QDate(2026, 12, 15), QTime(8, 0), QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"));
    other.doctor = 2;
    week.load({row(1, 7, QDate(2026, 12, 14), QTime(8, 0), QStringLiteral("NOWAK"), QStringLiteral("JAN")), other});
    QVERIFY(week.pickUp(1, 1));
    QCOMPARE(week.checkDrop(2, 1), Outcome::Nothing);
    QVERIFY(week.remove(2, 1));
    QCOMPARE(week.checkDrop(2, 1), Outcome::Nothing); // freed, its row still to be deleted
    QCOMPARE(week.checkDrop(2, 2), Outcome::Done);
}

void TstAppointmentWeek::notesStandAloneOrBesideABooking()
{
    AppointmentWeek week = loadedWeek();
    QCOMPARE(week.checkNote(1, 5, 0), Outcome::NoDoctor);
    QCOMPARE(week.checkNote(1, 1, 1), Outcome::AskOverBooking);
    QCOMPARE(week.checkNote(1, 3, 1), Outcome::Done); // a note over a note asks nothing
    QVERIFY(!week.writeNote(1, 5, QStringLiteral("   "), 1));
    QVERIFY(!week.isModified());

    const QString longNote = QString(85, QLatin1Char('n'));
    QVERIFY(week.writeNote(1, 5, longNote, 1));
    QCOMPARE(week.slot(1, 5).note.size(), 80);
    QCOMPARE(week.slot(1, 5).label.size(), 60);
    QVERIFY(week.slot(1, 5).label.startsWith(QStringLiteral("10:00 - \r\nnnn")));
    QVERIFY(week.showsNoteOnly(1, 5));

    // A booking turned into a note loses its patient and his reminder state.
    QVERIFY(week.writeNote(1, 1, QStringLiteral("Zebranie"), 1));
    QCOMPARE(week.slot(1, 1).patient, 0);
    QVERIFY(week.slot(1, 1).status.isEmpty());
    QCOMPARE(week.cellText(1, 1), QStringLiteral("Zebranie"));

    // The "Notatka" commands of a booking keep its patient; a note alone has none of them.
    week.book(2, 1, Zak, 1, Now);
    QVERIFY(!week.setBookingNote(1, 3, QStringLiteral("x"), Zak, Now));
    QVERIFY(week.setBookingNote(2, 1, QStringLiteral("ból zęba"), Zak, Now));
    QCOMPARE(week.hint(2, 1), QStringLiteral("08:00 - ŻAK ŁUCJA\r\nból zęba"));
    QCOMPARE(week.cellText(2, 1), QStringLiteral("ŻAK Ł."));
    QVERIFY(week.setBookingNote(2, 1, QString(), Zak, Now));
    QCOMPARE(week.hint(2, 1), QStringLiteral("08:00 - ŻAK ŁUCJA"));
    QCOMPARE(week.slot(2, 1).patient, Zak.id);
}

void TstAppointmentWeek::presentRow_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("row");
    QTest::newRow("before the day") << QTime(6, 15) << 1;
    QTest::newRow("first slot starts") << QTime(8, 0) << 1;
    QTest::newRow("within a slot") << QTime(10, 44, 59) << 6;
    QTest::newRow("at a slot's start") << QTime(10, 30) << 6;
    QTest::newRow("after the day") << QTime(23, 30) << 28;
}

void TstAppointmentWeek::presentRow()
{
    QFETCH(QTime, now);
    AppointmentWeek week;
    week.draw(standardDay(), Wednesday);
    QTEST(week.presentRow(now), "row");
}

QTEST_GUILESS_MAIN(TstAppointmentWeek)
#include "tst_appointmentweek.moc"
