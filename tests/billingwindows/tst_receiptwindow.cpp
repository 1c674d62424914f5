#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "billing/fiscal/thermalprinter.h"
#include "billing/fiscalsim/printersimulator.h"
#include "billing/windows/invoicespage.h"
#include "billing/windows/receiptmodels.h"
#include "billing/windows/receiptwindow.h"
#include "core/inifile.h"
#include "core/programfolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;

namespace {

void fillInvoice(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Żak', 'Ewa', 'F')"));
    exec(db, QStringLiteral("insert into FAKTURY (ID, PACJENT, NRFAKTURY, ZAPLACONO, DATAWYSTAWIENIA, STAMP) "
                            "values (7, 1, '3/2026', 'T', current_date, current_timestamp)"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, CENABRUTTO, STAWKAVAT) "
                            "values (1, '7', 1, 'Usługi stomatologiczne', '2', 12.5, '22')"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP, POZYCJA, ILOSC, CENABRUTTO, STAWKAVAT) "
                            "values (2, '7', 2, 'Proteza dentystyczna', '1', 1200, '7')"));
}

template <typename T>
T *child(QWidget *parent, const QString &accessibleName)
{
    for (T *widget : parent->findChildren<T *>())
        if (widget->accessibleName() == accessibleName)
            return widget;
    return nullptr;
}

QPushButton *button(QWidget *parent, const QString &caption)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>())
        if (b->accessibleName() == caption)
            return b;
    return nullptr;
}

QString fiscal(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("select STATUS from FAKTURY where ID = 7")).toString();
}

void screenshot(QWidget *window, const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("VORTAN_SCREENSHOTS"))
        window->grab().save(qEnvironmentVariable("VORTAN_SCREENSHOTS") + u'/' + name);
}

// A window on the simulated printer, whose calls give up quickly.
struct Counter
{
    PrinterSimulator simulator;
    ThermalPrinter printer;
    Counter() { printer.setTimeout(300); }
};

} // namespace

class TstReceiptWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstUseChoosesThePortAndRemembersIt();
    void receiptAfterARefusedOneAndASecondOnlyWhenConfirmed();
    void removedRateLeavesTheOtherLettersAlone();
    void invoicesPageAsksForTheReceipt();
};

void TstReceiptWindow::firstUseChoosesThePortAndRemembersIt()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    MessageLog messages;
    Counter counter;
    ReceiptWindow window(&practice.store, &counter.printer);
    QCOMPARE(window.objectName(), QStringLiteral("TParagonForm"));
    QVERIFY(window.openInvoice(7));
    window.show();
    QVERIFY(window.isOnSettingsPage()); // no posnet.ini yet
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Numer paragonu"))->text(), QStringLiteral("3/2026"));
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("RAZEM"))->text(), QStringLiteral("1 225,00"));
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Wpłata"))->text(), QStringLiteral("1 225,00"));
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Kasa"))->text(), QStringLiteral("CD4"));
    QCOMPARE(window.lineModel()->data(window.lineModel()->index(1, 4), Qt::DisplayRole).toString(), QStringLiteral("B"));
    QPushButton *print = button(&window, QStringLiteral("Drukuj"));
    QVERIFY(!print->isEnabled());

    QComboBox *port = child<QComboBox>(&window, QStringLiteral("Port komunikacji"));
    port->setEditText(QStringLiteral("/dev/vortan-no-such-port"));
    QTest::keyClick(port->lineEdit(), Qt::Key_Return);
    QCOMPARE(messages.takeLast(), QStringLiteral("Błąd otwarcia portu: /dev/vortan-no-such-port"));
    QCOMPARE(window.progressText(), QStringLiteral("Błąd otwarcia portu: /dev/vortan-no-such-port ..."));
    QVERIFY(!print->isEnabled());

    port->setEditText(counter.simulator.devicePath());
    QTest::keyClick(port->lineEdit(), Qt::Key_Return);
    child<QComboBox>(&window, QStringLiteral("Prędkość komunikacji"))->setCurrentIndex(3);
    QTRY_COMPARE(window.progressText(), QStringLiteral("Drukarka: gotowa, tryb niefiskalny"));
    QCOMPARE(window.statusText(), QStringLiteral("OK"));
    QVERIFY(print->isEnabled());

    // The display test.
    child<QLineEdit>(&window, QStringLiteral("Linia 1"))->setText(QStringLiteral("Gabinet"));
    child<QLineEdit>(&window, QStringLiteral("Linia 2"))->setText(QStringLiteral("Zapraszamy"));
    button(&window, QStringLiteral("Wyślij"))->click();
    QTRY_COMPARE(counter.simulator.display(), (QStringList{"Gabinet", "Zapraszamy"}));
    screenshot(&window, QStringLiteral("receiptwindow-settings.png"));

    window.reject();
    QVERIFY(!window.isVisible());
    QVERIFY(!counter.printer.isOpen());
    QCOMPARE(window.progressText(), QStringLiteral("Zamnkięty port: ") + counter.simulator.devicePath());
    const IniFile ini = IniFile::inFolder(ProgramFolder::path(), QStringLiteral("posnet.ini"));
    QCOMPARE(ini.value(QStringLiteral("Thermal"), QStringLiteral("Port")), counter.simulator.devicePath());
    QCOMPARE(ini.value(QStringLiteral("Thermal"), QStringLiteral("Speed")), QStringLiteral("3"));
    QVERIFY(ini.sectionKeys(QStringLiteral("VAT")).isEmpty());
    QVERIFY(messages.shown.isEmpty());
}

