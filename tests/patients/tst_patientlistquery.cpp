#include "fakestoreui.h"
#include "testfolder.h"

#include "core/win1250.h"
#include "patients/patientlistquery.h"
#include "patients/polishupper.h"
#include "store/datastore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;
using store::DataStore;

Q_DECLARE_METATYPE(vortan::patients::SearchCriteria)
Q_DECLARE_METATYPE(QList<vortan::patients::SortKey>)
Q_DECLARE_METATYPE(std::optional<vortan::patients::SortKey>)

namespace {

struct Patient
{
    int id;
    const char *surname;
    const char *firstName;
    const char *address = "";
    const char *town = "";
    const char *telephone1 = "";
    const char *telephone2 = "";
    const char *email = "";
    const char *pesel = "";
    const char *nip = "";
    const char *additional = "";
    int recid = 0;
};

// A small register with the awkward cases: Polish letters, letter case, a quote, LIKE's special
// characters in stored text, telephones in either column, imaging numbers and a number above 65535.
const Patient Register[] = {
    {1, "KOWALSKI", "JAN", "ul. Długa 5", "Kraków", "503 700 111", "", "jan@poczta.pl", "85010112345", "",
     "A-77"},
    {2, "Kowalska", "Anna", "ul. Krótka 10%", "Warszawa", "", "600 700 800", "", "", "123-456-32-18", "", 4321},
    {3, "ŁUKASIEWICZ", "IGNACY", "ul. Krótka 105", "Kraków", "601 000 000"},
    {4, "LUKAS", "PIOTR", "Os. A_1", "Łódź"},
    {5, "O'Brien", "Patrick", "Os. AB1", "Dublin", "", "12 700"},
    {6, "NOWAK", "JAN", "Lok. 3\\4", "Kraków"},
    {7, "ADAMSKA", "ZOFIA"},
    {8, "BORYS", "ADAM"},
    {9, "CEGLARZ", "MARIA"},
    {70000, "ŻÓŁW", "ŻANETA", "", "", "", "", "", "", "", "", 12},
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QVariant orNull(const char *utf8)
{
    return *utf8 ? QVariant(text(utf8)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

class TstPatientListQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void polishUpperAgreesWithTheDatabase();
    void nameFilter_data();
    void nameFilter();
    void search_data();
    void search();
    void sortClicks_data();
    void sortClicks();

private:
    QList<int> ids(const PatientListQuery &query);

    std::unique_ptr<TestDatabase> m_folder;
    FakeStoreUi m_ui;
    std::unique_ptr<DataStore> m_td;
};

void TstPatientListQuery::initTestCase()
{
    m_folder = std::make_unique<TestDatabase>();
    QVERIFY(m_folder->isValid());
    m_td = std::make_unique<DataStore>(&m_ui);
    QCOMPARE(m_td->Open(), DataStore::OpenResult::Opened);

    QSqlQuery insert(m_td->database());
    QVERIFY(insert.prepare(QStringLiteral(
        "insert into PACJENCI (ID, NAZWISKO, IMIE, ADRES, MIASTO, TELEFON1, TELEFON2, EMAIL, PESEL, NIP, "
        "ADDITIONAL, RECID, URODZONY, UBEZPIECZONY) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')")));
    for (const Patient &p : Register) {
        insert.addBindValue(p.id);
        insert.addBindValue(text(p.surname));
        insert.addBindValue(text(p.firstName));
        for (const char *value : {p.address, p.town, p.telephone1, p.telephone2, p.email, p.pesel, p.nip, p.additional})
            insert.addBindValue(orNull(value));
        insert.addBindValue(p.recid ? QVariant(p.recid) : QVariant(QMetaType(QMetaType::Int)));
        insert.addBindValue(QDate(1980, 5, 17));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
}

void TstPatientListQuery::cleanupTestCase()
{
    m_td.reset();
    m_folder.reset();
}

QList<int> TstPatientListQuery::ids(const PatientListQuery &statement)
{
    QList<int> found;
    QSqlQuery query(m_td->database());
    if (!statement.prepare(query)) {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        return {-1};
    }
    if (!query.exec()) {
        QTest::qFail(qPrintable(query.lastError().text() + QLatin1Char('\n') + statement.sql), __FILE__, __LINE__);
        return {-1};
    }
    while (query.next())
        found << query.value(0).toInt();
    return found;
}

void TstPatientListQuery::polishUpperAgreesWithTheDatabase()
{
    // Every printable character of Windows-1250 goes through UPPER(NAZWISKO) on the register's own
    // column and through polishUpper: the typed side and the stored side must agree on each.
    QByteArray bytes;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        if (byte != 0x7F && byte != 0x81 && byte != 0x83 && byte != 0x88 && byte != 0x90 && byte != 0x98)
            bytes += char(byte);
    const QString all = Win1250::decode(bytes);
    QVERIFY(all.contains(u'ł') && all.contains(u'ß') && all.contains(u'µ'));

    QSqlDatabase db = m_td->database();
    QVERIFY(db.transaction());
    QSqlQuery query(db);
    QVERIFY(query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, UBEZPIECZONY) values (?, ?, 'F')")));
    QStringList chunks;
    for (qsizetype at = 0; at < all.size(); at += 30)
        chunks << all.mid(at, 30);
    for (int i = 0; i < chunks.size(); ++i) {
        query.addBindValue(900000 + i);
        query.addBindValue(chunks[i]);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QVERIFY(query.exec(QStringLiteral("select ID, NAZWISKO, UPPER(NAZWISKO) from PACJENCI where ID >= 900000 order by ID")));
    int rows = 0;
    while (query.next()) {
        ++rows;
        const QString stored = query.value(1).toString();
        QCOMPARE(stored, chunks[query.value(0).toInt() - 900000]);
        QCOMPARE(polishUpper(stored), query.value(2).toString());
    }
    QCOMPARE(rows, chunks.size());
    db.rollback();

    QCOMPARE(polishUpper(QStringLiteral("zażółć gęślą jaźń")), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    QCOMPARE(polishUpper(QStringLiteral("Straße")), QStringLiteral("STRAßE"));
}

void TstPatientListQuery::nameFilter_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("narrowed");

    const QList<int> everyone{7, 8, 9, 2, 1, 4, 3, 6, 5, 70000};
    QTest::newRow("nothing typed") << QString() << QString() << everyone << false;
    QTest::newRow("blanks only") << QStringLiteral("  ") << QStringLiteral(" ") << everyone << false;
    QTest::newRow("prefix in either case") << QStringLiteral("kow") << QString() << QList<int>{2, 1} << true;
    QTest::newRow("both fields narrow") << QStringLiteral("KOW") << QStringLiteral("j") << QList<int>{1} << true;
    QTest::newRow("first name only") << QString() << QStringLiteral("jan") << QList<int>{1, 6} << true;
    QTest::newRow("Polish capital from small letter") << QStringLiteral("łuk") << QString() << QList<int>{3} << true;
    QTest::newRow("L is not Ł") << QStringLiteral("luk") << QString() << QList<int>{4} << true;
    QTest::newRow("every letter Polish") << QStringLiteral("żółw") << QStringLiteral("żan") << QList<int>{70000} << true;
    QTest::newRow("quote is literal") << QStringLiteral("o'b") << QString() << QList<int>{5} << true;
    QTest::newRow("percent is literal") << QStringLiteral("o%") << QString() << QList<int>{} << true;
    QTest::newRow("underscore is literal") << QStringLiteral("k_w") << QString() << QList<int>{} << true;
    QTest::newRow("longer than the column") << QStringLiteral("kowalski").repeated(5) << QString() << QList<int>{} << true;
    QTest::newRow("character the database cannot hold") << QStringLiteral("kow") << QStringLiteral("j😀")
                                                        << QList<int>{} << true;
}

void TstPatientListQuery::nameFilter()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QList<int>, expected);
    QFETCH(bool, narrowed);

    const PatientListQuery query = patients::nameFilter(surname, firstName);
    QCOMPARE(query.usedCondition, narrowed);
    QVERIFY(query.sql.startsWith(QStringLiteral("SELECT ID, NAZWISKO, IMIE, UBEZPIECZONY, URODZONY, PLEC, RECID")));
    QCOMPARE(ids(query), expected);
}

void TstPatientListQuery::search_data()
{
    QTest::addColumn<SearchCriteria>("criteria");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> everyone{7, 8, 9, 2, 1, 4, 3, 6, 5, 70000};
    const auto with = [](auto field, const QString &value) {
        SearchCriteria criteria;
        criteria.*field = value;
        return criteria;
    };
    const auto number = [](PatientNumberSystem system, const QString &value) {
        SearchCriteria criteria;
        criteria.system = system;
        criteria.number = value;
        return criteria;
    };

    QTest::newRow("no field") << SearchCriteria{} << everyone;
    QTest::newRow("blank fields") << with(&SearchCriteria::surname, QStringLiteral("   ")) << everyone;
    QTest::newRow("case as typed, small") << with(&SearchCriteria::surname, QStringLiteral("owal")) << QList<int>{2};
    QTest::newRow("case as typed, capital") << with(&SearchCriteria::surname, QStringLiteral("OWAL")) << QList<int>{1};
    QTest::newRow("trimmed") << with(&SearchCriteria::firstName, QStringLiteral("  ANETA ")) << QList<int>{70000};
    QTest::newRow("quote") << with(&SearchCriteria::surname, QStringLiteral("O'B")) << QList<int>{5};
    QTest::newRow("percent matches itself") << with(&SearchCriteria::address, QStringLiteral("10%")) << QList<int>{2};
    QTest::newRow("underscore matches itself") << with(&SearchCriteria::address, QStringLiteral("A_1")) << QList<int>{4};
    QTest::newRow("backslash matches itself") << with(&SearchCriteria::address, QStringLiteral("3\\4")) << QList<int>{6};
    QTest::newRow("Polish town") << with(&SearchCriteria::town, QStringLiteral("Łódź")) << QList<int>{4};
    QTest::newRow("longer than the column") << with(&SearchCriteria::town, QStringLiteral("Kraków").repeated(10))
                                            << QList<int>{};
    QTest::newRow("fits, but not with its escapes") << with(&SearchCriteria::pesel, QStringLiteral("%%%%%%%%%%%"))
                                                    << QList<int>{};
    QTest::newRow("character the database cannot hold") << with(&SearchCriteria::surname, QStringLiteral("Ж"))
                                                        << QList<int>{};
    QTest::newRow("telephone in either column") << with(&SearchCriteria::telephone, QStringLiteral("700"))
                                                << QList<int>{2, 1, 5};
    SearchCriteria phoneInTown = with(&SearchCriteria::telephone, QStringLiteral("700"));
    phoneInTown.town = QStringLiteral("Kraków");
    QTest::newRow("telephone with town") << phoneInTown << QList<int>{1};
    SearchCriteria phoneAndName = with(&SearchCriteria::telephone, QStringLiteral("700"));
    phoneAndName.surname = QStringLiteral("Bri");
    QTest::newRow("second telephone with surname") << phoneAndName << QList<int>{5};
    QTest::newRow("e-mail") << with(&SearchCriteria::email, QStringLiteral("poczta")) << QList<int>{1};
    QTest::newRow("PESEL") << with(&SearchCriteria::pesel, QStringLiteral("0101")) << QList<int>{1};
    QTest::newRow("NIP") << with(&SearchCriteria::nip, QStringLiteral("456-32")) << QList<int>{2};
    QTest::newRow("RSV number") << number(PatientNumberSystem::Rsv, QStringLiteral("77")) << QList<int>{1};
    QTest::newRow("Trophy number") << number(PatientNumberSystem::TrophyKodak, QStringLiteral("A-7")) << QList<int>{1};
    QTest::newRow("Mediadent number") << number(PatientNumberSystem::Mediadent, QStringLiteral("4321")) << QList<int>{2};
    QTest::newRow("Mediadent number contained") << number(PatientNumberSystem::Mediadent, QStringLiteral("2"))
                                                << QList<int>{2, 70000};
    QTest::newRow("Dr.Suni patient number") << number(PatientNumberSystem::DrSuni, QStringLiteral("70000"))
                                            << QList<int>{70000};
    QTest::newRow("Dr.Suni number not a number") << number(PatientNumberSystem::DrSuni, QStringLiteral("7'0"))
                                                 << QList<int>{};
    QTest::newRow("Dr.Suni number too long") << number(PatientNumberSystem::DrSuni, QStringLiteral("700001234567"))
                                             << QList<int>{};
    SearchCriteria noSystem;
    noSystem.number = QStringLiteral("77");
    QTest::newRow("number without a system") << noSystem << everyone;
}

void TstPatientListQuery::search()
{
    QFETCH(SearchCriteria, criteria);
    QFETCH(QList<int>, expected);

    const PatientListQuery query = patients::search(criteria);
    QCOMPARE(query.usedCondition, expected.size() != 10);
    QCOMPARE(ids(query), expected);
}

void TstPatientListQuery::sortClicks_data()
{
    QTest::addColumn<QList<SortKey>>("clicks");
    QTest::addColumn<std::optional<SortKey>>("arrow");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("order"); // of ADAMSKA ZOFIA (7), BORYS ADAM (8), CEGLARZ MARIA (9)

    const SortKey name = SortKey::SurnameFirstName;
    const SortKey first = SortKey::FirstNameSurname;
    QTest::newRow("no click") << QList<SortKey>{} << std::optional<SortKey>() << false << QList<int>{7, 8, 9};
    QTest::newRow("Nazwisko once") << QList<SortKey>{name} << std::optional(name) << false << QList<int>{7, 8, 9};
    QTest::newRow("Nazwisko twice") << QList<SortKey>{name, name} << std::optional(name) << true << QList<int>{9, 8, 7};
    QTest::newRow("Nazwisko three times") << QList<SortKey>{name, name, name} << std::optional(name) << false
                                          << QList<int>{7, 8, 9};
    QTest::newRow("Imię once") << QList<SortKey>{first} << std::optional(first) << false << QList<int>{8, 9, 7};
    QTest::newRow("Imię twice") << QList<SortKey>{first, first} << std::optional(first) << true << QList<int>{7, 9, 8};
    QTest::newRow("Imię after Nazwisko ascending") << QList<SortKey>{name, first} << std::optional(first) << false
                                                   << QList<int>{8, 9, 7};
    QTest::newRow("Imię after Nazwisko descending") << QList<SortKey>{name, name, first} << std::optional(first)
                                                    << false << QList<int>{8, 9, 7};
    QTest::newRow("Nazwisko after Imię descending") << QList<SortKey>{first, first, name} << std::optional(name)
                                                    << false << QList<int>{7, 8, 9};
}

void TstPatientListQuery::sortClicks()
{
    QFETCH(QList<SortKey>, clicks);
    QFETCH(std::optional<SortKey>, arrow);
    QFETCH(bool, descending);
    QFETCH(QList<int>, order);

    SortState state;
    for (SortKey key : clicks)
        state.click(key);
    QCOMPARE(state.key(), arrow);
    QCOMPARE(state.descending(), descending);

    const PatientListQuery query = state.query();
    QVERIFY(!query.usedCondition);
    QList<int> found = ids(query);
    QCOMPARE(found.size(), 10);
    found.removeIf([](int id) { return id < 7 || id > 9; });
    QCOMPARE(found, order);
}

QTEST_GUILESS_MAIN(TstPatientListQuery)
#include "tst_patientlistquery.moc"
