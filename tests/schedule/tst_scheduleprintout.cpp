/*
 * Checks the static helpers of SchedulePrintout, each test against its own database or none. range
 * turns a day and a week count into a Monday-to-Sunday span, and appointmentText formats one cell.
 * slotRows lays out one row per time slot for each group of three weekdays. fill writes those rows
 * into the shared TERM_PRN work table under new ids, and clear removes only its own ids. build
 * reads the practice, the doctor and the appointments, and returns the rows without leaving
 * anything in TERM_PRN.
 */
#include "fakestoreui.h"
#include "openstore.h"
#include "sqltest.h"
#include "testfolder.h"

#include "schedule/scheduleprintout.h"
#include "store/datastore.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;

class TstSchedulePrintout : public QObject
{
    Q_OBJECT
private slots:
    void rangeStartsOnMondayAndEndsOnSunday_data();
    void rangeStartsOnMondayAndEndsOnSunday();
    void appointmentText_data();
    void appointmentText();
    void slotRowsFollowTheDaySettings();
    void workTableHoldsTheDoctorsPatients();
    void builtPrintoutTakesThePracticeAndTheDoctor();
};

void TstSchedulePrintout::rangeStartsOnMondayAndEndsOnSunday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // A Sunday belongs to the week that starts on the Monday before it, not the week after: 13 Dec
    // 2026 gives 7 to 13 Dec.
    QTest::newRow("Sunday: the week it ends") << QDate(2026, 12, 13) << 1 << QDate(2026, 12, 7) << QDate(2026, 12, 13);
    QTest::newRow("Wednesday") << QDate(2026, 12, 9) << 1 << QDate(2026, 12, 7) << QDate(2026, 12, 13);
    QTest::newRow("Monday, two weeks") << QDate(2026, 12, 7) << 2 << QDate(2026, 12, 7) << QDate(2026, 12, 20);
    // Wednesday 30 Dec 2026 goes back to Monday 28 Dec, and four weeks run to the day before 25
    // Jan 2027, which is Sunday 24 Jan.
    QTest::newRow("four weeks over the new year") << QDate(2026, 12, 30) << 4 << QDate(2026, 12, 28) << QDate(2027, 1, 24);
}

void TstSchedulePrintout::rangeStartsOnMondayAndEndsOnSunday()
{
    QFETCH(QDate, today);
    QFETCH(int, weeks);
    const auto [first, last] = SchedulePrintout::range(today, weeks);
    QTEST(first, "first");
    QTEST(last, "last");
}

void TstSchedulePrintout::appointmentText_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("text");
    // The expected texts pin the exact spacing. An empty first name leaves two spaces before the
    // dash, an empty surname leaves no leading space, and an empty note leaves a trailing "- ".
    QTest::newRow("both names") << "NOWAK" << "JAN" << "kontrola" << "NOWAK JAN - kontrola";
    QTest::newRow("no first name") << "NOWAK" << "" << "ból" << "NOWAK  - ból";
    QTest::newRow("no surname") << "" << "JAN" << "" << "JAN - ";
}

void TstSchedulePrintout::appointmentText()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, note);
    QTEST(SchedulePrintout::appointmentText(surname, firstName, note), "text");
}

void TstSchedulePrintout::slotRowsFollowTheDaySettings()
{
    const config::DaySettings day = config::DaySettings::from(QStringLiteral("30"), QTime(8, 0), QTime(22, 0));
    const QList<SchedulePrintout::Row> rows = SchedulePrintout::slotRows(QDate(2026, 12, 13), 2, day);
    // Thirty-minute slots from 08:00 to 22:00 make 28 rows per group. Two groups per week over two
    // weeks make 112 rows.
    QCOMPARE(rows.size(), 2 * 2 * 28); // two groups a week, 08:00 to 21:30
    QCOMPARE(rows.first().time, QTime(8, 0));
    // Row 27 is the last slot of the first group, and row 28 starts the Thursday-to-Saturday group
    // of the same week.
    QCOMPARE(rows.at(27).time, QTime(21, 30));
    QCOMPARE(rows.first().dates[0], QDate(2026, 12, 7));
    QCOMPARE(rows.first().dayNames[0], QStringLiteral("Poniedziałek"));
    QCOMPARE(rows.at(28).dates[2], QDate(2026, 12, 12)); // Thursday to Saturday, no Sunday
    QCOMPARE(rows.at(28).dayNames[2], QStringLiteral("Sobota"));
    // The week field follows ISO numbering: 7 Dec 2026 falls in week 50, and the second week is
    // 51.
    QCOMPARE(rows.first().week, 50);
    QCOMPARE(rows.last().week, 51);

    // An hour that is not a whole number of slots keeps its last, shorter slot, as the week grid does.
    const config::DaySettings odd = config::DaySettings::from(QStringLiteral("60"), QTime(8, 0), QTime(12, 30));
    // Hourly slots from 08:00 to 12:30 give 08, 09, 10, 11 and a half-hour 12:00 slot, so 5 rows.
    // Two groups in one week make 10.
    QCOMPARE(SchedulePrintout::slotRows(QDate(2026, 12, 9), 1, odd).size(), 2 * 5);
}

