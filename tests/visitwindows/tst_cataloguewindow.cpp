#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "config/settingssnapshot.h"
#include "visits/vatrates.h"
#include "visits/visitrepository.h"
#include "visits/windows/cataloguewindow.h"
#include "visits/windows/dictionarymodels.h"
#include "visits/windows/vatratepicker.h"
#include "visits/windows/visitwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

void addEntry(const QSqlDatabase &db, int id, const QString &code, const QString &description, const QVariant &net,
              const QVariant &gross, const QString &vat)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into KATALOG (ID, KOD, OPIS, NETTO, CENA, VAT) values (?, ?, ?, ?, ?, ?)"));
    for (const QVariant &value : {QVariant(id), QVariant(code), QVariant(description), net, gross, QVariant(vat)})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void click(QWidget *parent, const QString &caption)
{
    for (auto *button : parent->findChildren<QPushButton *>())
        if (button->text() == caption && button->isVisibleTo(parent)) {
            QVERIFY2(button->isEnabled(), qPrintable(caption));
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + caption));
}

// Typing, as far as the window can tell (the test keyboard knows no Polish letters).
void type(QLineEdit *box, const QString &text)
{
    box->setText(box->text() + text);
    emit box->textEdited(box->text());
}

QStringList codesShown(const CatalogueWindow &window)
{
    QStringList codes;
    for (const CatalogueEntry &entry : window.model()->entries())
        codes << entry.code;
    return codes;
}

} // namespace

class TstCatalogueWindow : public QObject
{
    Q_OBJECT
private slots:
    void newEntryFromTheAmount_data();
    void newEntryFromTheAmount();
    void editStartsFromTheStoredPrice_data();
    void editStartsFromTheStoredPrice();
    void searchBoxesBeginWith();
    void deletingAsksAndMovesOn();
    void choiceFillsTheCostLine();
};

void TstCatalogueWindow::newEntryFromTheAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("net 100 at 23") << "100" << 0 << "23" << 100.0 << 123.0 << "";
    QTest::newRow("gross 123 at 23") << "123" << 1 << "23" << 100.0 << 123.0 << "";
    QTest::newRow("gross 100 at 23") << "100" << 1 << "23" << 81.3008 << 100.0 << "";
    QTest::newRow("gross 100 at 8") << "100" << 1 << "8" << 92.5926 << 100.0 << "";
    QTest::newRow("net 50,50 at 5") << "50,50" << 0 << "5" << 50.5 << 53.025 << "";
    QTest::newRow("gross 100 at 0") << "100" << 1 << "0" << 100.0 << 100.0 << "";
    QTest::newRow("gross 100 at zw") << "100" << 1 << "zw" << 100.0 << 100.0 << "";
    QTest::newRow("gross 100 at -100") << "100" << 1 << "-100" << 0.0 << 0.0 << Vat::NegativeRateMessage;
    QTest::newRow("amount not a number") << "12a" << 1 << "23" << 0.0 << 0.0 << "Niepoprawna kwota należności.";
}

