#include "invoicefixture.h"
#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "billing/windows/invoiceformquestion.h"
#include "billing/windows/invoicemodels.h"
#include "billing/windows/invoicespage.h"
#include "billing/windows/invoicewindow.h"
#include "config/settingssnapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;

namespace {

// One patient with a visit of two cost lines.
void fillPractice(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Źrebiec', 'Ola', 'F')"));
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, FAKTUROWANA) values (1, 1, 1, current_date, 'F')"));
    exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP) "
                            "values (1, 1, 1, 1, 'Usługi stomatologiczne', 200, '8', '-')"));
    exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP) "
                            "values (2, 1, 1, 2, 'Wypełnienie', 100, '8', '-')"));
    exec(db, QStringLiteral("update Cfg set OWNERVATPAYER = 'T', OWNERMIASTO = 'Gdańsk'"));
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
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

class TstInvoiceWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { InvoiceFormQuestion::setResponder({}); }
    void invoiceNotSavedIsThrownAway();
    void linesTypedInTheWindowAndSaved();
    void printButtonsNameTheirInvoice();
};

void TstInvoiceWindows::invoiceNotSavedIsThrownAway()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillPractice(practice.database());
    MessageLog messages;
    messages.answerNo << QStringLiteral("Czy zapisać zmiany ?");
    QStringList questions;
    InvoiceFormQuestion::setResponder([&questions](const QString &text) {
        questions << text;
        return InvoiceFormQuestion::Answer{InvoiceFormQuestion::Choice::Detailed, true};
    });
    InvoicesPage page(&practice.store);
    page.activate(1);
    QVERIFY(button(&page, QStringLiteral("Dopisz"))->isEnabled());

    int linesShown = -1;
    QTimer::singleShot(0, &page, [&] {
        linesShown = page.invoiceWindow()->lineModel()->rowCount();
        page.invoiceWindow()->reject();
    });
    page.addInvoice();
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].contains(QStringLiteral("na fakturze")));
    QCOMPARE(linesShown, 2);
    QVERIFY(messages.shown.contains(QStringLiteral("Ustawienie to można zmienić w OPCJACH na zakładce FAKTUROWANIE.")));
    QVERIFY(!page.invoiceWindow()->isVisible());
    const QSqlDatabase db = practice.database();
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from FAKTURY")).toInt(), 0);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from FPOZYCJE")).toInt(), 0);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from KOSZTY where TMP = 'V'")).toInt(), 0);
    QCOMPARE(scalar(db, QStringLiteral("select FAKTURAPREFEREDPOS || FAKTURAASKFORPREFS from Cfg")).toString(),
             QStringLiteral("WF"));
    QCOMPARE(page.model()->rowCount(), 0);
    QCOMPARE(page.listHint(), QStringLiteral("Wystawione Faktury "));
}

