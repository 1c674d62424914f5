/*
 * Checks RegisterRepair against a store opened by OpenStore. Patients are inserted straight into
 * PACJENCI, charts into KARTY and visits into WIZYTY, and the results of the scan, removal,
 * name-splitting and visit-tying calls are compared with the rows left behind. The duplicate test
 * scans first and changes the data before removing, so removal must check the patient again rather
 * than rely on the scan. The orphan-visit test ties only the visits the scan matched, then tries
 * one of them a second time.
 */
#include "openstore.h"
#include "sqltest.h"

#include "patients/registerrepair.h"

#include <QDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::patients;
using namespace vortan::test;

namespace {

void addPatient(const QSqlDatabase &db, int id, const QString &surname, const QString &firstName,
                const QString &additional, const QString &phone = QString())
{
    QSqlQuery query(db);
    // Every patient is stored as uninsured ('F'). Callers vary only the name, ADDITIONAL and the
    // first telephone.
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, ADDITIONAL, TELEFON1, UBEZPIECZONY) "
                                 "values (?, ?, ?, ?, ?, 'F')"));
    query.addBindValue(id);
    query.addBindValue(surname);
    query.addBindValue(firstName);
    // A null QString is bound as a typed null, so ADDITIONAL becomes SQL NULL. A blank such as " "
    // is stored as given, and the duplicate test needs both cases.
    query.addBindValue(additional.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(additional));
    query.addBindValue(phone);
    // On failure QVERIFY2 returns only from this helper, so the calling test records the failure
    // and keeps running.
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

QList<int> patientIds(const QSqlDatabase &db)
{
    QList<int> ids;
    QSqlQuery query(db);
    // Ordered by ID so the result can be compared with a literal list.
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
    void duplicatesAreRemovedOnlyWhenEmpty();
    void patientInfoNames_data();
    void patientInfoNames();
    void orphanVisitsAreTiedByName();
};

void TstRegisterRepair::duplicatesAreRemovedOnlyWhenEmpty()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    // Three imports of one patient: three pairs, the two later entries go, each once.
    addPatient(db, 1, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    addPatient(db, 2, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    addPatient(db, 3, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("T-100"));
    // Later entries with a chart, a telephone or visits of their own stay.
    addPatient(db, 10, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"));
    addPatient(db, 11, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"));
    // Gives patient 11 a chart, with every listed symptom column set to 'F'.
    exec(db, QStringLiteral("insert into KARTY (ID, PACJENT, TRZASKI, TRZESZCZENIA, BOLE, ZGRZYTANIE, ZACISKANIE, "
                            "UCZULENIA, OBRZEKI, POKRZYWKA, SWEDZENIE, DUSZNOSCI) "
                            "values (1, 11, 'F','F','F','F','F','F','F','F','F','F')"));
    addPatient(db, 12, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"), QStringLiteral("600100200"));
    addPatient(db, 13, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QStringLiteral("G-7"));
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, DATA, FAKTUROWANA) values (1, 13, '2026-12-01', 'F')"));
    // Without ADDITIONAL, or a blank one, never a pair.
    addPatient(db, 20, QStringLiteral("KOWAL"), QStringLiteral("ADAM"), QString());
    addPatient(db, 21, QStringLiteral("KOWAL"), QStringLiteral("ADAM"), QString());
    addPatient(db, 22, QStringLiteral("LIS"), QStringLiteral("EWA"), QStringLiteral(" "));
    addPatient(db, 23, QStringLiteral("LIS"), QStringLiteral("EWA"), QStringLiteral(" "));

    // One RegisterRepair serves the whole test, so the removals below run against the data as it
    // stands after the earlier scan.
    const RegisterRepair repair(db);
    const auto scan = repair.findDuplicates();
    QVERIFY(scan);
    QCOMPARE(scan->pairs, 6); // 1-2, 1-3, 2-3, and 10-13, 11-13, 12-13 (11 has a chart, 12 a telephone)
    // Only 2 and 3, the later copies of patient 1, have nothing of their own.
    QCOMPARE(scan->removable, QList<int>({2, 3}));
    QCOMPARE(scan->keptWithRecords, QList<int>({13}));

    // A duplicate that got a visit between the scan and its removal is kept.
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, DATA, FAKTUROWANA) values (2, 3, '2026-12-01', 'F')"));
    // Patient 2 still has no chart, telephone or visit, so its removal succeeds.
    QVERIFY(repair.removeDuplicate(2));
    QString error;
    // Patient 3 gained visit 2 after the scan, so removal refuses and fills the error text
    // instead.
    QVERIFY(!repair.removeDuplicate(3, &error));
    QVERIFY(!error.isEmpty());
    // Only 2 is gone. Patients 20 to 23, with no or a blank ADDITIONAL, were never candidates.
    QCOMPARE(patientIds(db), QList<int>({1, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
}

void TstRegisterRepair::patientInfoNames_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("surname and name") << "Nowak Jan" << "Nowak" << "Jan";
    // The first word becomes the surname and the remaining words are joined with no space. This is
    // how the visit for 'Nowak Jan Maria' below finds patient 6, named JANMARIA.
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
    // On an empty register the result is present and empty.
    QVERIFY(repair.findOrphanVisits()->isEmpty());

    addPatient(db, 5, QStringLiteral("ŻAK"), QStringLiteral("ŁUCJA"), QString());
    addPatient(db, 6, QStringLiteral("NOWAK"), QStringLiteral("JANMARIA"), QString());
    addPatient(db, 7, QStringLiteral("NOWAK"), QStringLiteral("JAN"), QString());
    // Visits 1 and 2 point at patients 40 and 41, which do not exist, and visit 3 has no patient.
    // Visit 4 points at existing patient 7, so only the first three are orphans.
    const char *const visits[] = {
        "(1, 40, 'żak łucja')", "(2, 41, 'Nowak Jan Maria')", "(3, null, 'Nieznany Ktoś')", "(4, 7, 'NOWAK JAN')"};
    // Each tuple has exactly one ')', so the replace appends the FAKTUROWANA value 'F' just before
    // it.
    for (const char *visit : visits)
        exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, PACJENTINFO, FAKTUROWANA) values ")
                     + QString::fromUtf8(visit).replace(QLatin1String(")"), QLatin1String(", 'F')")));

    const auto orphans = repair.findOrphanVisits();
    QVERIFY(orphans);
    QCOMPARE(orphans->size(), 3);
    QList<int> matches;
    for (const auto &visit : *orphans)
        matches << visit.match;
    // Matching ignores case: 'żak łucja' finds ŻAK ŁUCJA (5), and 'Nowak Jan Maria' finds JANMARIA
    // (6), not JAN (7). The unknown name gives 0.
    QCOMPARE(matches, QList<int>({5, 6, 0}));
    // Only matched visits are tied, so visit 3 keeps its null patient.
    for (const auto &visit : *orphans)
        if (visit.match)
            QVERIFY(repair.tieVisit(visit));
    // LIST gathers PACJENT in visit ID order. Visit 3's null adds nothing, which leaves 5, 6 and
    // visit 4's own 7.
    QCOMPARE(scalar(db, QStringLiteral("select list(PACJENT, ',') from (select PACJENT from WIZYTY order by ID)")).toString(),
             QStringLiteral("5,6,7"));
    // A visit tied meanwhile elsewhere is not tied again.
    QVERIFY(!repair.tieVisit(orphans->first()));
}

QTEST_MAIN(TstRegisterRepair)
#include "tst_registerrepair.moc"