// Dopisz, the amount, its kind and the rate, "Przelicz ponownie", then Zamknij with Tak.
void TstCatalogueWindow::newEntryFromTheAmount()
{
    QFETCH(QString, amount);
    QFETCH(int, kind);
    QFETCH(QString, rate);
    QFETCH(double, net);
    QFETCH(double, gross);
    QFETCH(QString, refusal);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("update CFG set FAKTURAVATPREFERENCE = '8'"));
    addEntry(db, 40, QStringLiteral("A"), QStringLiteral("Stary wpis"), 1.0, 1.0, QStringLiteral("23"));
    MessageLog log;
    CatalogueWindow window(&practice.store);
    window.show();
    QSignalSpy refreshed(&window, &CatalogueWindow::refreshRequested);

    click(&window, QStringLiteral("Dopisz"));
    QVERIFY(window.editPanel()->isVisible());
    QCOMPARE(window.amountKind()->currentText(), QStringLiteral("Ceną Brutto"));
    QCOMPARE(window.ratePicker()->rate(), QStringLiteral("8"));
    QCOMPARE(window.focusWidget(), window.codeField());
    window.codeField()->setText(QStringLiteral("PL'1"));
    window.descriptionField()->setText(QStringLiteral("Plomba"));
    window.amountBox()->setText(amount);
    window.amountKind()->setCurrentIndex(kind);
    window.ratePicker()->setRate(rate);
    click(window.editPanel(), QStringLiteral("Przelicz ponownie"));
    if (refusal.isEmpty()) {
        QVERIFY2(log.shown.isEmpty(), qPrintable(log.shown.join(u'|')));
        QCOMPARE(window.netField()->text(), moneyText(Money::fromDouble(net)));
        QCOMPARE(window.grossField()->text(), moneyText(Money::fromDouble(gross)));
    } else {
        QCOMPARE(log.takeLast(), refusal);
        QVERIFY(window.netField()->text().isEmpty());
    }

    click(window.editPanel(), QStringLiteral("Zamknij"));
    QCOMPARE(log.shown.first(), QStringLiteral("Czy zapisać zmiany ?"));
    const QString stored = QStringLiteral("select %1 from KATALOG where KOD = 'PL''1'");
    if (!refusal.isEmpty()) {
        QCOMPARE(log.takeLast(), refusal);
        QVERIFY(window.editPanel()->isVisible()); // what was typed stays to be mended
        QCOMPARE(window.codeField()->text(), QStringLiteral("PL'1"));
        QVERIFY(!scalar(db, stored.arg(QStringLiteral("ID"))).isValid());
        QCOMPARE(refreshed.size(), 0);
        return;
    }
    QVERIFY(!window.editPanel()->isVisible());
    QCOMPARE(scalar(db, stored.arg(QStringLiteral("ID"))).toInt(), 41);
    QCOMPARE(scalar(db, stored.arg(QStringLiteral("NETTO"))).toDouble(), net);
    QCOMPARE(scalar(db, stored.arg(QStringLiteral("CENA"))).toDouble(), gross);
    QCOMPARE(scalar(db, stored.arg(QStringLiteral("VAT"))).toString(), rate);
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.first().first().toString(), QStringLiteral("KATALOG"));
    QCOMPARE(codesShown(window), (QStringList{QStringLiteral("A"), QStringLiteral("PL'1")}));
    QCOMPARE(window.fullDescription()->text(), QStringLiteral("Plomba"));
}

void TstCatalogueWindow::editStartsFromTheStoredPrice_data()
{
    QTest::addColumn<QVariant>("net");
    QTest::addColumn<QVariant>("gross");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("kind");
    const QVariant none(QMetaType(QMetaType::Double));
    QTest::newRow("both") << QVariant(100.0) << QVariant(123.0) << "123,00" << "Ceną Brutto";
    QTest::newRow("net only") << QVariant(80.0) << none << "80,00" << "Ceną Netto";
    QTest::newRow("neither") << none << none << "0,00" << "Ceną Brutto";
}

