/*
 * Checks the reminder feature at three levels: the date and phone-number rules of ReminderRules,
 * the ReminderStore queries and writes against a seeded database, and ReminderWindow driven
 * through its widgets. Each database test opens its own OpenStore, inserts the same fixture and
 * builds a store or window on it, so no test sees another's writes. The conflict test opens a
 * second connection with OpenStore::Second to act as another workstation that writes first. The
 * window test replaces the dialer with a lambda and answers and reads dialogs through MessageLog.
 */
#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "schedule/currentdoctor.h"
#include "schedule/reminders.h"
#include "schedule/windows/reminderwindow.h"
#include "store/conflict.h"
#include "store/textblob.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;

namespace {

// Three patients; Nowak has appointments with doctors 1 and 2 (one already notified), Żak one
// with doctor 1. Visits: Nowak long ago and recently, Żak long ago with doctor 2, Kowal (struck
// off) long ago.
void insertFixture(const QSqlDatabase &db)
{
    // Nowak's first phone is padded with spaces and his second is empty, which lets phones() show
    // trimming and dropping; STATUS 'T' is the import letter that strikeOff later overwrites.
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, TELEFON1, TELEFON2, UBEZPIECZONY, STATUS) "
                            "values (7, 'NOWAK', 'JAN', ' 600 100 200 ', '', 'F', 'T')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, TELEFON1, UBEZPIECZONY) "
                            "values (8, 'ŻAK', 'ŁUCJA', '(22) 123-45 wew. 5', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY, STATUS) "
                            "values (9, 'KOWAL', 'ADAM', 'F', 'X')"));
    // Appointment 1 already carries the notified state, STATUS 'X' with 'SMS' in UWAGI, and
    // listsOfBothModes reads it back; appointment 4 lies before every reference day used.
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, STATUS, UWAGI, STAMP) "
                            "values (1, 7, 1, '2026-12-20', '09:00', 'X', 'SMS', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, STAMP) "
                            "values (2, 8, 1, '2026-12-20', '08:00', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, STAMP) "
                            "values (3, 7, 2, '2026-12-14', '10:00', '2026-12-01 10:00:00')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, STAMP) "
                            "values (4, 7, 1, '2026-11-02', '10:00', '2026-12-01 10:00:00')"));
    // Żak has two visits on the same day, at 12:00 and 15:30, so the overdue list must pick the
    // later hour. Kowal's only visit belongs to a patient with STATUS 'X'.
    const char *const visits[] = {
        "(1, 7, 1, '2025-01-10', '10:00')", "(2, 7, 1, '2026-12-01', '11:00')", "(3, 8, 2, '2025-03-05', '12:00')",
        "(4, 8, 2, '2025-03-05', '15:30')", "(5, 9, 1, '2024-06-01', '09:00')"};
    // Each tuple gets its FAKTUROWANA value by replacing the closing bracket, e.g. "(5, 9, 1,
    // '2024-06-01', '09:00')" becomes "(5, 9, 1, '2024-06-01', '09:00', 'F')"; this relies on no
    // tuple holding another ')'.
    for (const char *visit : visits)
        exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LEKARZ, DATA, GODZINA, FAKTUROWANA) values ")
                     + QString::fromLatin1(visit).replace(QLatin1String(")"), QLatin1String(", 'F')")));
}

// Turns each row into "SURNAME dd.MM.yy hh:mm" so that a whole result, including its order, is
// compared as one QStringList.
QStringList names(const QList<ReminderRow> &rows)
{
    QStringList result;
    for (const ReminderRow &row : rows)
        result << row.surname + u' ' + row.date.toString(QStringLiteral("dd.MM.yy")) + u' '
                      + row.time.toString(QStringLiteral("hh:mm"));
    return result;
}

// Reads UWAGI straight from the database rather than through ReminderStore, so the tests see what
// was really written. A failed query or a missing row returns an empty string, the same as an
// empty history.
QString historyOf(const QSqlDatabase &db, int appointment)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select UWAGI from TERMINY where ID = ?"));
    query.addBindValue(appointment);
    return query.exec() && query.next() ? store::textOf(query.value(0)) : QString();
}

} // namespace

class TstReminders : public QObject
{
    Q_OBJECT
private slots:
    void referenceDate_data();
    void referenceDate();
    void dialableNumber_data();
    void dialableNumber();
    void listsOfBothModes();
    void notifyingKeepsEveryHistoryLine();
    void notifyingAfterAnotherWorkstationIsRefused();
    void strikingOffSetsTheMarkOverImportLetters();
    void windowNotifiesDialsAndStrikesOff();
};

