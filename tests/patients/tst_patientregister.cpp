/*
 * Exercises PatientRegister against a fresh delivered database for each test: checks of basic
 * data, quick adding with normalised names and duplicate detection, the questions asked before a
 * deletion, and the deletion itself. Each test builds a Practice, opens its DataStore and seeds
 * rows either directly with insert or through seed. It then calls PatientRegister and checks the
 * rows with count and exists, and the files with QFileInfo. Deletion must remove every row of the
 * patient, including rows reached only through his visits or invoice number, and rename his
 * photographs and attachment folder aside with a dated suffix. The failure tests break the schema
 * through runDdl and check that nothing moved.
 */
#include "fakestoreui.h"
#include "testfolder.h"

#include "patients/patientregister.h"
#include "store/datastore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;
using store::DataStore;
using Result = PatientRegister::QuickAddResult;
using Question = PatientRegister::DeleteQuestion;

// Lets QTest::addColumn<Result> and QFETCH carry the quick-add result enum in data rows.
Q_DECLARE_METATYPE(vortan::patients::PatientRegister::QuickAddResult)

namespace {

// A practice on a fresh delivered database of its own.
struct Practice
{
    TestDatabase folder;
    FakeStoreUi ui;
    // Members are built in declaration order, so ui exists before td takes its address and the
    // folder exists before the store opens. In reverse order td is destroyed first.
    DataStore td{&ui};

    // Ends in "/IMG/" under the DANE folder (checked in the photo test), so tests form file paths
    // by plain concatenation, img + name.
    QString images() const { return td.imagesFolder(); }
};

// Builds one "?" per key, so {ID:5, IMIE:"EWA"} becomes "insert into PACJENCI (ID, IMIE) values
// (?, ?)". keys() and the value loop both follow the map's key order, so columns and bound values
// line up. On failure it writes "table: message" to *error, which must not be null.
bool insert(const QSqlDatabase &db, const QString &table, const QVariantMap &row, QString *error)
{
    QStringList marks(row.size(), QStringLiteral("?"));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariant &value : row)
        query.addBindValue(value);
    if (query.exec())
        return true;
    *error = table + QStringLiteral(": ") + query.lastError().text();
    return false;
}

// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a broken query is never read as zero.
int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// True only for exactly one row with that ID; a missing table makes count return -1 and so gives
// false.
bool exists(const QSqlDatabase &db, const QString &table, int id)
{
    return count(db, QStringLiteral("select count(*) from %1 where ID = ?").arg(table), {id}) == 1;
}

// Creates the parent folders first, then writes a single byte; true only when that byte is
// written.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