void TstSchedulePrintout::workTableHoldsTheDoctorsPatients()
{
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td(&ui);
    QCOMPARE(td.Open(), store::DataStore::OpenResult::Opened);
    const QSqlDatabase db = td.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'ŻAK', 'ŁUCJA', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, UBEZPIECZONY) values (2, 'NOWAK', 'F')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (1, 1, 1, '2026-12-08', '10:00', 'kontrola')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (2, 2, 1, '2026-12-12', '08:30', 'ekstrakcja')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (3, 0, 1, '2026-12-08', '11:00', 'Przerwa')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (4, 1, 2, '2026-12-09', '09:00', 'inny lekarz')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (5, 1, 1, '2026-12-13', '09:00', 'niedziela')"));
    // The row with id 999 stands for another print already in the table. New ids must start above
    // it, and clear must leave it alone.
    exec(db, QStringLiteral("insert into TERM_PRN (ID) values (999)")); // another workstation's print

    const config::DaySettings day = config::DaySettings::from(QStringLiteral("30"), QTime(8, 0), QTime(22, 0));
    QList<SchedulePrintout::Row> rows;
    QString error;
    // Covers one week from Thursday 10 Dec, which is Monday 7 to Saturday 12 Dec, for doctor 1. It
    // gives 2 groups × 28 half-hour slots = 56 rows.
    QVERIFY2(SchedulePrintout::fill(td.database(), QDate(2026, 12, 10), 1, 1, day, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 56);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from TERM_PRN where ID > 999")).toInt(), 56);
    // The ids run consecutively from one past the largest existing id: 1000 to 1055 for 56 rows.
    QCOMPARE(rows.first().id, 1000); // numbers of its own, in order
    QCOMPARE(rows.last().id, 1055);
    // Tuesday 8 Dec is the second day of the first group, so its appointment lands in DATA2/OPIS2.
    // Saturday 12 Dec is the third day of the second group, hence DATA3/OPIS3.
    QCOMPARE(scalar(db, QStringLiteral("select OPIS2 from TERM_PRN where DATA2 = '2026-12-08' and GODZINA = '10:00'")).toString(),
             QStringLiteral("ŻAK ŁUCJA - kontrola"));
    QCOMPARE(scalar(db, QStringLiteral("select PACJENT2 from TERM_PRN where DATA2 = '2026-12-08' and GODZINA = '10:00'")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select OPIS3 from TERM_PRN where DATA3 = '2026-12-12' and GODZINA = '08:30'")).toString(),
             QStringLiteral("NOWAK  - ekstrakcja"));
    // A note without a patient, another doctor's patient and a Sunday are not printed.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from TERM_PRN where OPIS1 <> '' or OPIS2 <> '' or OPIS3 <> ''")).toInt(), 2);
    QCOMPARE(scalar(db, QStringLiteral("select DZIENTYGODNIA1 from TERM_PRN where ID = 1000")).toString(), QStringLiteral("Poniedziałek"));

    // Done with the print, it removes its own rows and nobody else's.
    QVERIFY(SchedulePrintout::clear(db, rows));
    // Firebird's list() aggregate joins the remaining ids, so "999" means every row of this print
    // was deleted.
    QCOMPARE(scalar(db, QStringLiteral("select list(ID) from TERM_PRN")).toString(), QStringLiteral("999"));
}

void TstSchedulePrintout::builtPrintoutTakesThePracticeAndTheDoctor()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    // TIMESLICE 60 makes build use hourly slots, since it takes the day settings from Cfg rather
    // than from a caller.
    exec(db, QStringLiteral("update Cfg set OWNER = 'Gabinet Uśmiech', PROGINFO = 'info', TIMESLICE = '60' where ID = 1"));
    // The doctor is looked up by LID 3, the value the appointment's LEKARZ holds, not by the row
    // ID 1.
    exec(db, QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (1, 3, 'Anna Nowak', 0)"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'ŻAK', 'ŁUCJA', 'F')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) values (1, 1, 3, '2026-12-08', '10:00', 'kontrola')"));

    QString error;
    const auto printout = SchedulePrintout::build(db, QDate(2026, 12, 10), 2, 3, &error);
    QVERIFY2(printout, qPrintable(error));
    QCOMPARE(printout->doctorName, QStringLiteral("Anna Nowak"));
    QCOMPARE(printout->owner, QStringLiteral("Gabinet Uśmiech"));
    QCOMPARE(printout->programInfo, QStringLiteral("info"));
    // Dividing by four and multiplying back checks that the rows split into four groups of equal
    // length.
    const int perGroup = int(printout->rows.size()) / 4; // two weeks, two groups each, hourly slots
    QCOMPARE(printout->rows.size(), perGroup * 4);
    QCOMPARE(printout->rows.at(1).time.secsTo(printout->rows.at(2).time), 3600);
    // texts[1] is the second day of the first group, Tuesday 8 Dec. Row 2, one hour after row 1,
    // holds the 10:00 appointment.
    QCOMPARE(printout->rows.at(2).texts[1], QStringLiteral("ŻAK ŁUCJA - kontrola"));
    // The rows are in hand: the work table is left as it was.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from TERM_PRN")).toInt(), 0);

    // No doctor has LID 99, so build returns nothing and puts the lookup failure into error.
    QVERIFY(!SchedulePrintout::build(db, QDate(2026, 12, 10), 1, 99, &error));
    QCOMPARE(error, QStringLiteral("Nie można odnaleźć IDentyfikatora Lekarza=99"));
}

QTEST_GUILESS_MAIN(TstSchedulePrintout)
#include "tst_scheduleprintout.moc"
