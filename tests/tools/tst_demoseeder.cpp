#include "demoseeder.h"
#include "store/connection.h"
#include "testfolder.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace vortan;
using namespace Qt::StringLiterals;

namespace {

// A fresh delivered database with its own open connection.
class Database
{
public:
    Database() : m_name(u"seed-%1"_s.arg(++s_count))
    {
        QString error;
        m_db = store::Connection::open(m_name, m_folder.databasePath(), &error);
        if (!m_db.isOpen())
            qWarning("cannot open the test database: %s", qPrintable(error));
    }
    ~Database()
    {
        m_db = QSqlDatabase();
        store::Connection::close(m_name);
    }

    QSqlDatabase db() const { return m_db; }

    bool exec(const QString &sql) const
    {
        QSqlQuery query(m_db);
        if (query.exec(sql))
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }

    int count(const QString &table) const
    {
        QSqlQuery query(m_db);
        if (!query.exec(u"select count(*) from "_s + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // Every row of the table in ID order, every column but STAMP (the time of writing).
    QStringList dump(const QString &table) const
    {
        QStringList rows;
        QSqlQuery query(m_db);
        if (!query.exec(u"select * from %1 order by ID"_s.arg(table)))
            return {query.lastError().text()};
        while (query.next()) {
            const QSqlRecord record = query.record();
            QStringList values;
            for (int i = 0; i < record.count(); ++i) {
                if (record.fieldName(i).compare(u"STAMP"_s, Qt::CaseInsensitive) == 0)
                    continue;
                const QVariant value = record.value(i);
                values << (value.isNull() ? u"<null>"_s : value.toString());
            }
            rows << values.join(u'|');
        }
        return rows;
    }

private:
    static inline int s_count = 0;
    test::TestDatabase m_folder;
    QString m_name;
    QSqlDatabase m_db;
};

// The PESEL rules written out on their own: century in the month, sex in the tenth digit,
// weighted check digit. Returns what is wrong, or nothing.
QString peselProblem(const QString &pesel, const QDate &birth, const QString &sex)
{
    static const QRegularExpression elevenDigits(u"^\\d{11}$"_s);
    if (!elevenDigits.match(pesel).hasMatch())
        return u"not eleven digits"_s;
    int digit[11];
    for (int i = 0; i < 11; ++i)
        digit[i] = pesel.at(i).digitValue();

    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digit[i] * weights[i];
    if ((10 - sum % 10) % 10 != digit[10])
        return u"check digit"_s;

    int month = digit[2] * 10 + digit[3];
    int century = 1900;
    if (month > 80) {
        century = 1800;
        month -= 80;
    } else if (month > 60) {
        century = 2200;
        month -= 60;
    } else if (month > 40) {
        century = 2100;
        month -= 40;
    } else if (month > 20) {
        century = 2000;
        month -= 20;
    }
    const QDate encoded(century + digit[0] * 10 + digit[1], month, digit[4] * 10 + digit[5]);
    if (encoded != birth)
        return u"date %1 instead of %2"_s.arg(encoded.toString(Qt::ISODate),
                                               birth.toString(Qt::ISODate));
    if ((digit[9] % 2 == 1) != (sex == u"M"_s))
        return u"sex digit %1 for %2"_s.arg(digit[9]).arg(sex);
    return {};
}

} // namespace

class TestDemoSeeder : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedSameRows_data();
    void sameSeedSameRows();
    void patientsAndDoctorsAreValid();
    void appointmentBook_data();
    void appointmentBook();
    void continuesAfterExistingRows();
    void fillsAnEmptyLetterheadOnly();
    void refusesADatabaseWithPatients();
    void failureLeavesNothingBehind();
    void failureKeepsWholeBatchesAndCountsThem();
    void interviewsAndEndodonticRecords();
};

void TestDemoSeeder::sameSeedSameRows_data()
{
    QTest::addColumn<quint32>("otherSeed");
    QTest::addColumn<bool>("same");
    QTest::newRow("same seed") << 7u << true;
    QTest::newRow("other seed") << 8u << false;
}

void TestDemoSeeder::sameSeedSameRows()
{
    QFETCH(quint32, otherSeed);
    QFETCH(bool, same);

    admin::SeedOptions options;
    options.patients = 300;
    options.doctors = 3;
    options.weeks = 2;
    options.seed = 7;
    options.today = QDate(2024, 3, 13);

    Database first;
    Database second;
    QVERIFY(first.db().isOpen() && second.db().isOpen());
    const admin::SeedResult firstResult = admin::DemoSeeder::seed(first.db(), options);
    QVERIFY2(firstResult.ok(), qPrintable(firstResult.error));
    options.seed = otherSeed;
    const admin::SeedResult secondResult = admin::DemoSeeder::seed(second.db(), options);
    QVERIFY2(secondResult.ok(), qPrintable(secondResult.error));

    for (const QString &table : {u"PACJENCI"_s, u"LEKARZE"_s, u"TERMINY"_s}) {
        const QStringList rows = first.dump(table);
        QVERIFY(!rows.isEmpty());
        if (same)
            QCOMPARE(second.dump(table), rows);
        else
            QVERIFY2(second.dump(table) != rows, qPrintable(table));
    }
}

void TestDemoSeeder::patientsAndDoctorsAreValid()
{
    Database database;
    QVERIFY(database.db().isOpen());
    admin::SeedOptions options;
    options.patients = 3000;
    options.doctors = 4;
    options.weeks = 1;
    options.today = QDate(2024, 3, 13);
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.patients, 3000);
    QCOMPARE(result.doctors, 4);

