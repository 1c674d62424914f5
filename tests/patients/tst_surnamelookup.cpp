#include "fakestoreui.h"
#include "testfolder.h"

#include "patients/patientlistquery.h"
#include "patients/polishupper.h"
#include "patients/sharedpatientlists.h"
#include "patients/surnamelookup.h"
#include "store/datastore.h"

#include <QIdentityProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;

namespace {

// Names whose order is easy to get wrong: one surname with several first names in mixed case,
// a surname that begins another, a hyphen and an apostrophe, L and Ł, S and Ś, Z, Ź and Ż, U and
// Ü (which the collation tells apart only after the letters), an empty surname and none at all.
const char *const Named[][2] = {
    {"Abacki", "Jan"},         {"KOWAL", "Ewa"},          {"Kowal", "Adam"},        {"kowal", "Zenon"},
    {"Kowal", "Ádám"},         {"Kowal-Nowak", "Anna"},   {"Kowalski", "Adam"},     {"KOWALSKI", "adrian"},
    {"Lis", "Łucja"},          {"Łagowska", "Ewelina"},   {"Luty", "Ola"},          {"Müller", "Hans"},
    {"Muller", "Jan"},         {"Mumm", "Ola"},           {"MÜLLER", "Anna"},       {"O'Hara", "Sean"},
    {"Ostrowski", "Piotr"},    {"Śliwa", "Jan"},          {"Sikora", "Ewa"},        {"Szulc", "Ola"},
    {"Źrebiec", "Jan"},        {"Żak", "Ździsław"},       {"Zając", "Ola"},         {"Żyła", "Anna"},
    {"", "Pusty"},             {nullptr, "Bezimienny"},   {"Nowak", nullptr},       {"Nowak", "Jan"},
};
constexpr int NamedCount = int(sizeof(Named) / sizeof(Named[0]));

// A register: the named patients, `fillers` more called MALINOWSKI (who sort among them and make
// the list long), and `nameless` patients without a surname.
struct Register
{
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td{&ui};

    Register(int fillers, int nameless)
    {
        if (td.Open() != store::DataStore::OpenResult::Opened)
            qFatal("no database");
        QSqlDatabase db = td.database();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, ?, 'F')"));
        int id = 0;
        const auto add = [&](const QVariant &surname, const QVariant &firstName) {
            insert.addBindValue(++id);
            insert.addBindValue(surname);
            insert.addBindValue(firstName);
            if (!insert.exec())
                qFatal("%s", qPrintable(insert.lastError().text()));
        };
        const auto text = [](const char *value) {
            return value ? QVariant(QString::fromUtf8(value)) : QVariant(QMetaType::fromType<QString>());
        };
        for (int i = 0; i < NamedCount; ++i)
            add(text(Named[i][0]), text(Named[i][1]));
        for (int i = 1; i <= fillers; ++i)
            add(QStringLiteral("MALINOWSKI"), QStringLiteral("IMIE%1").arg(i, 4, 10, QLatin1Char('0')));
        for (int i = 1; i <= nameless; ++i)
            add(QVariant(QMetaType::fromType<QString>()), QStringLiteral("BEZ%1").arg(i, 4, 10, QLatin1Char('0')));
        if (!db.commit())
            qFatal("commit failed");
    }

    // Every row of a statement: ID, surname, first name.
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery query(td.database());
        query.setForwardOnly(true);
        if (!query.exec(sql))
            qFatal("%s", qPrintable(query.lastError().text()));
        QList<QVariantList> result;
        while (query.next())
            result << QVariantList{query.value(QStringLiteral("ID")), query.value(QStringLiteral("NAZWISKO")),
                                   query.value(QStringLiteral("IMIE"))};
        return result;
    }
};

// What the order sees of a row: the upper-cased surname and first name, none told from empty.
QString sortKey(const QVariantList &row)
{
    const auto part = [](const QVariant &value) {
        return value.isNull() ? QStringLiteral("<none>") : polishUpper(value.toString());
    };
    return part(row.at(1)) + QLatin1Char('\t') + part(row.at(2));
}

// The list's answer the slow way: every row read, the first whose surname begins with the text.
int scannedRow(const QList<QVariantList> &rows, const QString &typed)
{
    const QString prefix = polishUpper(typed);
    for (int row = 0; row < rows.size(); ++row)
        if (polishUpper(rows.at(row).at(1).toString()).startsWith(prefix))
            return row;
    return -1;
}

// Counts the values read from the list.
class CountingReads : public QIdentityProxyModel
{
public:
    mutable int reads = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++reads;
        return QIdentityProxyModel::data(index, role);
    }
};

const QString PlainOrder = QStringLiteral(
    "select ID, NAZWISKO, IMIE from PACJENCI order by UPPER(NAZWISKO), UPPER(IMIE)");

} // namespace

class TstSurnameLookup : public QObject
{
    Q_OBJECT
private slots:
    void sharedListsHoldTheWholeRegisterInTheUsualOrder();
    void lookupLandsWhereAScanLands_data();
    void lookupLandsWhereAScanLands();
    void usualOrderIsRecognised();
};

