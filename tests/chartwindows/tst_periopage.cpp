#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "chart/periostore.h"
#include "store/conflict.h"
#include "chart/windows/chartpage.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/periopage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {

// A patient with periodontal records of tooth 16 by doctors 1 and 2 and of tooth 21 by doctor 1;
// the card opened by doctor 1.
struct Card
{
    OpenStore practice;
    MessageLog messages;
    std::unique_ptr<PatientCardWindow> card;
    PerioPage *page = nullptr;

    explicit Card(bool withRecords = true)
    {
        if (!practice.isOpen())
            qFatal("no database");
        exec(practice.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY) "
                                                 "values (8, 'NOWAK', 'JAN', '1970-01-01', 'F')"));
        if (withRecords) {
            PerioStore perio(&practice.store);
            perio.addTooth(8, 1, 16);
            perio.addTooth(8, 2, 16);
            perio.addTooth(8, 1, 21);
        }
        card = std::make_unique<PatientCardWindow>(&practice.store);
        card->setCurrentDoctor(1);
        if (!card->openPatient(8))
            qFatal("card not opened");
        page = card->perioPage();
        card->findChild<QTabWidget *>(QStringLiteral("KP"))->setCurrentWidget(page);
    }
    void select(int row) const { page->toothList()->setCurrentIndex(page->toothList()->model()->index(row, 0)); }
    // Chosen in the list as a person does it.
    static void choose(QComboBox *box, int index) { box->setCurrentIndex(index); }
    QString stored(const QString &columns, int row) const
    {
        return scalar(practice.database(), QStringLiteral("select %1 from PERIO order by ID rows %2 to %2").arg(columns).arg(row + 1))
            .toString();
    }
    QImage picture(int tooth) const { return page->toothPicture(tooth)->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

int pixelsOf(const QImage &picture, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// The periodontal page of the card: edits mark the card, every changed record is written by the
// card's save, "Nie" drops them, teeth are added by number and every doctor's arc stays drawn.
class TstPerioPage : public QObject
{
    Q_OBJECT
private slots:
    void editsMarkTheCardAndEveryChangedRowIsSaved();
    void closingWithNoDropsTheEdits();
    void redrawKeepsTheOtherDoctorsArc();
    void toothIsAddedByNumber_data();
    void toothIsAddedByNumber();
    void removingTheLastToothCoversTheLists();
    void aRowChangedElsewhereIsNotOverwritten();
};

void TstPerioPage::editsMarkTheCardAndEveryChangedRowIsSaved()
{
    Card card;
    QCOMPARE(card.page->records().count(), 3);
    QVERIFY(!card.page->measurementsCovered());
    QVERIFY(!card.card->isModified());
    card.select(0);
    Card::choose(card.page->depthBox(0), 4);
    QVERIFY(card.card->isModified()); // a depth alone can be saved
    QVERIFY(card.card->action(QStringLiteral("Zapisz"))->isEnabled());
    Card::choose(card.page->mobilityBox(), 2);
    card.select(2);
    QCOMPARE(card.page->depthBox(0)->currentIndex(), 0); // the lists show the current row
    Card::choose(card.page->depthBox(5), 10);
    card.select(0);
    QCOMPARE(card.page->depthBox(0)->currentIndex(), 4); // an unsaved edit stays in its row
    QVERIFY(card.card->save());
    QVERIFY2(card.messages.shown.isEmpty(), qPrintable(card.messages.shown.join('|')));
    QCOMPARE(card.stored(QStringLiteral("RUCHOMOSC || '/' || GK1"), 0), QStringLiteral("2/4"));
    QCOMPARE(card.stored(QStringLiteral("coalesce(GK1, 0) || '/' || coalesce(GK6, 0)"), 1), QStringLiteral("0/0"));
    QCOMPARE(card.stored(QStringLiteral("GK6"), 2), QStringLiteral("10"));
    QVERIFY(card.card->findChild<QLabel *>(QStringLiteral("Progress"))->text().contains(QStringLiteral("Wywiad Perio Zapisany")));
    QVERIFY(!card.page->records().isChanged());

    // Changed and saved again: under the stamps of the first save.
    card.select(2);
    Card::choose(card.page->depthBox(5), 3);
    QVERIFY(card.card->save());
    QCOMPARE(card.stored(QStringLiteral("GK6"), 2), QStringLiteral("3"));
}

void TstPerioPage::closingWithNoDropsTheEdits()
{
    Card card;
    card.select(1);
    Card::choose(card.page->mobilityBox(), 3);
    card.messages.answer = Messages::Answer::No;
    QVERIFY(card.card->close());
    QCOMPARE(card.messages.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QCOMPARE(card.stored(QStringLiteral("coalesce(RUCHOMOSC, 0)"), 1), QStringLiteral("0"));
    QVERIFY(card.card->openPatient(8));
    QVERIFY(!card.page->records().isChanged());
    QCOMPARE(card.page->records().row(1).mobility, 0);
}

void TstPerioPage::redrawKeepsTheOtherDoctorsArc()
{
    Card card;
    // Doctor 2's record of tooth 16 is red and thin; doctor 1 then makes his purple and wide
    // (drawn first, so its edges show around the red line).
    card.select(1);
    Card::choose(card.page->mobilityBox(), 3);
    card.select(0);
    Card::choose(card.page->mobilityBox(), 2);
    Card::choose(card.page->depthBox(3), 9);
    const QImage tooth = card.picture(16);
    QVERIFY(pixelsOf(tooth, QColor(255, 0, 0)) > 0);
    QVERIFY(pixelsOf(tooth, QColor(128, 0, 128)) > 0);
    // Shown again (the page made afresh from the chart): the same.
    card.page->redrawAllTeeth();
    QCOMPARE(card.picture(16), tooth);
    // The chart's glyph lies under the arcs: a crown recorded on the chart shows here too.
    const QImage before = card.picture(21);
    card.card->chartPage()->toolbars()->setCurrentIndex(1);
    card.card->chartPage()->stateButton(QStringLiteral("d3"))->click();
    emit card.page->toothPressed(21, {24, 20});
    QVERIFY(card.picture(21) != before);
    QVERIFY(card.card->isModified());
}

void TstPerioPage::toothIsAddedByNumber_data()
{
    QTest::addColumn<QString>("entry"); // "-": cancelled
    QTest::addColumn<int>("rows");      // rows after adding, of 3
    QTest::addColumn<QString>("message");
    QTest::newRow("a new tooth") << "36" << 4 << "";
    QTest::newRow("his own tooth again") << "16" << 3 << "";
    QTest::newRow("the other doctor's tooth") << "21" << 3 << "";
    QTest::newRow("19") << "19" << 3 << "Nieprawidłowy numer zęba.";
    QTest::newRow("abc") << "abc" << 3 << "Nieprawidłowy numer zęba.";
    QTest::newRow("cancelled") << "-" << 3 << "";
}

void TstPerioPage::toothIsAddedByNumber()
{
    QFETCH(QString, entry);
    QFETCH(int, rows);
    QFETCH(QString, message);
    Card card;
    if (entry != QLatin1String("-"))
        card.messages.inputs << entry;
    card.page->addButton()->click();
    QCOMPARE(card.messages.asked, QStringList{QStringLiteral("Dodaj wywiad Periodontologiczny")});
    QCOMPARE(card.messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(card.page->records().count(), rows);
    QCOMPARE(scalar(card.practice.database(), QStringLiteral("select count(*) from PERIO")).toInt(), rows);
    if (message.isEmpty() && entry != QLatin1String("-")) {
        // The added (or found) row of doctor 1 is current.
        const PerioRecord current = card.page->records().row(card.page->currentRow());
        QCOMPARE(current.tooth, entry.toInt());
        QCOMPARE(current.doctor, 1);
        QVERIFY(!card.page->measurementsCovered());
    }
}

void TstPerioPage::removingTheLastToothCoversTheLists()
{
    Card card(false);
    QVERIFY(card.page->measurementsCovered());
    QVERIFY(!card.page->removeButton()->isEnabled());
    card.messages.inputs << QStringLiteral("46");
    card.page->addButton()->click();
    QVERIFY(!card.page->measurementsCovered());
    QVERIFY(card.page->removeButton()->isEnabled());
    // An edit of the row, then the row removed: nothing of it is left to save.
    Card::choose(card.page->depthBox(2), 5);
    card.messages.answerNo << QStringLiteral("Czy usunąć zęba z Karty Periodontologicznej ?");
    card.page->removeButton()->click();
    QCOMPARE(card.page->records().count(), 1); // "Nie": still there
    card.messages.answerNo.clear();
    card.page->removeButton()->click();
    QCOMPARE(card.page->records().count(), 0);
    QVERIFY(card.page->measurementsCovered());
    QVERIFY(!card.page->removeButton()->isEnabled());
    QVERIFY(!card.page->records().isChanged());
    QVERIFY(card.card->save());
    QCOMPARE(scalar(card.practice.database(), QStringLiteral("select count(*) from PERIO")).toInt(), 0);
}

void TstPerioPage::aRowChangedElsewhereIsNotOverwritten()
{
    Card card;
    card.select(0);
    Card::choose(card.page->depthBox(0), 2);
    // Another workstation writes the same record meanwhile.
    exec(card.practice.database(), QStringLiteral("update PERIO set GK1 = 8, STAMP = dateadd(1 minute to STAMP) "
                                                  "where ID = (select min(ID) from PERIO)"));
    QVERIFY(!card.card->save());
    QCOMPARE(card.messages.shown, QStringList{store::ChangedElsewhereMessage});
    QCOMPARE(card.stored(QStringLiteral("GK1"), 0), QStringLiteral("8"));
    QVERIFY(card.card->isModified());
    QCOMPARE(card.page->records().row(0).depths[0], 2); // the input stays
}

QTEST_MAIN(TstPerioPage)
#include "tst_periopage.moc"