    // Most patients have a chart of their own, with some of its teeth marked.
    {
        QSqlQuery charts(database.db());
        QVERIFY(charts.exec(u"select count(*), count(distinct PACJENT), "
                            "sum(case when Z36STAN <> '--Z---------------------------' then 1 else 0 end), "
                            "(select count(*) from KARTY K where not exists (select 1 from PACJENCI P where P.ID = K.PACJENT)) "
                            "from KARTY"_s));
        QVERIFY(charts.next());
        QVERIFY2(charts.value(0).toInt() > 1500 && charts.value(0).toInt() < 3000, qPrintable(charts.value(0).toString()));
        QCOMPARE(charts.value(1).toInt(), charts.value(0).toInt());
        QVERIFY(charts.value(2).toInt() > 0);
        QCOMPARE(charts.value(3).toInt(), 0);
    }
    // Some have periodontal records: of their own, by one of the doctors, on real teeth.
    {
        QSqlQuery perio(database.db());
        QVERIFY(perio.exec(u"select count(*), count(distinct PACJENT), "
                           "sum(case when NRZEBA between 11 and 48 and mod(NRZEBA, 10) between 1 and 8 then 0 else 1 end), "
                           "sum(case when exists (select 1 from PACJENCI P where P.ID = R.PACJENT) "
                           "and exists (select 1 from LEKARZE L where L.LID = R.LEKARZ) then 0 else 1 end), "
                           "max(GK1), max(RUCHOMOSC) from PERIO R"_s));
        QVERIFY(perio.next());
        QVERIFY2(perio.value(1).toInt() > 150 && perio.value(1).toInt() < 600, qPrintable(perio.value(1).toString()));
        QCOMPARE(perio.value(2).toInt(), 0);
        QCOMPARE(perio.value(3).toInt(), 0);
        QVERIFY(perio.value(4).toInt() <= 10 && perio.value(5).toInt() <= 3);
    }

    // names read back exactly as written: Polish letters survive the trip through Windows-1250
    static const QRegularExpression name(u"^[A-ZĄĆĘŁŃÓŚŹŻ][a-ząćęłńóśźż]+$"_s);
    static const QRegularExpression polish(u"[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"_s);
    static const QRegularExpression postalCode(u"^\\d\\d-\\d\\d\\d$"_s);
    static const QRegularExpression maleForm(u"(ski|cki|dzki)$"_s);
    static const QRegularExpression femaleForm(u"(ska|cka|dzka)$"_s);