// Popraw: the amount box and kind from the entry; a change kept under the same ID, an edit from
// another workstation in between refused.
void TstCatalogueWindow::editStartsFromTheStoredPrice()
{
    QFETCH(QVariant, net);
    QFETCH(QVariant, gross);
    QFETCH(QString, amount);
    QFETCH(QString, kind);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    addEntry(db, 7, QStringLiteral("K"), QStringLiteral("Korona"), net, gross, QStringLiteral("23"));
    MessageLog log;
    CatalogueWindow window(&practice.store);
    window.show();
    click(&window, QStringLiteral("Popraw"));
    QCOMPARE(window.amountBox()->text(), amount);
    QCOMPARE(window.amountKind()->currentText(), kind);
    QCOMPARE(window.ratePicker()->rate(), QStringLiteral("23"));

    window.amountKind()->setCurrentText(QStringLiteral("Ceną Netto"));
    window.amountBox()->setText(QStringLiteral("200"));
    window.amountBox()->editingFinished();
    QCOMPARE(window.grossField()->text(), QStringLiteral("246,00"));
    click(window.editPanel(), QStringLiteral("Zamknij"));
    QVERIFY(!window.editPanel()->isVisible());
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from KATALOG")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("select CENA from KATALOG where ID = 7")).toDouble(), 246.0);

    click(&window, QStringLiteral("Popraw"));
    exec(db, QStringLiteral("update KATALOG set OPIS = 'Korona pełna', STAMP = current_timestamp + 1 where ID = 7"));
    window.amountBox()->setText(QStringLiteral("300"));
    click(window.editPanel(), QStringLiteral("Zamknij"));
    QVERIFY(log.takeLast().startsWith(QStringLiteral("Dane zostały zmienione na innym stanowisku.")));
    QVERIFY(window.editPanel()->isVisible());
    QCOMPARE(scalar(db, QStringLiteral("select OPIS from KATALOG where ID = 7")).toString(), QStringLiteral("Korona pełna"));
}

void TstCatalogueWindow::searchBoxesBeginWith()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    addEntry(db, 1, QStringLiteral("E1"), QStringLiteral("Ekstrakcja zęba"), 100.0, 100.0, QStringLiteral("zw"));
    addEntry(db, 2, QStringLiteral("O'1"), QStringLiteral("Ząb 'mądrości' - usunięcie"), 300.0, 300.0, QStringLiteral("zw"));
    addEntry(db, 3, QStringLiteral("O%"), QStringLiteral("Znieczulenie"), 30.0, 30.0, QStringLiteral("zw"));
    MessageLog log;
    CatalogueWindow window(&practice.store);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.model()->rowCount(), 3);

    window.descriptionSearch()->setFocus();
    type(window.descriptionSearch(), QStringLiteral("ząb 'm"));
    QCOMPARE(codesShown(window), QStringList{QStringLiteral("O'1")});
    QCOMPARE(window.fullDescription()->text(), QStringLiteral("Ząb 'mądrości' - usunięcie"));
    type(window.descriptionSearch(), QStringLiteral("x"));
    QCOMPARE(window.model()->rowCount(), 0);
    QVERIFY(window.fullDescription()->text().isEmpty());

    // Entering the code box clears the description box.
    window.codeSearch()->setFocus();
    QVERIFY(window.descriptionSearch()->text().isEmpty());
    QCOMPARE(window.model()->rowCount(), 3);
    QTest::keyClicks(window.codeSearch(), QStringLiteral("o"));
    QCOMPARE(codesShown(window), (QStringList{QStringLiteral("O'1"), QStringLiteral("O%")}));
    QTest::keyClicks(window.codeSearch(), QStringLiteral("%"));
    QCOMPARE(codesShown(window), QStringList{QStringLiteral("O%")});
    window.codeSearch()->clear();
    window.codeSearch()->textEdited(QString());
    QCOMPARE(window.model()->rowCount(), 3);
    QVERIFY(log.shown.isEmpty());
}