bool runDdl(QSqlDatabase db, const QString &sql, QString *error)
{
    // Firebird applies DDL at commit, and an automatic commit hides its failure: commit and look.
    db.transaction();
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError().text();
        // Rolls back so the connection is not left inside an open transaction for the statements
        // that follow.
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

// Formatted to match the dated suffix that deletion puts on renamed files; it is computed once,
// when the program starts.
const QString Today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
constexpr int PatientA = 70000; // the one deleted
constexpr int PatientB = 6;     // stays

// One seeded row and the patient it belongs to, so a test can check that exactly the deleted
// patient's rows are gone.
struct SeededRow
{
    QString table;
    int id;
    int owner;
};

// Two patients with a row in every table that belongs to a patient; some of A's rows name only
// his visit, not him. A's invoice is number 1 and B's number 11, so a line of "11" must not be
// taken for a line of "1".
QList<SeededRow> seed(Practice &practice, QString *error)
{
    const QSqlDatabase db = practice.td.database();
    const QString img = practice.images();
    QList<SeededRow> rows;
    // Adds the ID column and inserts the row. After the first failure every later call does
    // nothing, so *error keeps the first message, and only rows that were really inserted are
    // recorded.
    const auto add = [&](const QString &table, int id, int owner, QVariantMap row) {
        row.insert(QStringLiteral("ID"), id);
        if (!error->isEmpty() || !insert(db, table, row, error))
            return;
        rows << SeededRow{table, id, owner};
    };
    // A null int value, which binds SQL NULL to PACJENT for rows that reach patient A only through
    // a visit.
    const QVariant none(QMetaType(QMetaType::Int));
    // Builds a row with "F" in each named column; every chart row starts from it.
    const auto yesNo = [](std::initializer_list<const char *> columns) {
        QVariantMap row;
        for (const char *column : columns)
            row.insert(QString::fromLatin1(column), QStringLiteral("F"));
        return row;
    };

    add(QStringLiteral("PACJENCI"), PatientA, PatientA,
        {{QStringLiteral("NAZWISKO"), QStringLiteral("ŻÓŁW")}, {QStringLiteral("IMIE"), QStringLiteral("ŁUCJA")},
         {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")},
         // written on a Windows workstation: only the file name counts
         {QStringLiteral("ZDJECIE"), QStringLiteral("C:\\TW\\DANE\\IMG\\P70000.dat")}});
    // B's photo is stored as a full path inside the images folder, unlike A's foreign path.
    add(QStringLiteral("PACJENCI"), PatientB, PatientB,
        {{QStringLiteral("NAZWISKO"), QStringLiteral("NOWAK")}, {QStringLiteral("IMIE"), QStringLiteral("JAN")},
         {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")}, {QStringLiteral("ZDJECIE"), QString(img + QStringLiteral("P6.dat"))}});

    // The yes/no columns every KARTY row carries in these tests.
    QVariantMap chart = yesNo({"TRZASKI", "TRZESZCZENIA", "BOLE", "ZGRZYTANIE", "ZACISKANIE", "UCZULENIA",
                               "OBRZEKI", "POKRZYWKA", "SWEDZENIE", "DUSZNOSCI"});
    QVariantMap chartA = chart;
    chartA.insert(QStringLiteral("PACJENT"), PatientA);
    chartA.insert(QStringLiteral("Z11ZDJECIE"), QString(img + QStringLiteral("1Z11.dat")));
    // The stored value differs in letter case from the file on disk, and deletion is still
    // expected to rename 1Z48.dat.
    chartA.insert(QStringLiteral("Z48ZDJECIE"), QString(img + QStringLiteral("1z48.DAT"))); // the file is 1Z48.dat
    add(QStringLiteral("KARTY"), 1, PatientA, chartA);
    QVariantMap chartB = chart;
    chartB.insert(QStringLiteral("PACJENT"), PatientB);
    chartB.insert(QStringLiteral("Z11ZDJECIE"), QString(img + QStringLiteral("2Z11.dat")));
    add(QStringLiteral("KARTY"), 2, PatientB, chartB);

    const QVariantMap visit{{QStringLiteral("FAKTUROWANA"), QStringLiteral("F")}};
    // Visits 10 and 11 belong to A, visit 12 to B; later rows point at these visit IDs.
    for (auto [id, patient] : {std::pair{10, PatientA}, {11, PatientA}, {12, PatientB}}) {
        QVariantMap row = visit;
        row.insert(QStringLiteral("PACJENT"), patient);
        add(QStringLiteral("WIZYTY"), id, patient, row);
    }
    int id = 100;
    // For each table three rows with IDs 101 to 115: A's through visit 10 with PACJENT set, A's
    // through visit 11 with PACJENT null, so only the visit ties it to him, and B's through visit
    // 12.
    for (const char *table : {"KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY"}) {
        const QString name = QString::fromLatin1(table);
        add(name, ++id, PatientA, {{QStringLiteral("WIZYTA"), 10}, {QStringLiteral("PACJENT"), PatientA}});
        add(name, ++id, PatientA, {{QStringLiteral("WIZYTA"), 11}, {QStringLiteral("PACJENT"), none}});
        add(name, ++id, PatientB, {{QStringLiteral("WIZYTA"), 12}, {QStringLiteral("PACJENT"), PatientB}});
    }
    add(QStringLiteral("FAKTURY"), 1, PatientA,
        {{QStringLiteral("PACJENT"), PatientA}, {QStringLiteral("ZAPLACONO"), QStringLiteral("F")}});
    add(QStringLiteral("FAKTURY"), 11, PatientB,
        {{QStringLiteral("PACJENT"), PatientB}, {QStringLiteral("ZAPLACONO"), QStringLiteral("F")}});
    add(QStringLiteral("FPOZYCJE"), 1, PatientA, {{QStringLiteral("FAKTURA"), QStringLiteral("1")}});
    add(QStringLiteral("FPOZYCJE"), 2, PatientA, {{QStringLiteral("FAKTURA"), QStringLiteral("1")}});
    add(QStringLiteral("FPOZYCJE"), 3, PatientB, {{QStringLiteral("FAKTURA"), QStringLiteral("11")}});

    // ENDO rows also carry these two yes/no columns; the other tables in the loop get only
    // PACJENT.
    const QVariantMap endo{{QStringLiteral("ZDJECIARTG"), QStringLiteral("F")},
                           {QStringLiteral("ZDJECIARVG"), QStringLiteral("F")}};
    // Continues the ID counter, so these eight rows take IDs 116 to 123, one for A and one for B
    // in each table.
    for (const char *table : {"WYWIAD", "ENDO", "PERIO", "TERMINY"}) {
        const QString name = QString::fromLatin1(table);
        for (int patient : {PatientA, PatientB}) {
            QVariantMap row = name == QLatin1String("ENDO") ? endo : QVariantMap();
            row.insert(QStringLiteral("PACJENT"), patient);
            add(name, ++id, patient, row);
        }
    }

    // Their files: photographs in the images folder, attachment folders under the attachments root.
    const QString attachments = practice.folder.filePath(QStringLiteral("ZALACZNIKI"));
    // A's files are P70000.dat, 1Z11.dat, 1Z48.dat and the attachment folder 70000. B's are
    // P6.dat, 2Z11.dat and folder 6. The last path is an aside folder already named for today, so
    // a fresh deletion must choose another name.
    for (const QString &file : QStringList{img + QStringLiteral("P70000.dat"), img + QStringLiteral("1Z11.dat"),
                                img + QStringLiteral("1Z48.dat"), img + QStringLiteral("P6.dat"),
                                img + QStringLiteral("2Z11.dat"), attachments + QStringLiteral("/70000/skan.jpg"),
                                attachments + QStringLiteral("/6/skan.jpg"),
                                // left by an earlier patient 70000 deleted today
                                attachments + QStringLiteral("/70000.usuniety-") + Today + QStringLiteral("/stary.jpg")})
        if (error->isEmpty() && !touch(file))
            *error = QStringLiteral("cannot write ") + file;
    return rows;
}

} // namespace

// Each *_data slot feeds rows to the test slot of the same name; every test builds its own
// Practice and database.
class TstPatientRegister : public QObject
{
    Q_OBJECT
private slots:
    void validateBasicData_data();
    void validateBasicData();
    void quickAdd_data();
    void quickAdd();
    void deleteQuestions_data();
    void deleteQuestions();
    void deletionRemovesThePatientsRowsAndPutsHisFilesAside();
    void failedDeletionLeavesEverything_data();
    void failedDeletionLeavesEverything();
    void photoValuesNeverLeadOutOfTheImagesFolder_data();
    void photoValuesNeverLeadOutOfTheImagesFolder();
    void fileThatCannotBeRenamedIsReported();
};

void TstPatientRegister::validateBasicData_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<bool>("accepted");

    const QString s = QStringLiteral("Kowalski");
    const QString f = QStringLiteral("Jan");
    const QDate today = QDate::currentDate();
    QTest::newRow("complete") << s << f << QDate(1980, 5, 17) << true;
    QTest::newRow("no date") << s << f << QDate() << false;
    // Marks the lower bound: 31.12.1899 is refused and 01.01.1900 accepted. Upward, today passes
    // and tomorrow fails.
    QTest::newRow("31.12.1899") << s << f << QDate(1899, 12, 31) << false;
    QTest::newRow("01.01.1900") << s << f << QDate(1900, 1, 1) << true;
    QTest::newRow("today") << s << f << today << true;
    QTest::newRow("tomorrow") << s << f << today.addDays(1) << false;
    // A surname of spaces only is refused like an empty one.
    QTest::newRow("blank surname") << QStringLiteral("  ") << f << QDate(1980, 5, 17) << false;
    QTest::newRow("no first name") << s << QString() << QDate(1980, 5, 17) << false;
}

void TstPatientRegister::validateBasicData()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QDate, born);
    QFETCH(bool, accepted);

    // Every refusal yields the same message; acceptance yields a null QString.
    QCOMPARE(PatientRegister::validateBasicData(surname, firstName, born),
             accepted ? QString()
                      : QStringLiteral("Nie zostały wprowadzone podstawowe dane: Nazwisko, Imię, Data urodzin.\n"
                                       "Nie mogę zapisać niekompletnych danych."));
}

void TstPatientRegister::quickAdd_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("storedSurname");
    QTest::addColumn<QString>("storedFirstName");

    // The register holds "Żółw Łucja", born 17.05.1980, as number 70000.
    const QDate born(1980, 5, 17);
    const QDate today = QDate::currentDate();
    // Leading and trailing spaces are trimmed and the names stored in capitals, Polish letters
    // included.
    QTest::newRow("new patient in capitals") << QStringLiteral(" nowak-żurek ") << QStringLiteral("łucja") << born
                                             << Result::Added << QStringLiteral("NOWAK-ŻUREK") << QStringLiteral("ŁUCJA");
    // Duplicates are matched without regard to letter case: "ŻÓŁW" and "łUCJA" with the same birth
    // date match the stored "Żółw" "Łucja".
    QTest::newRow("duplicate in other letters' case") << QStringLiteral("ŻÓŁW") << QStringLiteral("łUCJA") << born
                                                      << Result::Duplicate << QString() << QString();
    // A different birth date alone makes the same names a new patient.
    QTest::newRow("same names, other birthday") << QStringLiteral("żółw") << QStringLiteral("łucja")
                                                << born.addDays(1) << Result::Added << QStringLiteral("ŻÓŁW")
                                                << QStringLiteral("ŁUCJA");
    QTest::newRow("blank surname") << QStringLiteral(" ") << QStringLiteral("Jan") << born << Result::MissingData
                                   << QString() << QString();
    QTest::newRow("no first name") << QStringLiteral("Nowak") << QString() << born << Result::MissingData
                                   << QString() << QString();
    QTest::newRow("no date") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QDate() << Result::MissingData
                             << QString() << QString();
    // Quick add has its own lower bound: 01.01.1901 is refused and 02.01.1901 accepted, unlike
    // validateBasicData's 01.01.1900.
    QTest::newRow("01.01.1901") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QDate(1901, 1, 1)
                                << Result::MissingData << QString() << QString();
    QTest::newRow("02.01.1901") << QStringLiteral("Nowak") << QStringLiteral("Jan") << QDate(1901, 1, 2)
                                << Result::Added << QStringLiteral("NOWAK") << QStringLiteral("JAN");
    QTest::newRow("today") << QStringLiteral("Nowak") << QStringLiteral("Jan") << today << Result::Added
                           << QStringLiteral("NOWAK") << QStringLiteral("JAN");
    QTest::newRow("tomorrow") << QStringLiteral("Nowak") << QStringLiteral("Jan") << today.addDays(1)
                              << Result::MissingData << QString() << QString();
    // Thirty-one letters are more than the surname column holds; the database error is expected to
    // name the column.
    QTest::newRow("surname longer than its column") << QStringLiteral("N").repeated(31) << QStringLiteral("Jan")
                                                    << born << Result::Failed << QString() << QString();
    // Cyrillic letters the database cannot store end in Failed as well, with the error naming a
    // column.
    QTest::newRow("character the database cannot hold") << QStringLiteral("Nowak") << QStringLiteral("Ян") << born
                                                        << Result::Failed << QString() << QString();
}

