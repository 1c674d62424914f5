#include "openstore.h"

#include "chart/cardstore.h"
#include "chart/toothstate.h"
#include "store/conflict.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using chart::CardData;
using chart::CardStore;

namespace {

QVariant patientColumn(const QSqlDatabase &db, int id, const QString &column)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select ") + column + QStringLiteral(" from PACJENCI where ID = ?"));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0) : QVariant();
}

QVariant chartColumn(const QSqlDatabase &db, int patient, const QString &column)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select ") + column + QStringLiteral(" from KARTY where PACJENT = ?"));
    query.addBindValue(patient);
    return query.exec() && query.next() ? query.value(0) : QVariant();
}

// A patient saved through the card, as the reception adds one.
int newPatient(store::RecordStore *store)
{
    CardStore cards(store);
    CardData card = cards.newCard();
    card.patient.insert(QStringLiteral("NAZWISKO"), QStringLiteral("Żak"));
    card.patient.insert(QStringLiteral("IMIE"), QStringLiteral("Łucja"));
    QString error;
    if (cards.save(card, &error) != CardStore::SaveResult::Saved)
        qWarning() << error;
    return card.patientId();
}

} // namespace

// The card's rows written by two workstations: nobody's change is lost without a word.
class TstCardStore : public QObject
{
    Q_OBJECT
private slots:
    void notesWrittenElsewhereSurviveAStaleCardSave();
    void ownNotesDoNotBlockTheCardsSave();
    void chartChangedElsewhereStopsTheWholeSave();
    void teethChangedOnTwoWorkstations_data();
    void teethChangedOnTwoWorkstations();
    void chartWriteJoinsTheCardsTransaction();
};

void TstCardStore::notesWrittenElsewhereSurviveAStaleCardSave()
{
    OpenStore reception;
    QVERIFY(reception.isOpen());
    OpenStore::Second surgery(reception);
    QVERIFY(surgery.isOpen());
    const int id = newPatient(&reception.store);
    QVERIFY(id > 0);

    CardStore here(&reception.store), there(&surgery.store);
    std::optional<CardData> open = here.load(id, nullptr);
    std::optional<CardData> elsewhere = there.load(id, nullptr);
    QVERIFY(open && elsewhere);

    QTest::qSleep(5);
    const store::WriteResult notes = there.writeNotes(*elsewhere, QStringLiteral("Uczulenie na penicylinę"));
    QVERIFY2(notes.ok(), qPrintable(notes.message));

    open->patient.insert(QStringLiteral("TELEFON1"), QStringLiteral("601 200 300"));
    QString error;
    QCOMPARE(here.save(*open, &error), CardStore::SaveResult::ChangedElsewhere);
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QCOMPARE(patientColumn(reception.database(), id, QStringLiteral("UWAGI")).toString(),
             QStringLiteral("Uczulenie na penicylinę"));
    QVERIFY(patientColumn(reception.database(), id, QStringLiteral("TELEFON1")).toString().isEmpty());
}

void TstCardStore::ownNotesDoNotBlockTheCardsSave()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int id = newPatient(&practice.store);
    CardStore cards(&practice.store);
    std::optional<CardData> card = cards.load(id, nullptr);
    QVERIFY(card);
    QVERIFY(cards.writeNotes(*card, QStringLiteral("Pacjent nerwowy")).ok());
    QTest::qSleep(5);
    card->patient.insert(QStringLiteral("MIASTO"), QStringLiteral("Łódź"));
    QString error;
    QCOMPARE(cards.save(*card, &error), CardStore::SaveResult::Saved);
    QCOMPARE(patientColumn(practice.database(), id, QStringLiteral("MIASTO")).toString(), QStringLiteral("Łódź"));
    QCOMPARE(patientColumn(practice.database(), id, QStringLiteral("UWAGI")).toString(), QStringLiteral("Pacjent nerwowy"));
    // Saved again from the same window: its own stamp moved on with it.
    card->patient.insert(QStringLiteral("MIASTO"), QStringLiteral("Kraków"));
    QCOMPARE(cards.save(*card, &error), CardStore::SaveResult::Saved);
}