    QSqlQuery query(database.db());
    QVERIFY(query.exec(u"select ID, NAZWISKO, IMIE, URODZONY, KOD, PESEL, PLEC, UBEZPIECZONY "
                       "from PACJENCI order by ID"_s));
    int expectedId = 0;
    bool anyPolishSurname = false;
    QSet<QString> pesels;
    while (query.next()) {
        const int id = query.value(0).toInt();
        const QString surname = query.value(1).toString();
        const QString firstName = query.value(2).toString();
        const QDate birth = query.value(3).toDate();
        const QString sex = query.value(6).toString();
        const QString row = u"patient %1 %2 %3"_s.arg(id).arg(surname, firstName);

        QCOMPARE(id, ++expectedId);
        QVERIFY2(name.match(surname).hasMatch() && name.match(firstName).hasMatch(),
                 qPrintable(row));
        anyPolishSurname = anyPolishSurname || polish.match(surname).hasMatch();
        QVERIFY2(sex == u"M"_s || sex == u"K"_s, qPrintable(row));
        QVERIFY2(!(sex == u"K"_s ? maleForm : femaleForm).match(surname).hasMatch(),
                 qPrintable(row));
        QVERIFY2(birth >= QDate(1930, 1, 1) && birth <= options.today.addYears(-2),
                 qPrintable(row));
        QVERIFY2(postalCode.match(query.value(4).toString()).hasMatch(), qPrintable(row));
        const QString insured = query.value(7).toString();
        QVERIFY2(insured == u"T"_s || insured == u"F"_s, qPrintable(row));

        const QString pesel = query.value(5).toString();
        const QString problem = peselProblem(pesel, birth, sex);
        QVERIFY2(problem.isEmpty(), qPrintable(row + u": PESEL "_s + pesel + u' ' + problem));
        pesels.insert(pesel);
    }
    QCOMPARE(expectedId, 3000);
    QCOMPARE(pesels.size(), 3000);
    QVERIFY(anyPolishSurname);

    QVERIFY(query.exec(u"select ID, LID, NAZWALEKARZA, TYTULLEKARZA, IMIELEKARZA, POZIOM, "
                       "PASSWORD, PESEL from LEKARZE order by ID"_s));
    QList<int> levels;
    while (query.next()) {
        const QString row = query.value(2).toString();
        QCOMPARE(query.value(0).toInt(), int(levels.size()) + 1);
        QCOMPARE(query.value(1).toInt(), query.value(0).toInt());
        QVERIFY2(row.startsWith(u"dr "_s + query.value(4).toString() + u' '), qPrintable(row));
        QCOMPARE(query.value(3).toString(), u"lek. dent."_s);
        QVERIFY2(query.value(6).isNull(), qPrintable(row));
        QVERIFY2(query.value(7).toString().size() == 11, qPrintable(row));
        levels << query.value(5).toInt();
    }
    QCOMPARE(levels, (QList<int>{1, 2, 2, 2}));
}

void TestDemoSeeder::appointmentBook_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("doctors");

    QTest::newRow("Wednesday, four weeks") << QDate(2024, 3, 13) << 4 << 3;
    QTest::newRow("Sunday, three weeks") << QDate(2024, 3, 17) << 3 << 2;
    QTest::newRow("Monday, one week") << QDate(2024, 3, 11) << 1 << 3;
    QTest::newRow("across the new year") << QDate(2024, 12, 31) << 2 << 1;
}