// Current mode counts forward and Archive counts back. Month steps clamp to the month's end:
// 31.01.2027 plus one month gives 28.02.2027, and 31.03.2028 minus one gives 29.02.2028 because
// 2028 is a leap year. Ten days back from 05.01.2027 crosses the year into 26.12.2026, and zero
// days returns the day itself.
void TstReminders::referenceDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDate>("expected");
    // Mode and unit travel through the data table as plain ints and are cast back in
    // referenceDate(), so the enums need no metatype registration for QTest columns.
    const int current = int(ReminderMode::Current), archive = int(ReminderMode::Archive);
    QTest::newRow("two weeks ahead") << QDate(2026, 12, 13) << current << 2 << int(ReminderUnit::Weeks) << QDate(2026, 12, 27);
    QTest::newRow("zero days") << QDate(2026, 12, 13) << current << 0 << int(ReminderUnit::Days) << QDate(2026, 12, 13);
    QTest::newRow("month from 31 January") << QDate(2027, 1, 31) << current << 1 << int(ReminderUnit::Months)
                                           << QDate(2027, 2, 28);
    QTest::newRow("month back from 31 March") << QDate(2028, 3, 31) << archive << 1 << int(ReminderUnit::Months)
                                              << QDate(2028, 2, 29);
    QTest::newRow("ten days back over a year") << QDate(2027, 1, 5) << archive << 10 << int(ReminderUnit::Days)
                                               << QDate(2026, 12, 26);
}

void TstReminders::referenceDate()
{
    QFETCH(QDate, today);
    QFETCH(int, mode);
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(QDate, expected);
    QCOMPARE(ReminderRules::referenceDate(today, ReminderMode(mode), amount, ReminderUnit(unit)), expected);
}

// The dialled form keeps the spaces between digit groups, joins groups split by hyphens, and drops
// letters, dots and brackets: "(22) 123-45-67 wew. 5" gives "22 1234567 5". The URL keeps '+', '*'
// and '#', and '#' is percent-encoded as %23. Input with signs but no digits gives empty strings
// for both forms.
void TstReminders::dialableNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "600 100 200" << "600 100 200" << "tel:600100200";
    QTest::newRow("international") << "+48 600-100-200" << "+48 600100200" << "tel:+48600100200";
    QTest::newRow("letters and brackets dropped") << "(22) 123-45-67 wew. 5" << "22 1234567 5" << "tel:221234567 5";
    QTest::newRow("star and hash") << "*100#" << "*100#" << "tel:*100%23";
    QTest::newRow("nothing to dial") << "brak" << "" << "";
    QTest::newRow("signs only") << "+ * #" << "" << "";
}

void TstReminders::dialableNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, dialled);
    QFETCH(QString, url);
    QCOMPARE(ReminderRules::dialableNumber(typed), dialled);
    // The url column is written with spaces so that it reads like the dialled form; remove(u' ')
    // strips them before comparing, so "tel:221234567 5" is checked as "tel:2212345675".
    QCOMPARE(ReminderRules::telephoneUrl(typed).toString(QUrl::FullyEncoded), url.remove(u' '));
}

void TstReminders::listsOfBothModes()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    insertFixture(practice.database());
    ReminderStore reminders(&practice.store);

    // Appointments from the day on, by date, surname and first name; the doctor option narrows.
    QCOMPARE(names(*reminders.upcoming(QDate(2026, 12, 14), 0)),
             QStringList({"NOWAK 14.12.26 10:00", "NOWAK 20.12.26 09:00", "ŻAK 20.12.26 08:00"}));
    // Doctor 1 drops Nowak's 14.12 appointment with doctor 2. Żak's 08:00 still follows Nowak's
    // 09:00 on the same day because the surname sorts before the hour.
    QCOMPARE(names(*reminders.upcoming(QDate(2026, 12, 14), 1)),
             QStringList({"NOWAK 20.12.26 09:00", "ŻAK 20.12.26 08:00"}));
    // For 20.12 and doctor 1 the first row is appointment 1. Its STATUS and UWAGI come through
    // unchanged, and phones() trims ' 600 100 200 ' and leaves out the empty TELEFON2.
    const ReminderRow nowak = reminders.upcoming(QDate(2026, 12, 20), 1)->first();
    QCOMPARE(nowak.status, QStringLiteral("X"));
    QCOMPARE(nowak.history, QStringLiteral("SMS"));
    QCOMPARE(nowak.phones(), QStringList({"600 100 200"}));

    // One row per patient whose latest visit is not after the day, with that visit's date and its
    // latest hour; Nowak came back since, Kowal is struck off.
    QCOMPARE(names(*reminders.overdue(QDate(2026, 1, 1), 0)), QStringList({"ŻAK 05.03.25 15:30"}));
    // By 31.12.2026 Nowak's latest visit, 01.12.26, is no longer after the day, so he appears with
    // that visit and not with his 2025 one. Doctor 2 in the next call keeps only Żak, whose visits
    // are with doctor 2.
    QCOMPARE(names(*reminders.overdue(QDate(2026, 12, 31), 0)),
             QStringList({"NOWAK 01.12.26 11:00", "ŻAK 05.03.25 15:30"}));
    QCOMPARE(names(*reminders.overdue(QDate(2026, 12, 31), 2)), QStringList({"ŻAK 05.03.25 15:30"}));
}

