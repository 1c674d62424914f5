#include "fakestoreui.h"
#include "testfolder.h"

#include "patients/patientlistquery.h"
#include "patients/polishupper.h"
#include "patients/surnamelookup.h"
#include "store/datastore.h"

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

// A register: the named patients, `fillers` more called MALINOWSKI (who sort among them and hold
// the place where the list's first part ends when there are enough of them), and `nameless`
// patients without a surname.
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

const QString PlainOrder = QStringLiteral(
    "select ID, NAZWISKO, IMIE from PACJENCI order by UPPER(NAZWISKO), UPPER(IMIE)");

} // namespace

class TstSurnameLookup : public QObject
{
    Q_OBJECT
private slots:
    void wholeRegisterIsInTheUsualOrder_data();
    void wholeRegisterIsInTheUsualOrder();
    void lookupLandsWhereAScanLands_data();
    void lookupLandsWhereAScanLands();
    void usualOrderIsRecognised();
};

void TstSurnameLookup::wholeRegisterIsInTheUsualOrder_data()
{
    QTest::addColumn<int>("fillers");
    QTest::addColumn<int>("nameless");
    const int part = store::DataStore::PatientListFirstPart;
    const int withSurname = NamedCount - 1; // one named patient has none
    QTest::newRow("a few patients") << 0 << 0;
    QTest::newRow("one short of the first part") << part - withSurname - 1 << 0;
    QTest::newRow("just the first part") << part - withSurname << 0;
    QTest::newRow("one over the first part") << part - withSurname + 1 << 0;
    QTest::newRow("one surname across the end of the first part") << part + 300 << 0;
    QTest::newRow("more without a surname than the first part") << 0 << part + 10;
    QTest::newRow("both over the first part") << part + 50 << part + 10;
}

void TstSurnameLookup::wholeRegisterIsInTheUsualOrder()
{
    QFETCH(int, fillers);
    QFETCH(int, nameless);
    Register practice(fillers, nameless);
    const QList<QVariantList> listed = practice.rows(allPatients().sql);
    const QList<QVariantList> sorted = practice.rows(PlainOrder);
    QCOMPARE(listed.size(), NamedCount + fillers + nameless);
    QCOMPARE(listed.size(), sorted.size());

    // Rows of equal surname and first name may come in either order; everything else the same.
    QStringList listedKeys, sortedKeys;
    QList<int> listedIds, sortedIds;
    for (int i = 0; i < listed.size(); ++i) {
        listedKeys << sortKey(listed.at(i));
        sortedKeys << sortKey(sorted.at(i));
        listedIds << listed.at(i).at(0).toInt();
        sortedIds << sorted.at(i).at(0).toInt();
    }
    QCOMPARE(listedKeys, sortedKeys);
    std::sort(listedIds.begin(), listedIds.end());
    std::sort(sortedIds.begin(), sortedIds.end());
    QCOMPARE(listedIds, sortedIds);

    // The shared list opens with the same statement.
    QCOMPARE(practice.td.dataset(QStringLiteral("PacjenciQ"))->sql(), allPatients().sql);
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
    row("beyond the first part", "sz", "", "Szulc Ola");
    row("Z", "z", "", "Zając Ola");
    row("Ź", "ź", "", "Źrebiec Jan");
    row("Ż, the last letter", "żY", "", "Żyła Anna");
    row("fillers across the first part", "malinowski", "", "MALINOWSKI IMIE0001");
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

    Register practice(store::DataStore::PatientListFirstPart + 200, 3);
    const PatientListQuery query = filter.isEmpty() ? allPatients() : nameFilter(filter, QString());
    QVERIFY(inUsualOrder(query.sql));
    store::Dataset *list = practice.td.dataset(QStringLiteral("PacjenciQ"));
    list->setStatement(query.sql, query.values);
    QVERIFY(list->open(practice.td.database()));
    QSqlQueryModel *model = list->model();
    const int firstBatch = model->rowCount();
    QCOMPARE(model->canFetchMore(), filter.isEmpty()); // the whole register is more than a batch

    // The slow answer, from the same statement read to its end.
    QSqlQuery all(practice.td.database());
    QVERIFY(query.prepare(all) && all.exec());
    QList<QVariantList> rows;
    while (all.next())
        rows << QVariantList{all.value(0), all.value(1), all.value(2)};
    const int scanned = scannedRow(rows, typed);

    const int found = firstRowWithSurnameStartingWith(model, practice.td.database(), typed);
    QCOMPARE(found, scanned);
    if (expected.isEmpty()) {
        QCOMPARE(found, -1);
    } else {
        QVERIFY(found >= 0);
        const QSqlRecord record = model->record(found);
        QCOMPARE(record.value(QStringLiteral("NAZWISKO")).toString() + QLatin1Char(' ')
                     + record.value(QStringLiteral("IMIE")).toString(),
                 expected);
        // Read no further than the batch holding the row.
        QVERIFY(model->rowCount() <= std::max(firstBatch, found + firstBatch));
    }
    if (scannedRow(practice.rows(PlainOrder), typed) < 0)
        QCOMPARE(model->rowCount(), firstBatch); // nobody has such a surname: nothing read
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