void TestDemoSeeder::appointmentBook()
{
    QFETCH(QDate, today);
    QFETCH(int, weeks);
    QFETCH(int, doctors);

    Database database;
    QVERIFY(database.db().isOpen());
    admin::SeedOptions options;
    options.patients = 200;
    options.doctors = doctors;
    options.weeks = weeks;
    options.seed = 3;
    options.today = today;
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(result.ok(), qPrintable(result.error));

    QHash<int, QString> patientNames;
    QSqlQuery query(database.db());
    QVERIFY(query.exec(u"select ID, NAZWISKO, IMIE from PACJENCI"_s));
    while (query.next())
        patientNames.insert(query.value(0).toInt(),
                            query.value(1).toString() + u' ' + query.value(2).toString());

    QVERIFY(query.exec(u"select ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS, STATUS from TERMINY"_s));
    QSet<QString> taken;
    QSet<QDate> mondays;
    int booked = 0;
    int noted = 0;
    int rows = 0;
    while (query.next()) {
        ++rows;
        const int patient = query.value(1).toInt();
        const int doctor = query.value(2).toInt();
        const QDate date = query.value(3).toDate();
        const QTime time = query.value(4).toTime();
        const QString text = query.value(5).toString();
        const QString row = u"%1 %2 %3 %4"_s.arg(doctor).arg(date.toString(Qt::ISODate),
                                                           time.toString(), text);

        QVERIFY2(doctor >= 1 && doctor <= doctors, qPrintable(row));
        QVERIFY2(date.dayOfWeek() <= 5, qPrintable(row));
        QVERIFY2(time >= QTime(8, 0) && time < QTime(16, 0), qPrintable(row));
        QVERIFY2(time.minute() % 30 == 0 && time.second() == 0 && time.msec() == 0,
                 qPrintable(row));
        QVERIFY2(query.value(6).isNull(), qPrintable(row));
        QVERIFY2(!taken.contains(row.section(u' ', 0, 2)), qPrintable(u"twice: "_s + row));
        taken.insert(row.section(u' ', 0, 2));
        mondays.insert(date.addDays(1 - date.dayOfWeek()));
        if (patient != 0) {
            ++booked;
            QVERIFY2(patientNames.contains(patient), qPrintable(row));
            // a short note of the visit's purpose now and then, never the patient's own name
            QVERIFY2(text != patientNames.value(patient) && text.size() <= 40, qPrintable(row));
            noted += !text.isEmpty();
        } else {
            QVERIFY2(!text.isEmpty(), qPrintable(row));
        }
    }
    QCOMPARE(result.appointments, rows);

    // whole consecutive weeks around the week of today, as many before it as after (one more
    // before when the number is even)
    const QDate thisMonday = today.addDays(1 - today.dayOfWeek());
    QCOMPARE(mondays.size(), weeks);
    QVERIFY(mondays.contains(thisMonday));
    int before = 0;
    int after = 0;
    for (const QDate &monday : std::as_const(mondays)) {
        QCOMPARE(thisMonday.daysTo(monday) % 7, 0);
        before += monday < thisMonday;
        after += monday > thisMonday;
    }
    QCOMPARE(before + after + 1, weeks);
    QVERIFY2(before == after || before == after + 1, qPrintable(u"%1 %2"_s.arg(before).arg(after)));

    const int allSlots = doctors * weeks * 5 * 16;
    QVERIFY2(booked >= allSlots * 55 / 100 && booked <= allSlots * 75 / 100,
             qPrintable(u"%1 of %2 slots booked"_s.arg(booked).arg(allSlots)));
    QVERIFY2(noted > 0 && noted < booked / 4, qPrintable(u"%1 of %2 bookings noted"_s.arg(noted).arg(booked)));
}

void TestDemoSeeder::fillsAnEmptyLetterheadOnly()
{
    Database database;
    QVERIFY(database.db().isOpen());
    // A practice that has written its own name but no address.
    QVERIFY(database.exec(u"update Cfg set OWNER = 'Gabinet Własny', OWNERL2 = null, OWNERL3 = '  '"_s));
    admin::SeedOptions options;
    options.patients = 5;
    options.doctors = 1;
    options.weeks = 1;
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QSqlQuery cfg(database.db());
    QVERIFY(cfg.exec(u"select OWNER, OWNERL2, OWNERL3, PROGINFO, OWNERNIP from Cfg"_s) && cfg.next());
    QCOMPARE(cfg.value(0).toString(), u"Gabinet Własny"_s);
    for (int column = 1; column <= 4; ++column)
        QVERIFY2(!cfg.value(column).toString().trimmed().isEmpty(), qPrintable(cfg.record().fieldName(column)));
    QVERIFY(!cfg.next()); // still the one row
}