// Traces the history text through three toggles. The first sets 'X' and appends the dated line and
// a "Notatka:" line. The second, with an empty note, clears the status and adds nothing. The
// external line is then appended. The third sets 'X' again and appends only the 17:45 line. Lines
// are joined with CR LF.
void TstReminders::notifyingKeepsEveryHistoryLine()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    insertFixture(practice.database());
    ReminderStore reminders(&practice.store);
    const QDateTime first(QDate(2026, 12, 13), QTime(9, 5));
    const QDateTime second(QDate(2026, 12, 14), QTime(17, 45));
    // The row is read again before each toggle, so every call starts from the state the previous
    // write left. Index 1 is Żak because Nowak sorts first on 20.12.
    auto row = [&] { return reminders.upcoming(QDate(2026, 12, 20), 1)->at(1); }; // Żak, not notified

    QCOMPARE(reminders.toggleNotified(row(), QStringLiteral("prosi o SMS"), first), ReminderStore::Outcome::Written);
    QCOMPARE(row().status, QStringLiteral("X"));
    QCOMPARE(reminders.toggleNotified(row(), QString(), first), ReminderStore::Outcome::Written);
    QCOMPARE(row().status, QString());
    // Another workstation adds to the history meanwhile: its line stays.
    exec(practice.database(), QStringLiteral("update TERMINY set UWAGI = UWAGI || ascii_char(13) || ascii_char(10) "
                                             "|| 'telefon z recepcji' where ID = 2"));
    QCOMPARE(reminders.toggleNotified(row(), QString(), second), ReminderStore::Outcome::Written);
    QCOMPARE(historyOf(practice.database(), 2),
             QStringLiteral("Powiadomiono o wizycie - godzina: 09:05 dnia: 13.12.2026\r\nNotatka: prosi o SMS\r\n"
                            "telefon z recepcji\r\nPowiadomiono o wizycie - godzina: 17:45 dnia: 14.12.2026"));

    // A status the window does not own is left alone.
    exec(practice.database(), QStringLiteral("update TERMINY set STATUS = 'S' where ID = 2"));
    QCOMPARE(reminders.toggleNotified(row(), QString(), second), ReminderStore::Outcome::Unchanged);
}

// Both connections read Żak's row before either writes. The first write wins, and the later one is
// refused with store::ChangedElsewhereMessage in the error output.
void TstReminders::notifyingAfterAnotherWorkstationIsRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    insertFixture(practice.database());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    ReminderStore here(&practice.store);
    ReminderStore there(&other.store);
    const ReminderRow seenHere = here.upcoming(QDate(2026, 12, 20), 1)->at(1);
    const ReminderRow seenThere = there.upcoming(QDate(2026, 12, 20), 1)->at(1);

    QCOMPARE(there.toggleNotified(seenThere, QString(), QDateTime::currentDateTime()), ReminderStore::Outcome::Written);
    QString error;
    QCOMPARE(here.toggleNotified(seenHere, QString(), QDateTime::currentDateTime(), &error),
             ReminderStore::Outcome::ChangedElsewhere);
    QCOMPARE(error, store::ChangedElsewhereMessage);
    // Exactly one "Powiadomiono" line shows that the refused toggle appended nothing.
    QCOMPARE(historyOf(practice.database(), 2).count(QStringLiteral("Powiadomiono")), 1);

    // An edited history written over a stale row is refused the same way.
    QCOMPARE(here.saveHistory(seenHere, QStringLiteral("nadpisane"), &error), ReminderStore::Outcome::ChangedElsewhere);
    // saveHistory with the same stale row is refused too, and the history still starts with the
    // winning workstation's line.
    QVERIFY(historyOf(practice.database(), 2).startsWith(QStringLiteral("Powiadomiono")));
}