void TstReceiptWindow::receiptAfterARefusedOneAndASecondOnlyWhenConfirmed()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    MessageLog messages;
    Counter counter;
    IniFile ini = IniFile::inFolder(ProgramFolder::path(), QStringLiteral("posnet.ini"));
    QVERIFY(ini.setValue(QStringLiteral("Thermal"), QStringLiteral("Port"), counter.simulator.devicePath()));
    QVERIFY(ini.setValue(QStringLiteral("Thermal"), QStringLiteral("Speed"), QStringLiteral("2")));

    ReceiptWindow window(&practice.store, &counter.printer);
    QSignalSpy fiscalised(&window, &ReceiptWindow::invoiceFiscalised);
    QVERIFY(window.openInvoice(7));
    window.show();
    QVERIFY(!window.isOnSettingsPage());
    QPushButton *print = button(&window, QStringLiteral("Drukuj"));
    QTRY_VERIFY(print->isEnabled());
    screenshot(&window, QStringLiteral("receiptwindow.png"));

    QLineEdit *paid = child<QLineEdit>(&window, QStringLiteral("Wpłata"));
    paid->setText(QStringLiteral("100"));
    print->click();
    QCOMPARE(messages.takeLast(), QStringLiteral("Wpłata nie może być mniejsza od kwoty RAZEM."));
    QVERIFY(counter.simulator.sequences().size() <= 1); // the error mode only

    // The printer refuses the second line: nothing more is sent, the receipt is cancelled, the
    // invoice stays as it was and the window stays open for another try.
    paid->setText(QStringLiteral("1 300,00"));
    counter.simulator.failCommand("$l", 18, 2);
    print->click();
    QVERIFY(window.isPrinting());
    QVERIFY(!print->isEnabled());
    QTRY_VERIFY(!window.isPrinting());
    QVERIFY(messages.takeLast().startsWith(QStringLiteral("Błędne oznaczenie stawki PTU")));
    QCOMPARE(window.progressText(), QStringLiteral("Paragon anulowany"));
    QCOMPARE(counter.simulator.cancelledReceipts(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(fiscal(practice.database()).isEmpty());
    QVERIFY(print->isEnabled());

    print->click();
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(counter.simulator.receipts().size(), 1);
    QCOMPARE(counter.simulator.receipts().first().paid, QStringLiteral("1300.00"));
    QCOMPARE(counter.simulator.receipts().first().total, QStringLiteral("1225.00"));
    QCOMPARE(fiscal(practice.database()), QStringLiteral("T"));
    QCOMPARE(fiscalised.size(), 1);
    QVERIFY(messages.shown.isEmpty());

    // A second receipt for the same invoice is printed only when the question is answered Yes.
    const QString question = QStringLiteral("Dla tej faktury wydrukowano już paragon fiskalny.\n"
                                            "Urząd skarbowy policzy oba paragony.\n"
                                            "Czy na pewno wydrukować kolejny paragon?");
    for (const bool yes : {false, true}) {
        messages.answerNo = yes ? QStringList() : QStringList{question};
        QVERIFY(window.openInvoice(7));
        window.show();
        QTRY_VERIFY(print->isEnabled());
        print->click();
        QCOMPARE(messages.takeLast(), question);
        QTRY_VERIFY(!window.isPrinting());
        QTRY_COMPARE(window.isVisible(), !yes);
        QCOMPARE(counter.simulator.receipts().size(), yes ? 2 : 1);
    }
    window.reject();
}

void TstReceiptWindow::removedRateLeavesTheOtherLettersAlone()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    MessageLog messages;
    Counter counter;
    ReceiptWindow window(&practice.store, &counter.printer);
    QVERIFY(window.openInvoice(7));
    window.show();
    QTableView *rates = child<QTableView>(&window, QStringLiteral("Stawki podatków w drukarce"));
    QPushButton *remove = button(&window, QStringLiteral("Usuń stawkę"));
    QPushButton *add = button(&window, QStringLiteral("Dopisz stawkę"));
    QPushButton *save = button(&window, QStringLiteral("Zapisz stawki"));
    QVERIFY(!remove->isEnabled() && !add->isEnabled() && !save->isEnabled());

    rates->setCurrentIndex(rates->model()->index(0, 1)); // A: 22
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(messages.takeLast(), QStringLiteral("Czy usunąć wybaną stawke VAT ?"));
    QCOMPARE(rates->model()->index(0, 1).data().toString(), QString());
    QCOMPARE(rates->model()->index(1, 1).data().toString(), QStringLiteral("7"));
    QCOMPARE(window.lineModel()->index(0, 4).data().toString(), QStringLiteral("Z")); // 22 % has no letter now
    QCOMPARE(window.lineModel()->index(1, 4).data().toString(), QStringLiteral("B")); // 7 % keeps B
    QVERIFY(!remove->isEnabled());

    QLineEdit *box = child<QLineEdit>(&window, QStringLiteral("Stawka"));
    QTest::keyClicks(box, QStringLiteral("zw"));
    QCOMPARE(box->text(), QStringLiteral("ZW"));
    add->click();
    QVERIFY(box->text().isEmpty());
    QCOMPARE(rates->model()->index(0, 1).data().toString(), QStringLiteral("ZW"));
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(!save->isEnabled());
    const IniFile ini = IniFile::inFolder(ProgramFolder::path(), QStringLiteral("posnet.ini"));
    QStringList written;
    for (const QString letter : {"A", "B", "C", "D", "G"})
        written << ini.value(QStringLiteral("VAT"), QStringLiteral("Tax") + letter, QStringLiteral("-"));
    QCOMPARE(written, (QStringList{"ZW", "7", "0", "", ""}));
    window.reject();
    QVERIFY(messages.shown.isEmpty());
}

void TstReceiptWindow::invoicesPageAsksForTheReceipt()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database());
    InvoicesPage page(&practice.store);
    page.activate(1);
    QPushButton *receipt = button(&page, QStringLiteral("Drukuj Paragon POSNET Thermal"));
    QVERIFY(receipt);
    QVERIFY(receipt->isEnabled());
    page.resize(900, 500);
    screenshot(&page, QStringLiteral("invoicespage.png"));
    QSignalSpy asked(&page, &InvoicesPage::receiptRequested);
    receipt->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toInt(), 7);
    page.activate(2); // a patient without invoices
    QVERIFY(!receipt->isEnabled());
}

QTEST_MAIN(TstReceiptWindow)
#include "tst_receiptwindow.moc"
