#include "openstore.h"
#include "sqltest.h"

#include "patients/registerrepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;

namespace {

void addPatient(const QSqlDatabase &db, int id, const QString &surname, const QString &firstName,
                const QString &additional, const QString &phone = QString())
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, ADDITIONAL, TELEFON1, UBEZPIECZONY) "
                                 "values (?, ?, ?, ?, ?, 'F')"));
    query.addBindValue(id);
    query.addBindValue(surname);
    query.addBindValue(firstName);
    query.addBindValue(additional.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(additional));
    query.addBindValue(phone);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

QList<int> patientIds(const QSqlDatabase &db)
{
    QList<int> ids;
    QSqlQuery query(db);
    query.exec(QStringLiteral("select ID from PACJENCI order by ID"));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

} // namespace

class TstRegisterRepair : public QObject
{
    Q_OBJECT
private slots:
    void duplicatesAreMergedIntoTheFirstEntry();
    void patientInfoNames_data();
    void patientInfoNames();
    void orphanVisitsAreTiedByName();
};

void TstRegisterRepair::duplicatesAreMergedIntoTheFirstEntry()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    QTemporaryDir attachments, images;
    // Three imports of one patient: three pairs, the two later entries go, each once.
    addPatient(db, 1, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    addPatient(db, 2, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    addPatient(db, 3, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    // Later entries with a chart or a telephone stay.
    addPatient(db, 10, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"));
    addPatient(db, 11, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"));
    exec(db, QStringLiteral("insert into KARTY (ID, PACJENT, TRZASKI, TRZESZCZENIA, BOLE, ZGRZYTANIE, ZACISKANIE, "
                            "UCZULENIA, OBRZEKI, POKRZYWKA, SWEDZENIE, DUSZNOSCI) "
                            "values (1, 11, 'F','F','F','F','F','F','F','F','F','F')"));
    addPatient(db, 12, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"), QStringLiteral("600100200"));
    // Without ADDITIONAL, or a blank one, never a pair.
    addPatient(db, 20, QStringLiteral("KOWAL"), QStringLiteral("ADAM"), QString());
    addPatient(db, 21, QStringLiteral("KOWAL"), QStringLiteral("ADAM"), QString());
    addPatient(db, 22, QStringLiteral("LIS"), QStringLiteral("EWA"), QStringLiteral(" "));
    addPatient(db, 23, QStringLiteral("LIS"), QStringLiteral("EWA"), QStringLiteral(" "));
    // The third entry has a visit with a cost line, an appointment, an invoice, a photograph and
    // an attachments folder.
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, DATA, FAKTUROWANA) values (1, 3, '2026-12-01', 'F')"));
    exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, OPIS) values (1, 1, 3, 'Przegląd')"));
    exec(db, QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (1, 3, 1, '2026-12-20', '10:00')"));
    exec(db, QStringLiteral("insert into FAKTURY (ID, PACJENT, ZAPLACONO) values (1, 3, 'F')"));
    exec(db, QStringLiteral("update PACJENCI set ZDJECIE = 'C:\\VORTAN\\IMG\\P3.dat' where ID = 3"));
    QVERIFY(QDir(attachments.path()).mkpath(QStringLiteral("3")));
    QFile photo(QDir(images.path()).filePath(QStringLiteral("P3.dat")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.close();

    const RegisterRepair repair(db, attachments.path(), images.path());
    const auto scan = repair.findDuplicates();
    QVERIFY(scan);
    QCOMPARE(scan->pairs, 3); // 1-2, 1-3, 2-3 (11 has a chart, 12 a telephone)
    QCOMPARE(scan->duplicates.size(), 2);
    for (const auto &duplicate : scan->duplicates) {
        QCOMPARE(duplicate.keptId, 1);
        QVERIFY(repair.mergeDuplicate(duplicate));
    }
    QCOMPARE(patientIds(db), QList<int>({1, 10, 11, 12, 20, 21, 22, 23}));
    for (const char *table : {"WIZYTY", "KOSZTY", "TERMINY", "FAKTURY"})
        QCOMPARE(scalar(db, QStringLiteral("select list(PACJENT) from ") + QString::fromLatin1(table)).toString(),
                 QStringLiteral("1"));
    // The removed entry's files are put aside, never left for a later patient of its number.
    QVERIFY(!QFileInfo::exists(QDir(attachments.path()).filePath(QStringLiteral("3"))));
    QVERIFY(!photo.exists());
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), 1);
    // Merging again does nothing.
    QString error;
    QVERIFY(!repair.mergeDuplicate(scan->duplicates.first(), &error));
    QVERIFY(!error.isEmpty());
}

void TstRegisterRepair::patientInfoNames_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("surname and name") << "Nowak Jan" << "Nowak" << "Jan";
    QTest::newRow("two first names run together") << "Nowak Jan Maria" << "Nowak" << "JanMaria";
    QTest::newRow("blanks around") << "Nowak  Jan " << "Nowak" << "Jan";
    QTest::newRow("surname only") << "Nowak" << "Nowak" << "";
}

void TstRegisterRepair::patientInfoNames()
{
    QFETCH(QString, info);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    const auto names = RegisterRepair::namesOf(info);
    QCOMPARE(names.first, surname);
    QCOMPARE(names.second, firstName);
}

void TstRegisterRepair::orphanVisitsAreTiedByName()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const RegisterRepair repair(db);
    QVERIFY(repair.findOrphanVisits()->isEmpty());

    addPatient(db, 5, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QString());
    addPatient(db, 6, QStringLiteral("NOWAK"), QStringLiteral("JANMARIA"), QString());
    addPatient(db, 7, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QString());
    addPatient(db, 8, QStringLiteral("LIS"), QStringLiteral("EWA"), QString());
    addPatient(db, 9, QStringLiteral("LIS"), QStringLiteral("EWA"), QString());
    const char *const visits[] = {"(1, 40, 'żak łucja')", "(2, 41, 'Nowak Jan Maria')", "(3, null, 'Nieznany Ktoś')",
                                  "(4, 7, 'NOWAK JAN')", "(5, 42, 'Lis Ewa')"};
    for (const char *visit : visits)
        exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, PACJENTINFO, FAKTUROWANA) values ")
                     + QString::fromUtf8(visit).replace(QLatin1String(")"), QLatin1String(", 'F')")));
    exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, OPIS) values (1, 1, 40, 'Wypełnienie')"));
    exec(db, QStringLiteral("insert into ROZPOZNANIA (ID, WIZYTA, PACJENT, OPIS) values (1, 1, 40, 'Próchnica')"));

    const auto orphans = repair.findOrphanVisits();
    QVERIFY(orphans);
    QList<int> matches, namesakes;
    for (const auto &visit : *orphans) {
        matches << visit.match;
        namesakes << visit.namesakes;
    }
    QCOMPARE(matches, QList<int>({5, 6, 0, 0})); // one namesake each, none, two
    QCOMPARE(namesakes, QList<int>({1, 1, 0, 2}));
    for (const auto &visit : *orphans)
        if (visit.match)
            QVERIFY(repair.tieVisit(visit));
    QCOMPARE(scalar(db, QStringLiteral("select list(PACJENT, ',') from (select PACJENT from WIZYTY order by ID)")).toString(),
             QStringLiteral("5,6,7,42"));
    // The visit's own rows follow it.
    QCOMPARE(scalar(db, QStringLiteral("select PACJENT from KOSZTY")).toInt(), 5);
    QCOMPARE(scalar(db, QStringLiteral("select PACJENT from ROZPOZNANIA")).toInt(), 5);
    // A visit tied meanwhile elsewhere is not tied again.
    QVERIFY(!repair.tieVisit(orphans->first()));
}

QTEST_MAIN(TstRegisterRepair)
#include "tst_registerrepair.moc"