void TstPatientRegister::quickAdd()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QDate, born);
    QFETCH(Result, result);
    QFETCH(QString, storedSurname);
    QFETCH(QString, storedFirstName);

    Practice practice;
    QCOMPARE(practice.td.Open(), DataStore::OpenResult::Opened);
    const QSqlDatabase db = practice.td.database();
    QString error;
    // The only patient before the call, number 70000, insured "T"; the duplicate rows must match
    // him.
    QVERIFY2(insert(db, QStringLiteral("PACJENCI"),
                    {{QStringLiteral("ID"), 70000},
                     {QStringLiteral("NAZWISKO"), QStringLiteral("Żółw")},
                     {QStringLiteral("IMIE"), QStringLiteral("Łucja")},
                     {QStringLiteral("URODZONY"), QDate(1980, 5, 17)},
                     {QStringLiteral("UBEZPIECZONY"), QStringLiteral("T")}},
                    &error),
             qPrintable(error));

    PatientRegister patients(&practice.td, practice.images());
    int id = -1;
    // id starts at -1 so the test can see that a refused add writes 0 into it.
    QCOMPARE(patients.quickAdd(surname, firstName, born, &id, &error), result);

    if (result != Result::Added) {
        QCOMPARE(id, 0);
        // A refused add leaves the table holding only the seeded patient.
        QCOMPARE(count(db, QStringLiteral("select count(*) from PACJENCI")), 1);
        if (result == Result::MissingData)
            QCOMPARE(error, QStringLiteral("Nie zostały podane wszystkie wymagane dane.\nKarta Pacjenta nie będzie założona."));
        else if (result == Result::Duplicate)
            QCOMPARE(error, QStringLiteral("Taki Pacjent już jest zapisany."));
        else
            QVERIFY(error.contains(QStringLiteral("NAZWISKO")) || error.contains(QStringLiteral("IMIE")));
        // Failed rows only need the column name somewhere in the error, since the rest comes from
        // the database.
        return;
    }
    // The new patient takes 70001, the next number after the seeded 70000.
    QCOMPARE(id, 70001);
    QSqlQuery row(db);
    QVERIFY(row.exec(QStringLiteral("select NAZWISKO, IMIE, URODZONY, UBEZPIECZONY from PACJENCI where ID = 70001")));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), storedSurname);
    QCOMPARE(row.value(1).toString(), storedFirstName);
    QCOMPARE(row.value(2).toDate(), born);
    // The new card is uninsured "F" even though the existing patient is "T", so nothing is copied
    // from him.
    QCOMPARE(row.value(3).toString(), QStringLiteral("F"));
}