void TstCatalogueWindow::deletingAsksAndMovesOn()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    for (int id : {1, 2, 3})
        addEntry(db, id, QStringLiteral("K%1").arg(id), QStringLiteral("Wpis %1").arg(id), 1.0, 1.0, QStringLiteral("23"));
    const config::SettingsSnapshot before = config::SettingsSnapshot::current();
    config::SettingsSnapshot asking = before;
    asking.deleteWithoutAsking = false;
    config::SettingsSnapshot::setCurrent(asking);
    MessageLog log;
    CatalogueWindow window(&practice.store);
    window.show();
    QSignalSpy refreshed(&window, &CatalogueWindow::refreshRequested);
    window.grid()->selectRow(1);

    log.answer = Messages::Answer::No;
    click(&window, QStringLiteral("Usuń"));
    QCOMPARE(log.shown, QStringList{QStringLiteral("Czy usunąć ten zapis ?")});
    QCOMPARE(window.model()->rowCount(), 3);
    log.answer = Messages::Answer::Yes;
    click(&window, QStringLiteral("Usuń"));
    QCOMPARE(codesShown(window), (QStringList{QStringLiteral("K1"), QStringLiteral("K3")}));
    QCOMPARE(window.grid()->currentIndex().row(), 1); // the entry after the deleted one
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.first().first().toString(), QStringLiteral("KATALOG"));

    config::SettingsSnapshot notAsking = before;
    notAsking.deleteWithoutAsking = true;
    config::SettingsSnapshot::setCurrent(notAsking);
    log.shown.clear();
    click(&window, QStringLiteral("Usuń")); // the last one: the one before becomes current
    config::SettingsSnapshot::setCurrent(before);
    QVERIFY(log.shown.isEmpty());
    QCOMPARE(codesShown(window), QStringList{QStringLiteral("K1")});
    QCOMPARE(window.grid()->currentIndex().row(), 0);
}

void TstCatalogueWindow::choiceFillsTheCostLine()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Nowak', 'Anna', 'F')"));
    QString error;
    const auto visit = VisitRepository(&practice.store).add(1, 1, &error);
    QVERIFY2(visit, qPrintable(error));
    addEntry(db, 1, QStringLiteral("P1"), QStringLiteral("Przegląd"), 50.0, 50.0, QStringLiteral("zw"));
    addEntry(db, 2, QStringLiteral("W2"), QStringLiteral("Wybielanie"), 100.0, 123.0, QStringLiteral("23"));

    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit->id, 1));
    window.show();
    click(&window, QStringLiteral("Dopisz"));
    window.lineField(QStringLiteral("KOD"))->setText(QStringLiteral("MOJ"));
    bool seen = false;
    QTimer::singleShot(0, &window, [&] {
        auto *catalogue = qobject_cast<CatalogueWindow *>(QApplication::activeModalWidget());
        QVERIFY(catalogue);
        QCOMPARE(catalogue->objectName(), QStringLiteral("TKatalogForm"));
        seen = true;
        catalogue->grid()->selectRow(1);
        click(catalogue, QStringLiteral("Wybierz i Zamknij"));
    });
    click(window.linePanel(), QStringLiteral("Wybierz z katalogu"));
    QVERIFY(seen);
    QCOMPARE(window.lineField(QStringLiteral("KOD"))->text(), QStringLiteral("MOJ"));
    QCOMPARE(window.lineField(QStringLiteral("OPIS"))->text(), QStringLiteral("Wybielanie"));
    QCOMPARE(window.lineField(QStringLiteral("WINIEN"))->text(), QStringLiteral("123,00"));
    click(window.linePanel(), QStringLiteral(" Zapisz"));
    QVERIFY2(!window.linePanel()->isVisible(), qPrintable(log.shown.join(u'|')));
    QCOMPARE(scalar(db, QStringLiteral("select VAT from KOSZTY where WIZYTA = %1").arg(visit->id)).toString(),
             QStringLiteral("23"));
    QCOMPARE(scalar(db, QStringLiteral("select WINIEN from KOSZTY where WIZYTA = %1").arg(visit->id)).toDouble(), 123.0);

    // Closing the catalogue otherwise leaves the line as it was.
    click(&window, QStringLiteral("Dopisz"));
    QTimer::singleShot(0, &window, [] { QApplication::activeModalWidget()->close(); });
    click(window.linePanel(), QStringLiteral("Wybierz z katalogu"));
    QVERIFY(window.lineField(QStringLiteral("OPIS"))->text().isEmpty());
    window.cancelLine();
    log.answer = Messages::Answer::No;
    window.closeVisit();
}

QTEST_MAIN(TstCatalogueWindow)
#include "tst_cataloguewindow.moc"