void TstCardStore::chartChangedElsewhereStopsTheWholeSave()
{
    OpenStore reception;
    QVERIFY(reception.isOpen());
    OpenStore::Second surgery(reception);
    QVERIFY(surgery.isOpen());
    const int id = newPatient(&reception.store);
    CardStore here(&reception.store), there(&surgery.store);
    std::optional<CardData> open = here.load(id, nullptr);
    std::optional<CardData> elsewhere = there.load(id, nullptr);
    QVERIFY(open && elsewhere);

    // The surgery writes the chart row alone; the patient row is untouched.
    QTest::qSleep(5);
    QVERIFY(surgery.store.update({QStringLiteral("KARTY"), elsewhere->chartId(),
                                  {{QStringLiteral("PARAFUNKCJE"), QStringLiteral("bruksizm")}},
                                  elsewhere->chart.value(QStringLiteral("STAMP"))}).ok());

    open->patient.insert(QStringLiteral("MIASTO"), QStringLiteral("Gdańsk"));
    open->chart.insert(QStringLiteral("PARAFUNKCJE"), QStringLiteral("brak"));
    QString error, table;
    QCOMPARE(here.save(*open, &error, &table), CardStore::SaveResult::ChangedElsewhere);
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QCOMPARE(table, QStringLiteral("KARTY"));
    QCOMPARE(chartColumn(reception.database(), id, QStringLiteral("PARAFUNKCJE")).toString(), QStringLiteral("bruksizm"));
    // The patient row written before the chart row went back with it.
    QVERIFY(patientColumn(reception.database(), id, QStringLiteral("MIASTO")).toString().isEmpty());
}

void TstCardStore::teethChangedOnTwoWorkstations_data()
{
    QTest::addColumn<int>("toothHere");
    QTest::addColumn<int>("toothThere");
    QTest::newRow("different teeth: both kept") << 16 << 36;
    QTest::newRow("the same tooth: conflict") << 16 << 16;
}

void TstCardStore::teethChangedOnTwoWorkstations()
{
    QFETCH(int, toothHere);
    QFETCH(int, toothThere);
    OpenStore reception;
    QVERIFY(reception.isOpen());
    OpenStore::Second surgery(reception);
    QVERIFY(surgery.isOpen());
    const int id = newPatient(&reception.store);
    CardStore here(&reception.store), there(&surgery.store);
    std::optional<CardData> open = here.load(id, nullptr);
    std::optional<CardData> elsewhere = there.load(id, nullptr);
    QVERIFY(open && elsewhere);

    const QString crown = chart::ToothState::applied(chart::ToothState::cleared(), 3, u'B');
    const QString caries = chart::ToothState::applied(chart::ToothState::cleared(), 1, u'R', 2);
    elsewhere->teeth.setState(toothThere, crown);
    QString error;
    QCOMPARE(there.save(*elsewhere, &error), CardStore::SaveResult::Saved);

    QTest::qSleep(5);
    open->teeth.setState(toothHere, caries);
    open->teeth.setType(46, QStringLiteral("M"));
    open->patient.insert(QStringLiteral("MIASTO"), QStringLiteral("Sopot"));
    const CardStore::SaveResult saved = here.save(*open, &error);
    if (toothHere != toothThere) {
        QCOMPARE(saved, CardStore::SaveResult::Saved);
        QCOMPARE(chartColumn(reception.database(), id, chart::ChartStates::stateColumn(toothHere)).toString(), caries);
        QCOMPARE(chartColumn(reception.database(), id, chart::ChartStates::stateColumn(toothThere)).toString(), crown);
        QCOMPARE(chartColumn(reception.database(), id, QStringLiteral("Z46TYP")).toString(), QStringLiteral("M"));
        // Saved again with nothing changed on the chart: nothing of it is written.
        QVERIFY(open->teeth.changedColumns().isEmpty());
        QCOMPARE(here.save(*open, &error), CardStore::SaveResult::Saved);
    } else {
        QCOMPARE(saved, CardStore::SaveResult::ChangedElsewhere);
        QCOMPARE(error, store::ChangedElsewhereMessage);
        QCOMPARE(chartColumn(reception.database(), id, chart::ChartStates::stateColumn(toothHere)).toString(), crown);
        QCOMPARE(chartColumn(reception.database(), id, QStringLiteral("Z46TYP")).toString(), QStringLiteral("S"));
        QVERIFY(patientColumn(reception.database(), id, QStringLiteral("MIASTO")).toString().isEmpty());
        // The user's marks stay in the card.
        QCOMPARE(open->teeth.state(toothHere), caries);
    }
}

void TstCardStore::chartWriteJoinsTheCardsTransaction()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int id = newPatient(&practice.store);
    CardStore cards(&practice.store);
    std::optional<CardData> open = cards.load(id, nullptr);
    QVERIFY(open);
    const QString crown = chart::ToothState::applied(chart::ToothState::cleared(), 3, u'R');
    open->teeth.setState(11, crown);
    QString error;
    {
        // A caller's transaction that is thrown away takes the chart with it.
        store::WriteTransaction outer(practice.database());
        QCOMPARE(cards.save(*open, &error), CardStore::SaveResult::Saved);
    }
    QCOMPARE(chartColumn(practice.database(), id, QStringLiteral("Z11STAN")).toString(), chart::ToothState::cleared());
}

QTEST_GUILESS_MAIN(TstCardStore)
#include "tst_cardstore.moc"