void TstPatientRegister::deleteQuestions_data()
{
    QTest::addColumn<bool>("deleteWithoutAsking");
    QTest::addColumn<bool>("patientDelete");
    QTest::addColumn<QList<Question>>("questions");

    // deleteWithoutAsking changes nothing in these rows; only patientDelete decides whether the
    // Abandon warning follows the confirmation.
    QTest::newRow("asking, warning") << false << false << QList<Question>{Question::Confirm, Question::Abandon};
    QTest::newRow("without asking, warning") << true << false << QList<Question>{Question::Confirm, Question::Abandon};
    QTest::newRow("asking, PACJENTDELETE T") << false << true << QList<Question>{Question::Confirm};
    QTest::newRow("without asking, PACJENTDELETE T") << true << true << QList<Question>{Question::Confirm};
}

void TstPatientRegister::deleteQuestions()
{
    QFETCH(bool, deleteWithoutAsking);
    QFETCH(bool, patientDelete);
    QFETCH(QList<Question>, questions);

    QCOMPARE(PatientRegister::deleteQuestions(deleteWithoutAsking, patientDelete), questions);
    // Yes to the confirmation goes on; Yes to the warning abandons.
    QCOMPARE(PatientRegister::questionText(Question::Confirm),
             QStringLiteral("Czy mam usunąć wybraną kartę wraz ze wszystkimi danymi ?"));
    QVERIFY(PatientRegister::goesOn(Question::Confirm, true) && !PatientRegister::goesOn(Question::Confirm, false));
    QCOMPARE(PatientRegister::questionText(Question::Abandon), QStringLiteral("Czy zaniechać usuwania tego Pacjenta ?"));
    QVERIFY(!PatientRegister::goesOn(Question::Abandon, true) && PatientRegister::goesOn(Question::Abandon, false));
}