void TstSurnameLookup::sharedListsHoldTheWholeRegisterInTheUsualOrder()
{
    Register practice(1200, 3);
    setUpSharedPatientLists(&practice.td);
    store::Dataset *list = practice.td.dataset(QStringLiteral("PacjenciQ"));
    QCOMPARE(list->sql(), allPatients().sql);
    QCOMPARE(practice.td.dataset(QStringLiteral("Pacjenci2Q"))->sql(), allPatients().sql);
    QVERIFY(list->open(practice.td.database()));
    // Read whole at once: nothing is left to be fetched row by row later.
    QCOMPARE(list->model()->rowCount(), NamedCount + 1200 + 3);
    QVERIFY(!list->model()->canFetchMore());
    QStringList keys, expected;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QSqlRecord record = list->model()->record(row);
        keys << sortKey({record.value(0), record.value(1), record.value(2)});
    }
    for (const QVariantList &row : practice.rows(PlainOrder))
        expected << sortKey(row);
    QCOMPARE(keys, expected);

    // The row of a patient is looked up, and follows the list when it is read again.
    PatientRows *rows = PatientRows::of(list);
    QCOMPARE(PatientRows::of(list), rows);
    const int zak = 22; // Żak
    QCOMPARE(list->model()->record(rows->rowOf(zak)).value(QStringLiteral("ID")).toInt(), zak);
    QCOMPARE(rows->rowOf(99999), -1);
    const PatientListQuery narrowed = nameFilter(QStringLiteral("ż"), QString());
    list->setStatement(narrowed.sql, narrowed.values);
    QVERIFY(list->open(practice.td.database()));
    QCOMPARE(rows->rowOf(zak), 0);
    QCOMPARE(rows->rowOf(1), -1);
}

void TstSurnameLookup::lookupLandsWhereAScanLands_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter"); // a name filter narrowing the list first, or nothing
    QTest::addColumn<QString>("expected"); // surname and first name found; empty for none

    const auto row = [](const char *name, const char *typed, const char *filter, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(filter) << QString::fromUtf8(expected);
    };
    row("first row", "ab", "", "Abacki Jan");
    row("first of equal surnames", "kowal", "", "Kowal Adam");
    row("surname that begins others", "KOWALS", "", "Kowalski Adam");
    row("hyphen typed", "kowal-", "", "Kowal-Nowak Anna");
    row("L is not Ł", "l", "", "Lis Łucja");
    row("Ł", "ł", "", "Łagowska Ewelina");
    row("L then a letter no L-surname has next", "la", "", "");
    row("U before Ü", "mu", "", "Muller Jan");
    row("Ü, passing U", "MÜ", "", "MÜLLER Anna");
    row("apostrophe", "o'", "", "O'Hara Sean");
    row("S is not Ś", "s", "", "Sikora Ewa");
    row("Ś", "ś", "", "Śliwa Jan");
    row("after the fillers", "sz", "", "Szulc Ola");
    row("Z", "z", "", "Zając Ola");
    row("Ź", "ź", "", "Źrebiec Jan");
    row("Ż, the last letter", "żY", "", "Żyła Anna");
    row("first of many equal surnames", "malinowski", "", "MALINOWSKI IMIE0001");
    row("surname without first name first", "nowak", "", "Nowak ");
    row("blank typed after the surname", "nowak ", "", "");
    row("no such surname", "quirk", "", "");
    row("longer than any surname", "KOWALSKIKOWALSKIKOWALSKIKOWALSKI", "", "");
    row("letter outside Windows-1250", "Ω", "", "");
    row("narrowed list without it", "nowak", "k", "");
    row("narrowed list with it", "kowalski", "k", "Kowalski Adam");
}

void TstSurnameLookup::lookupLandsWhereAScanLands()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, expected);

    Register practice(1200, 3);
    const PatientListQuery query = filter.isEmpty() ? allPatients() : nameFilter(filter, QString());
    QVERIFY(inUsualOrder(query.sql));
    store::Dataset *list = practice.td.dataset(QStringLiteral("PacjenciQ"));
    list->setStatement(query.sql, query.values);
    QVERIFY(list->open(practice.td.database()));
    QSqlQueryModel *model = list->model();
    const int surname = model->record().indexOf(QStringLiteral("NAZWISKO"));

    // The slow answer, from the same statement read to its end.
    QSqlQuery all(practice.td.database());
    QVERIFY(query.prepare(all) && all.exec());
    QList<QVariantList> rows;
    while (all.next())
        rows << QVariantList{all.value(0), all.value(1), all.value(2)};
    const int scanned = scannedRow(rows, typed);

    CountingReads counted;
    counted.setSourceModel(model);
    const int found = firstRowWithSurnameStartingWith(&counted, surname, practice.td.database(), typed);
    QCOMPARE(found, scanned);
    if (expected.isEmpty()) {
        QCOMPARE(found, -1);
    } else {
        QVERIFY(found >= 0);
        const QSqlRecord record = model->record(found);
        QCOMPARE(record.value(QStringLiteral("NAZWISKO")).toString() + QLatin1Char(' ')
                     + record.value(QStringLiteral("IMIE")).toString(),
                 expected);
    }
    // Found by halves: a few rows looked at, not every row up to the match.
    QVERIFY2(counted.reads <= 3 * 11 + 5, qPrintable(QString::number(counted.reads)));
    if (scannedRow(practice.rows(PlainOrder), typed) < 0)
        QCOMPARE(counted.reads, 0); // nobody has such a surname: the list is not looked at
}

void TstSurnameLookup::usualOrderIsRecognised()
{
    QVERIFY(inUsualOrder(allPatients().sql));
    QVERIFY(inUsualOrder(nameFilter(QStringLiteral("kow"), QStringLiteral("a")).sql));
    SearchCriteria criteria;
    criteria.town = QStringLiteral("Kraków");
    QVERIFY(inUsualOrder(search(criteria).sql));
    QVERIFY(inUsualOrder(sorted(SortKey::SurnameFirstName, false).sql));
    QVERIFY(!inUsualOrder(sorted(SortKey::SurnameFirstName, true).sql));
    QVERIFY(!inUsualOrder(sorted(SortKey::FirstNameSurname, false).sql));
    QVERIFY(!inUsualOrder(sorted(SortKey::FirstNameSurname, true).sql));
}

QTEST_GUILESS_MAIN(TstSurnameLookup)
#include "tst_surnamelookup.moc"
