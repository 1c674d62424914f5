#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "visits/vatrates.h"
#include "visits/windows/vatratepicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

class TstVatRatePicker : public QObject
{
    Q_OBJECT
private slots:
    void enterInTheBox_data();
    void enterInTheBox();
    void menuAddsChangesAndDeletes();
    void rateEditorCancels();
};

namespace {

int count(const QSqlDatabase &db, const QString &where = QStringLiteral("1=1"))
{
    return scalar(db, QStringLiteral("select count(*) from VAT where ") + where).toInt();
}

void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

void TstVatRatePicker::enterInTheBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("new rate") << "7" << 1 << "" << true;
    QTest::newRow("new rate with blanks") << " 5 " << 1 << "" << true;
    QTest::newRow("rate already there") << "23" << 0 << "" << true;
    QTest::newRow("word") << "zw" << 1 << "" << true;
    QTest::newRow("blank") << "   " << 0 << "" << true;
    QTest::newRow("minus hundred") << "-100" << 0 << Vat::NegativeRateMessage << false;
    QTest::newRow("longer than the column") << "123456" << 0 << "*" << false;
}

void TstVatRatePicker::enterInTheBox()
{
    QFETCH(QString, typed);
    QFETCH(int, added);
    QFETCH(QString, message);
    QFETCH(bool, confirmed);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    exec(practice.database(), QStringLiteral("insert into VAT (ID, STAWKAVAT) values (901, '23')"));
    const int before = count(practice.database());
    MessageLog log;
    VatRatePicker picker(&practice.store);
    picker.show();
    QSignalSpy moved(&picker, &VatRatePicker::rateConfirmed);
    picker.box()->setEditText(typed);
    pressEnter(picker.box()->lineEdit());

    QCOMPARE(count(practice.database()), before + added);
    QCOMPARE(count(practice.database(), QStringLiteral("STAWKAVAT is null or trim(STAWKAVAT) = ''")), 0);
    if (message.isEmpty())
        QVERIFY2(log.shown.isEmpty(), qPrintable(log.shown.join(u'|')));
    else if (message == u"*")
        QCOMPARE(log.shown.size(), 1);
    else
        QCOMPARE(log.shown, QStringList{message});
    QCOMPARE(moved.size(), confirmed ? 1 : 0);
    if (added)
        QVERIFY(picker.rateTexts().contains(typed.trimmed()));
    QCOMPARE(picker.rate(), typed.trimmed());
}

void TstVatRatePicker::menuAddsChangesAndDeletes()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    MessageLog log;
    VatRatePicker picker(&practice.store);
    picker.show();
    const int before = count(practice.database());

    picker.startAddingRate();
    QCOMPARE(picker.caption()->text(), QStringLiteral("dopisz"));
    QVERIFY(picker.rateEditor()->isVisible());
    picker.rateEditor()->setText(QStringLiteral("-100"));
    pressEnter(picker.rateEditor());
    QCOMPARE(log.takeLast(), Vat::NegativeRateMessage);
    QVERIFY(picker.rateEditor()->isVisible()); // kept to be mended
    picker.rateEditor()->setText(QStringLiteral("17"));
    pressEnter(picker.rateEditor());
    QVERIFY(!picker.rateEditor()->isVisible());
    QCOMPARE(picker.caption()->text(), QStringLiteral("VAT (%)"));
    QCOMPARE(count(practice.database()), before + 1);
    QCOMPARE(picker.rate(), QStringLiteral("17"));

    picker.startChangingRate();
    QCOMPARE(picker.caption()->text(), QStringLiteral("popraw"));
    QCOMPARE(picker.rateEditor()->text(), QStringLiteral("17"));
    picker.rateEditor()->setText(QStringLiteral("18"));
    pressEnter(picker.rateEditor());
    QCOMPARE(count(practice.database(), QStringLiteral("STAWKAVAT = '18'")), 1);
    QCOMPARE(count(practice.database(), QStringLiteral("STAWKAVAT = '17'")), 0);

    log.answerNo << QStringLiteral("Czy mam usunąć wybraną Stawkę VAT ?");
    picker.setRate(QStringLiteral("18"));
    picker.deleteRate();
    QCOMPARE(count(practice.database(), QStringLiteral("STAWKAVAT = '18'")), 1);
    log.answerNo.clear();
    picker.deleteRate();
    QCOMPARE(log.shown.last(), QStringLiteral("Czy mam usunąć wybraną Stawkę VAT ?"));
    QCOMPARE(count(practice.database(), QStringLiteral("STAWKAVAT = '18'")), 0);
    QVERIFY(!picker.rateTexts().contains(QStringLiteral("18")));
}

void TstVatRatePicker::rateEditorCancels()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    MessageLog log;
    VatRatePicker picker(&practice.store);
    picker.show();
    const int before = count(practice.database());
    picker.startAddingRate();
    picker.rateEditor()->setText(QStringLiteral("9"));
    QTest::keyClick(picker.rateEditor(), Qt::Key_Escape);
    QVERIFY(!picker.rateEditor()->isVisible());
    QCOMPARE(picker.caption()->text(), QStringLiteral("VAT (%)"));

    picker.startAddingRate();
    pressEnter(picker.rateEditor()); // empty: nothing added
    QVERIFY(!picker.rateEditor()->isVisible());
    QCOMPARE(count(practice.database()), before);
    QVERIFY(log.shown.isEmpty());
}

QTEST_MAIN(TstVatRatePicker)
#include "tst_vatratepicker.moc"