void TstPatientRegister::deletionRemovesThePatientsRowsAndPutsHisFilesAside()
{
    Practice practice;
    QCOMPARE(practice.td.Open(), DataStore::OpenResult::Opened);
    QString error;
    const QList<SeededRow> rows = seed(practice, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    PatientRegister patients(&practice.td, practice.images());
    const QString attachments = practice.folder.filePath(QStringLiteral("ZALACZNIKI"));
    patients.setAttachmentsFolder(attachments);
    QStringList notRenamed;
    // An empty notRenamed means every file and folder found for A was renamed.
    QVERIFY2(patients.deletePatient(PatientA, &error, &notRenamed), qPrintable(error));
    QCOMPARE(notRenamed, QStringList());

    const QSqlDatabase db = practice.td.database();
    // Each seeded row must survive exactly when it belongs to B. This covers A's rows tied only to
    // visit 11 and his invoice lines for "1", while B's lines for "11" stay.
    for (const SeededRow &row : rows)
        QVERIFY2(exists(db, row.table, row.id) == (row.owner == PatientB),
                 qPrintable(QStringLiteral("%1 %2 of patient %3").arg(row.table).arg(row.id).arg(row.owner)));

    const QString aside = QStringLiteral(".usuniety-") + Today;
    const QString img = practice.images();
    // Files are renamed by appending the suffix to the whole name, e.g. P70000.dat becomes
    // P70000.dat.usuniety-<date>. P70000.dat comes from a Windows path and 1Z48.dat from a value
    // in other case.
    for (const char *name : {"P70000.dat", "1Z11.dat", "1Z48.dat"}) {
        const QString path = img + QString::fromLatin1(name);
        QVERIFY2(!QFileInfo::exists(path) && QFileInfo::exists(path + aside), qPrintable(path));
    }
    QVERIFY(QFileInfo::exists(img + QStringLiteral("P6.dat")));
    QVERIFY(QFileInfo::exists(img + QStringLiteral("2Z11.dat")));
    // The copy aside from an earlier deletion today keeps its name; this one is counted.
    QVERIFY(!QFileInfo::exists(attachments + QStringLiteral("/70000")));
    QVERIFY(QFileInfo::exists(attachments + QStringLiteral("/70000") + aside + QStringLiteral("/stary.jpg")));
    // The earlier aside folder keeps today's name, so this deletion's folder gets ".2" after the
    // suffix.
    QVERIFY(QFileInfo::exists(attachments + QStringLiteral("/70000") + aside + QStringLiteral(".2/skan.jpg")));
    QVERIFY(QFileInfo::exists(attachments + QStringLiteral("/6/skan.jpg")));
}

void TstPatientRegister::failedDeletionLeavesEverything_data()
{
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("message");

    // The trigger makes every delete from ENDO raise the named exception, whose text must reach
    // the error.
    QTest::newRow("a table refuses the delete")
        << QStringList{QStringLiteral("create exception NO_DELETE 'deletion refused here'"),
                       QStringLiteral("create trigger ENDO_NO_DELETE for ENDO before delete as "
                                      "begin exception NO_DELETE; end")}
        << QStringLiteral("deletion refused here");
    // With WYWIAD gone, the error must name the missing table.
    QTest::newRow("a table is missing") << QStringList{QStringLiteral("drop table WYWIAD")} << QStringLiteral("WYWIAD");
}

void TstPatientRegister::failedDeletionLeavesEverything()
{
    QFETCH(QStringList, ddl);
    QFETCH(QString, message);

    Practice practice;
    QCOMPARE(practice.td.Open(), DataStore::OpenResult::Opened);
    QString error;
    const QList<SeededRow> rows = seed(practice, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &statement : ddl)
        QVERIFY2(runDdl(practice.td.database(), statement, &error), qPrintable(error));

    PatientRegister patients(&practice.td, practice.images());
    const QString attachments = practice.folder.filePath(QStringLiteral("ZALACZNIKI"));
    patients.setAttachmentsFolder(attachments);
    // Called without a notRenamed list; the test checks only the result and the error.
    QVERIFY(!patients.deletePatient(PatientA, &error));
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));

    const QSqlDatabase db = practice.td.database();
    // Rows of the dropped WYWIAD table cannot be checked, so they are skipped when the first
    // statement is a drop.
    for (const SeededRow &row : rows)
        if (!(row.table == QLatin1String("WYWIAD") && ddl.first().startsWith(QLatin1String("drop"))))
            QVERIFY2(exists(db, row.table, row.id), qPrintable(QStringLiteral("%1 %2").arg(row.table).arg(row.id)));
    // A refused deletion renames no files: A's photo and attachment folder keep their names.
    QVERIFY(QFileInfo::exists(practice.images() + QStringLiteral("P70000.dat")));
    QVERIFY(QFileInfo::exists(attachments + QStringLiteral("/70000/skan.jpg")));

    // The connection is usable afterwards: nothing is left half-open.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PACJENCI")), 2);
}