void TestDemoSeeder::continuesAfterExistingRows()
{
    Database database;
    QVERIFY(database.db().isOpen());
    QVERIFY(database.exec(u"insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) "
                          "values (5, 7, 'dr Istniejący', 0)"_s));
    QVERIFY(database.exec(u"insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA, OPIS) "
                          "values (100, 0, 7, '2024-03-13', '08:00', 'Urlop')"_s));
    const QStringList doctorsBefore = database.dump(u"LEKARZE"_s);
    const QStringList appointmentsBefore = database.dump(u"TERMINY"_s);

    admin::SeedOptions options;
    options.patients = 20;
    options.doctors = 2;
    options.weeks = 1;
    options.today = QDate(2024, 3, 13);
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(result.ok(), qPrintable(result.error));

    QCOMPARE(database.dump(u"LEKARZE"_s).mid(0, 1), doctorsBefore);
    QCOMPARE(database.dump(u"TERMINY"_s).mid(0, 1), appointmentsBefore);
    QCOMPARE(database.count(u"PACJENCI"_s), 20);

    // the new doctors get numbers free as both ID and LID; the practice keeps its administrator
    QSqlQuery query(database.db());
    QVERIFY(query.exec(u"select ID, LID, POZIOM from LEKARZE where ID <> 5 order by ID"_s));
    QList<QList<int>> doctors;
    while (query.next())
        doctors << QList<int>{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
    QCOMPARE(doctors, (QList<QList<int>>{{8, 8, 2}, {9, 9, 2}}));

    QVERIFY(query.exec(u"select min(ID), count(*), min(LEKARZ), min(PACJENT) from TERMINY "
                       "where ID <> 100 and PACJENT <> 0"_s));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toInt() > 100);
    QVERIFY(query.value(1).toInt() > 0);
    QCOMPARE(query.value(2).toInt(), 8);
    QCOMPARE(query.value(3).toInt(), 1);
}

// Made-up patients never mix with a practice's own register.
void TestDemoSeeder::refusesADatabaseWithPatients()
{
    Database database;
    QVERIFY(database.db().isOpen());
    QVERIFY(database.exec(u"insert into PACJENCI (ID, NAZWISKO, UBEZPIECZONY) "
                          "values (41, 'Istniejący', 'T')"_s));

    admin::SeedOptions options;
    options.patients = 20;
    options.today = QDate(2024, 3, 13);
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QCOMPARE(result.error, admin::PatientsPresentMessage);
    QCOMPARE(result.patients + result.doctors + result.appointments, 0);
    QCOMPARE(database.count(u"PACJENCI"_s), 1);
    QCOMPARE(database.count(u"LEKARZE"_s), 0);
    QCOMPARE(database.count(u"TERMINY"_s), 0);
}

void TestDemoSeeder::failureLeavesNothingBehind()
{
    Database database;
    QVERIFY(database.db().isOpen());
    // the appointments of the afternoon are refused, long after the patients went in
    QVERIFY(database.exec(u"alter table TERMINY add constraint CK_SEED_MORNING "
                          "check (GODZINA < '12:00')"_s));

    admin::SeedOptions options;
    options.patients = 100;
    options.doctors = 2;
    options.weeks = 1;
    options.today = QDate(2024, 3, 13);
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"CK_SEED_MORNING"_s), qPrintable(result.error));
    QCOMPARE(result.appointments, 0);

    QCOMPARE(database.count(u"PACJENCI"_s), 0);
    QCOMPARE(database.count(u"LEKARZE"_s), 0);
    QCOMPARE(database.count(u"TERMINY"_s), 0);

    // and the connection is usable again afterwards
    QVERIFY(database.exec(u"alter table TERMINY drop constraint CK_SEED_MORNING"_s));
    const admin::SeedResult retry = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(retry.ok(), qPrintable(retry.error));
    QCOMPARE(database.count(u"PACJENCI"_s), 100);
}