// 'T' and an empty status are both overwritten with 'X' (Written), while a patient already at 'X'
// gives Unchanged.
void TstReminders::strikingOffSetsTheMarkOverImportLetters()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    insertFixture(practice.database());
    ReminderStore reminders(&practice.store);
    // Nowak came from an import ("T"), Żak has no status, Kowal is struck off already.
    QCOMPARE(reminders.strikeOff(7), ReminderStore::Outcome::Written);
    QCOMPARE(reminders.strikeOff(8), ReminderStore::Outcome::Written);
    QCOMPARE(reminders.strikeOff(9), ReminderStore::Outcome::Unchanged);
    // All three patients now have 'X', and the far reference date in the next line proves that
    // struck-off patients are left out of the overdue list.
    QCOMPARE(scalar(practice.database(), QStringLiteral("select count(*) from PACJENCI where STATUS = 'X'")).toInt(), 3);
    QVERIFY(reminders.overdue(QDate(2030, 1, 1), 0)->isEmpty());
}

void TstReminders::windowNotifiesDialsAndStrikesOff()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    insertFixture(practice.database());
    MessageLog messages;
    ReminderWindow window(&practice.store);
    QStringList dialled;
    bool dialWorks = true;
    // The lambda records every URL it receives and returns dialWorks, so the test decides whether
    // dialling succeeds.
    window.setDialer([&](const QUrl &url) { dialled << url.toString(); return dialWorks; }, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.model()->rowCount(), 0); // no mode chosen yet

    // The reference date is set before the mode is chosen, and choosing the mode is what fills the
    // list.
    window.setReferenceDate(QDate(2026, 12, 20));
    window.chooseMode(ReminderMode::Current);
    QCOMPARE(window.model()->rowCount(), 2);
    // In Current mode the history editor is shown and striking off is disabled. Archive mode hides
    // the editor, as checked further down.
    QVERIFY(window.historyEdit()->isVisibleTo(&window));
    QVERIFY(!window.strikeOffButton()->isEnabled());

    // Żak: the number as stored, dialled as digits.
    window.list()->selectRow(1);
    // "(22) 123-45 wew. 5" is shown as stored. Dialling drops "wew." and every separator, giving
    // "tel:22123455".
    QCOMPARE(window.phones()->currentText(), QStringLiteral("(22) 123-45 wew. 5"));
    QVERIFY(window.dialButton()->isEnabled());
    QTest::mouseClick(window.dialButton(), Qt::LeftButton);
    QCOMPARE(dialled, QStringList({"tel:22123455"}));
    // "xx" holds no digit, so clicking Dial shows NothingToDialMessage.
    window.phones()->setEditText(QStringLiteral("xx"));
    QTest::mouseClick(window.dialButton(), Qt::LeftButton);
    QCOMPARE(messages.takeLast(), ReminderRules::NothingToDialMessage);
    window.phones()->setEditText(QStringLiteral("600"));
    // With a dialer that returns false, the window reports NoTelephonyMessage.
    dialWorks = false;
    QTest::mouseClick(window.dialButton(), Qt::LeftButton);
    QCOMPARE(messages.takeLast(), ReminderRules::NoTelephonyMessage);

    // The queued input answers the note prompt, and asked records the prompt's title. After
    // notifying, the selection stays on row 1, the caption flips to NotNotifiedCaption and the
    // history ends with the note line.
    messages.inputs << QStringLiteral("oddzwoni");
    QTest::mouseClick(window.notifiedButton(), Qt::LeftButton);
    QCOMPARE(messages.asked, QStringList({"Notatka do powiadomienia"}));
    QCOMPARE(window.list()->currentIndex().row(), 1);
    QCOMPARE(window.notifiedButton()->text(), ReminderRules::NotNotifiedCaption);
    QVERIFY(window.historyEdit()->toPlainText().endsWith(QStringLiteral("Notatka: oddzwoni")));

    // The history edited by hand and saved.
    window.historyEdit()->setPlainText(QStringLiteral("poprawione"));
    // Editing the text enables saving, and saving replaces the whole UWAGI value rather than
    // appending to it.
    QVERIFY(window.saveHistoryButton()->isEnabled());
    QTest::mouseClick(window.saveHistoryButton(), Qt::LeftButton);
    QCOMPARE(historyOf(practice.database(), 2), QStringLiteral("poprawione"));

    // Call-backs: striking the patient off takes him out of the list.
    window.setReferenceDate(QDate(2026, 12, 31));
    window.chooseMode(ReminderMode::Archive);
    QVERIFY(!window.historyEdit()->isVisibleTo(&window));
    // For 31.12.2026 Archive lists Nowak and Żak, as overdue() did, with Nowak first. Striking off
    // row 0 leaves only Żak, and shown staying empty means no dialog appeared.
    QCOMPARE(window.model()->rowCount(), 2);
    window.list()->selectRow(0);
    QTest::mouseClick(window.strikeOffButton(), Qt::LeftButton);
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(window.model()->rows().first().surname, QStringLiteral("ŻAK"));
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(TstReminders)
#include "tst_reminders.moc"