void TstPatientRegister::photoValuesNeverLeadOutOfTheImagesFolder_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // %IMG% and %DANE% stand for the folders

    // Each value, stored as a photo name, would resolve outside the images folder if taken as a
    // path.
    QTest::newRow("parent folder") << QStringLiteral("ZDJECIE") << QStringLiteral("../outside.dat");
    QTest::newRow("Windows parent folder") << QStringLiteral("ZDJECIE") << QStringLiteral("..\\outside.dat");
    QTest::newRow("parent inside the images path") << QStringLiteral("ZDJECIE") << QStringLiteral("%IMG%../outside.dat");
    QTest::newRow("absolute path elsewhere") << QStringLiteral("ZDJECIE") << QStringLiteral("%DANE%/outside.dat");
    QTest::newRow("tooth photo in parent folder") << QStringLiteral("Z21ZDJECIE") << QStringLiteral("../outside.dat");
    // A value of ".." alone would name the folder above the images folder.
    QTest::newRow("only the parent") << QStringLiteral("ZDJECIE") << QStringLiteral("..");
}

void TstPatientRegister::photoValuesNeverLeadOutOfTheImagesFolder()
{
    QFETCH(QString, column);
    QFETCH(QString, value);

    Practice practice;
    QCOMPARE(practice.td.Open(), DataStore::OpenResult::Opened);
    const QString dane = practice.folder.filePath(QStringLiteral("DANE"));
    // The images folder is DANE/IMG/, so "../outside.dat" taken from it would reach
    // DANE/outside.dat, the file created below.
    QCOMPARE(practice.images(), dane + QStringLiteral("/IMG/"));
    value.replace(QStringLiteral("%IMG%"), practice.images()).replace(QStringLiteral("%DANE%"), dane);
    const QString outside = dane + QStringLiteral("/outside.dat");
    QVERIFY(touch(outside));

    const QSqlDatabase db = practice.td.database();
    QString error;
    QVariantMap patient{{QStringLiteral("ID"), 5},
                        {QStringLiteral("NAZWISKO"), QStringLiteral("NOWAK")},
                        {QStringLiteral("IMIE"), QStringLiteral("EWA")},
                        {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")}};
    // Patient photos go on the patient row; tooth photo columns go on a KARTY chart row of patient
    // 5.
    if (column == QLatin1String("ZDJECIE"))
        patient.insert(column, value);
    QVERIFY2(insert(db, QStringLiteral("PACJENCI"), patient, &error), qPrintable(error));
    if (column != QLatin1String("ZDJECIE")) {
        QVariantMap chart{{QStringLiteral("ID"), 1}, {QStringLiteral("PACJENT"), 5}, {column, value}};
        for (const char *yesNo : {"TRZASKI", "TRZESZCZENIA", "BOLE", "ZGRZYTANIE", "ZACISKANIE", "UCZULENIA",
                                  "OBRZEKI", "POKRZYWKA", "SWEDZENIE", "DUSZNOSCI"})
            chart.insert(QString::fromLatin1(yesNo), QStringLiteral("F"));
        QVERIFY2(insert(db, QStringLiteral("KARTY"), chart, &error), qPrintable(error));
    }

    PatientRegister patients(&practice.td, practice.images());
    QStringList notRenamed;
    // The deletion still succeeds and reports nothing unrenamed: such values lead to no rename
    // attempt.
    QVERIFY2(patients.deletePatient(5, &error, &notRenamed), qPrintable(error));
    QCOMPARE(notRenamed, QStringList());
    QVERIFY(QFileInfo::exists(outside));
    // Nothing in DANE carries the aside suffix, so neither the outside file nor any folder was
    // renamed.
    QCOMPARE(QDir(dane).entryList({QStringLiteral("*usuniety*")}, QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    // The images folder itself must still exist under its own name.
    QVERIFY(QFileInfo(practice.images()).isDir());
}

void TstPatientRegister::fileThatCannotBeRenamedIsReported()
{
    Practice practice;
    QCOMPARE(practice.td.Open(), DataStore::OpenResult::Opened);
    // A name so long that the name aside would exceed what the file system allows (Qt reports
    // the over-long name on the way).
    const QString name = QStringLiteral("P") + QStringLiteral("x").repeated(240) + QStringLiteral(".dat");
    const QString photo = practice.images() + name;
    QVERIFY(touch(photo));
    const QString attachments = practice.folder.filePath(QStringLiteral("ZALACZNIKI"));
    QVERIFY(touch(attachments + QStringLiteral("/5/skan.jpg")));

    const QSqlDatabase db = practice.td.database();
    QString error;
    QVERIFY2(insert(db, QStringLiteral("PACJENCI"),
                    {{QStringLiteral("ID"), 5},
                     {QStringLiteral("NAZWISKO"), QStringLiteral("NOWAK")},
                     {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")},
                     {QStringLiteral("ZDJECIE"), name}},
                    &error),
             qPrintable(error));

    PatientRegister patients(&practice.td, practice.images());
    patients.setAttachmentsFolder(attachments);
    QStringList notRenamed;
    QVERIFY2(patients.deletePatient(5, &error, &notRenamed), qPrintable(error));
    // The failed rename is reported by its full path, and it is the only entry.
    QCOMPARE(notRenamed, QStringList{photo});
    QVERIFY(QFileInfo::exists(photo));
    // The patient row is deleted even though one of his files could not be renamed.
    QVERIFY(!exists(db, QStringLiteral("PACJENCI"), 5));
    // What could be renamed was renamed all the same.
    QVERIFY(QFileInfo::exists(attachments + QStringLiteral("/5.usuniety-") + Today + QStringLiteral("/skan.jpg")));
}

// Builds main on a console application object, with no GUI; the included moc output supplies the
// Q_OBJECT code for the class in this file.
QTEST_GUILESS_MAIN(TstPatientRegister)
#include "tst_patientregister.moc"