// A long run commits every batchRows rows: a failure (or a kill) takes only the batch it was in,
// and the result counts exactly the rows that stayed.
void TestDemoSeeder::failureKeepsWholeBatchesAndCountsThem()
{
    Database database;
    QVERIFY(database.db().isOpen());
    QVERIFY(database.exec(u"alter table TERMINY add constraint CK_SEED_MORNING "
                          "check (GODZINA < '12:00')"_s));

    admin::SeedOptions options;
    options.patients = 120;
    options.doctors = 2;
    options.weeks = 1;
    options.today = QDate(2024, 3, 13);
    options.batchRows = 50;
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(u"CK_SEED_MORNING"_s), qPrintable(result.error));

    const int patients = database.count(u"PACJENCI"_s);
    const int doctors = database.count(u"LEKARZE"_s);
    const int appointments = database.count(u"TERMINY"_s);
    const int charts = database.count(u"KARTY"_s);
    const int interviews = database.count(u"WYWTEMPL"_s) + database.count(u"WYWIAD"_s) + database.count(u"ENDO"_s);
    const int perio = database.count(u"PERIO"_s);
    QCOMPARE((patients + charts + doctors + perio + interviews + appointments) % options.batchRows, 0);
    QCOMPARE(result.patients, patients);
    QCOMPARE(result.doctors, doctors);
    QCOMPARE(result.appointments, appointments);
}


void TestDemoSeeder::interviewsAndEndodonticRecords()
{
    Database database;
    QVERIFY(database.db().isOpen());
    admin::SeedOptions options;
    options.patients = 200;
    options.doctors = 2;
    options.weeks = 0;
    const admin::SeedResult result = admin::DemoSeeder::seed(database.db(), options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QSqlQuery query(database.db());
    // About twenty questions, some for one sex only.
    QVERIFY(query.exec(u"select count(*), sum(case when PLEC = 'K' then 1 else 0 end), "
                       "sum(case when PLEC = 'M' then 1 else 0 end), max(char_length(PYTANIE)) from WYWTEMPL"_s));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toInt() >= 18 && query.value(0).toInt() <= 25);
    QVERIFY(query.value(1).toInt() > 0 && query.value(2).toInt() > 0);
    QVERIFY(query.value(3).toInt() <= 120);
    // Answers of some patients, none to a question not asked of the patient's sex.
    QVERIFY(query.exec(u"select count(distinct W.PACJENT), "
                       "sum(case when (P.PLEC = 'M' and W.PLEC = 'K') or (P.PLEC = 'K' and W.PLEC = 'M') then 1 else 0 end), "
                       "sum(case when W.ODPOWIEDZ = 'TAK' then 1 else 0 end) "
                       "from WYWIAD W join PACJENCI P on P.ID = W.PACJENT"_s));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toInt() > 20 && query.value(0).toInt() < 150);
    QCOMPARE(query.value(1).toInt(), 0);
    QVERIFY(query.value(2).toInt() > 0);
    // Endodontic records on real teeth, with whole group strings and canals named by code.
    QVERIFY(query.exec(u"select count(*), sum(case when char_length(TKANKI) = 8 and char_length(BOL_S) = 11 then 1 else 0 end), "
                       "sum(case when NRZEBA between 11 and 48 then 1 else 0 end), "
                       "sum(case when KANAL1 between '1' and '7' then 1 else 0 end) from ENDO"_s));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toInt() > 5);
    QCOMPARE(query.value(1).toInt(), query.value(0).toInt());
    QCOMPARE(query.value(2).toInt(), query.value(0).toInt());
    QCOMPARE(query.value(3).toInt(), query.value(0).toInt());
}

QTEST_GUILESS_MAIN(TestDemoSeeder)
#include "tst_demoseeder.moc"