void TstInvoiceWindows::linesTypedInTheWindowAndSaved()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillPractice(practice.database());
    exec(practice.database(), QStringLiteral("update Cfg set FAKTURAASKFORPREFS = 'F', FAKTURAPREFEREDPOS = 'W'"));
    MessageLog messages;
    config::SettingsSnapshot payer = config::SettingsSnapshot::current();
    payer.vatPayer = true;
    config::SettingsSnapshot::setCurrent(payer);
    InvoicesPage page(&practice.store);
    page.activate(1);

    QString title, totals, refused;
    QTimer::singleShot(0, &page, [&] {
        InvoiceWindow *window = page.invoiceWindow();
        title = window->windowTitle();
        window->addLine();
        QVERIFY(window->lineEditor()->isVisible());
        child<QLineEdit>(window, QStringLiteral("Ilość"))->setText(QStringLiteral("2"));
        child<QComboBox>(window, QStringLiteral("VAT (%)"))->setCurrentText(QStringLiteral("23"));
        QVERIFY(child<QComboBox>(window, QStringLiteral("VAT (%)"))->parentWidget()->inherits("vortan::visits::VatRatePicker"));
        child<QLineEdit>(window, QStringLiteral("kwota należności"))->setText(QStringLiteral("100"));
        child<QComboBox>(window, QStringLiteral("Towar / Usługa"))->setCurrentText(QStringLiteral("proteza dentystyczna"));
        window->saveLine();
        totals = window->totalsText();
        // A quantity of nothing is refused, and the line stays as it was.
        window->editLine();
        child<QLineEdit>(window, QStringLiteral("Ilość"))->setText(QStringLiteral("0"));
        window->saveLine();
        refused = messages.takeLast();
        if (!qEnvironmentVariableIsEmpty("VORTAN_SCREENSHOTS"))
            window->grab().save(qEnvironmentVariable("VORTAN_SCREENSHOTS") + QStringLiteral("/invoicewindow.png"));
        window->cancelLine();
        window->reject(); // "Czy zapisać zmiany ?" - Tak
    });
    page.addInvoice();
    QCOMPARE(title, QStringLiteral("Faktura: 1/") + QString::number(QDate::currentDate().year()));
    QCOMPARE(totals, QStringLiteral("440,38|59,62|500,00"));
    QCOMPARE(refused, QStringLiteral("Ilość musi być liczbą większą od zera."));
    const QSqlDatabase db = practice.database();
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from FPOZYCJE")).toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("select SWW from FPOZYCJE where LP = 3")).toString(),
             QStringLiteral("86.23.19.0"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from KOSZTY where TMP = 'V'")).toInt(), 2);
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.model()->row(0).gross, Money::fromDouble(500));
    QCOMPARE(page.listHint(), QStringLiteral("Wystawione Faktury - Łącznie: 1"));
    if (!qEnvironmentVariableIsEmpty("VORTAN_SCREENSHOTS")) {
        page.resize(900, 400);
        page.grab().save(qEnvironmentVariable("VORTAN_SCREENSHOTS") + QStringLiteral("/invoicespage.png"));
    }

    // Reopened and closed unchanged: nothing is asked and nothing more is marked.
    exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP) "
                            "values (3, 1, 1, 3, 'Przegląd', 50, '8', '-')"));
    messages.shown.clear();
    QTimer::singleShot(0, &page, [&] { page.invoiceWindow()->reject(); });
    page.editInvoice();
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(scalar(db, QStringLiteral("select TMP from KOSZTY where ID = 3")).toString(), QStringLiteral("-"));
}

void TstInvoiceWindows::printButtonsNameTheirInvoice()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    fillInvoice(db);
    exec(db, QStringLiteral("insert into FAKTURY (ID, PACJENT, NRFAKTURY, DATAWYSTAWIENIA, ZAPLACONO, DRUKOWANA) "
                            "values (2, 2, '8/2026', '2026-03-03', 'T', 'N')"));
    MessageLog messages;
    InvoicesPage page(&practice.store);
    page.activate(2);
    QPushButton *print = button(&page, QStringLiteral(" Drukuj"));
    QVERIFY(print && print->isHidden());
    QVERIFY(button(page.invoiceWindow(), QStringLiteral("Drukuj"))->isHidden());
    page.setPrintAvailable(true);
    QVERIFY(!print->isHidden() && print->isEnabled());

    // The invoice last opened in the window is not the one printed from the list.
    QVERIFY(page.invoiceWindow()->openInvoice(1));
    QSignalSpy requested(&page, &InvoicesPage::printRequested);
    page.list()->setCurrentIndex(page.model()->index(1, 0));
    QCOMPARE(page.currentInvoice(), 2);
    print->click();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), 2);

    // From the window: what it shows is stored before the print reads the database, and the
    // mark the print writes does not make the next save clash.
    InvoiceWindow *window = page.invoiceWindow();
    QString paidWhenPrinted;
    connect(&page, &InvoicesPage::printRequested, this, [&](int invoice) {
        paidWhenPrinted = scalar(db, QStringLiteral("select ZAPLACONO from FAKTURY where ID = %1").arg(invoice)).toString();
        exec(db, QStringLiteral("update FAKTURY set DRUKOWANA = 'D', STAMP = current_timestamp where ID = 1"));
    });
    for (QCheckBox *box : window->findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Zapłacono"))
            box->setChecked(false);
    button(window, QStringLiteral("Drukuj"))->click();
    QCOMPARE(requested.count(), 2);
    QCOMPARE(requested.at(1).at(0).toInt(), 1);
    QCOMPARE(paidWhenPrinted, QStringLiteral("F"));
    QCOMPARE(window->invoice().printed, QStringLiteral("D"));
    window->reject();
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(TstInvoiceWindows)
#include "tst_invoicewindows.moc"
