#include "testfolder.h"

#include "billing/fiscal/fiscalsettings.h"
#include "billing/fiscal/receipt.h"
#include "core/inifile.h"

#include <QFile>
#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;

namespace {

InvoiceLine line(const QString &name, const QString &quantity, double grossPrice, const QString &rate)
{
    InvoiceLine l;
    l.name = name;
    l.quantity = quantity;
    l.grossPrice = Money::fromDouble(grossPrice);
    l.rate = rate;
    return l;
}

} // namespace

// What a receipt sends, before any printer is involved: the amounts as sent, the rate letters and
// the settings file.
class TstFiscalRules : public QObject
{
    Q_OBJECT
private slots:
    void amountsAreRoundedAsSent_data();
    void amountsAreRoundedAsSent();
    void totalIsTheSumOfTheValuesSent();
    void linesThePrinterCannotTakeAreRefusedFirst();
    void ratesGoUnderTheirLetters_data();
    void ratesGoUnderTheirLetters();
    void removingARateKeepsTheOtherLetters();
    void settingsFile();
};

void TstFiscalRules::amountsAreRoundedAsSent_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("priceSent");
    QTest::addColumn<QString>("quantitySent");
    QTest::addColumn<QString>("valueSent");
    QTest::newRow("two at 12,50") << 12.5 << "2" << "12.500" << "2.00" << "25.00";
    QTest::newRow("price of four decimals") << 33.3333 << "3" << "33.333" << "3.00" << "100.00";
    QTest::newRow("price rounded before multiplying") << 0.1234 << "100" << "0.123" << "100.00" << "12.30";
    QTest::newRow("quantity rounded before multiplying") << 10.0 << "1,005" << "10.000" << "1.01" << "10.10";
    QTest::newRow("half a grosz goes up") << 19.99 << "1,5" << "19.990" << "1.50" << "29.99";
    QTest::newRow("half a tenth of a grosz goes up") << 0.0005 << "1" << "0.001" << "1.00" << "0.00";
    QTest::newRow("thousands without separator") << 1234.5 << "1" << "1234.500" << "1.00" << "1234.50";
}

void TstFiscalRules::amountsAreRoundedAsSent()
{
    QFETCH(double, price);
    QFETCH(QString, quantity);
    Invoice invoice;
    QString error;
    const std::optional<Receipt> receipt =
        Receipt::of(invoice, {line(QStringLiteral("Usługa"), quantity, price, QStringLiteral("22"))},
                    RateLetters::defaults(), &error);
    QVERIFY2(receipt, qPrintable(error));
    const ReceiptLine &sent = receipt->lines.at(0);
    QTEST(sent.priceText(), "priceSent");
    QTEST(sent.quantityText(), "quantitySent");
    QTEST(sent.valueText(), "valueSent");
    QCOMPARE(receipt->total, sent.value);
}

void TstFiscalRules::totalIsTheSumOfTheValuesSent()
{
    // Unrounded, 100 × 0,1234 twice would be 24,68; the printer is sent 0.123 and sums 24.60.
    Invoice invoice;
    QString error;
    const std::optional<Receipt> receipt =
        Receipt::of(invoice, {line(QStringLiteral("A"), QStringLiteral("100"), 0.1234, QStringLiteral("22")),
                              line(QStringLiteral("B"), QStringLiteral("100"), 0.1234, QStringLiteral("7"))},
                    RateLetters::defaults(), &error);
    QVERIFY(receipt);
    QCOMPARE(ReceiptAmounts::wireText(receipt->total, 2), QStringLiteral("24.60"));
    QCOMPARE(receipt->lines.at(1).number, 2);
    QCOMPARE(ReceiptAmounts::shownPrice(Money::fromDouble(12.5)), QStringLiteral("12,50"));
    QCOMPARE(ReceiptAmounts::shownPrice(Money::fromDouble(33.3333)), QStringLiteral("33,333"));
}

void TstFiscalRules::linesThePrinterCannotTakeAreRefusedFirst()
{
    Invoice invoice;
    QString error;
    const QString longName = QStringLiteral("Usługi stomatologiczne - leczenie kanałowe zęba 36, trzy kanały");
    std::optional<Receipt> receipt =
        Receipt::of(invoice, {line(longName + QStringLiteral("\r\n"), QStringLiteral("1"), 10, QStringLiteral("22"))},
                    RateLetters::defaults(), &error);
    QVERIFY(receipt);
    QCOMPARE(receipt->lines.at(0).name, longName.left(40));

    receipt = Receipt::of(invoice, {line(QStringLiteral("A"), QStringLiteral("1"), 1, {}),
                                    line(QStringLiteral("  "), QStringLiteral("1"), 1, {})},
                          RateLetters::defaults(), &error);
    QVERIFY(!receipt);
    QCOMPARE(error, QStringLiteral("Pozycja nr 2 nie ma nazwy."));
    receipt = Receipt::of(invoice, {line(QStringLiteral("A"), QStringLiteral("dwa"), 1, {})}, RateLetters::defaults(),
                          &error);
    QVERIFY(!receipt);
    QCOMPARE(error, QStringLiteral("Pozycja nr 1: Ilość musi być liczbą większą od zera."));
    QVERIFY(!Receipt::of(invoice, {}, RateLetters::defaults(), &error));
}

void TstFiscalRules::ratesGoUnderTheirLetters_data()
{
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("letter");
    const QStringList defaults = RateLetters::defaults().rates();
    QTest::newRow("22 under A") << defaults << "22" << "A";
    QTest::newRow("7 under B, blanks aside") << defaults << " 7 " << "B";
    QTest::newRow("0 under C") << defaults << "0" << "C";
    QTest::newRow("unknown rate exempt") << defaults << "23" << "Z";
    QTest::newRow("no rate exempt, not an empty letter") << QStringList{"23", "", "8"} << "" << "Z";
    QTest::newRow("after an empty letter") << QStringList{"23", "", "8"} << "8" << "C";
    QTest::newRow("letter case ignored") << QStringList{"23", "8", "5", "0", " zw "} << "ZW" << "E";
    QTest::newRow("first equal entry") << QStringList{"8", "8"} << "8" << "A";
}

void TstFiscalRules::ratesGoUnderTheirLetters()
{
    QFETCH(QStringList, rates);
    QFETCH(QString, rate);
    QTEST(RateLetters(rates).letterFor(rate), "letter");
}

void TstFiscalRules::removingARateKeepsTheOtherLetters()
{
    RateLetters rates({QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5")});
    rates.clear(0);
    QCOMPARE(rates.letterFor(QStringLiteral("8")), QStringLiteral("B"));
    QCOMPARE(rates.letterFor(QStringLiteral("5")), QStringLiteral("C"));
    QVERIFY(rates.add(QStringLiteral(" 0 ")));
    QCOMPARE(rates.letterFor(QStringLiteral("0")), QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(rates.add(QString::number(i + 10)));
    QVERIFY(!rates.add(QStringLiteral("99"))); // every letter taken
    QCOMPARE(rates.rates().size(), RateLetters::Count);
}

void TstFiscalRules::settingsFile()
{
    TestFolder folder;
    FiscalSettings settings = FiscalSettings::read(folder.path());
    QVERIFY(!settings.fileExists);
    QCOMPARE(settings.speedIndex, -1);
    QCOMPARE(settings.rates.rates(), RateLetters::defaults().rates());
    QCOMPARE(FiscalSettings::baudOf(-1), 9600);

    // A file written for the port alone keeps the default rates.
    QString error;
    QVERIFY(FiscalSettings::writePort(folder.path(), QStringLiteral("COM2"), 3, &error));
    settings = FiscalSettings::read(folder.path());
    QVERIFY(settings.fileExists);
    QCOMPARE(settings.port, QStringLiteral("COM2"));
    QCOMPARE(FiscalSettings::baudOf(settings.speedIndex), 19200);
    QCOMPARE(settings.rates.rates(), RateLetters::defaults().rates());

    RateLetters rates({QStringLiteral("23"), QString(), QStringLiteral("8")});
    QVERIFY(FiscalSettings::writeRates(folder.path(), rates, &error));
    settings = FiscalSettings::read(folder.path());
    QCOMPARE(settings.rates.rates(), rates.rates());
    const IniFile ini = IniFile::inFolder(folder.path(), QStringLiteral("posnet.ini"));
    QCOMPARE(ini.value(QStringLiteral("VAT"), QStringLiteral("TaxB"), QStringLiteral("-")), QString());
    QCOMPARE(ini.value(QStringLiteral("VAT"), QStringLiteral("TaxG"), QStringLiteral("-")), QString());
    QCOMPARE(ini.value(QStringLiteral("Thermal"), QStringLiteral("Speed")), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TstFiscalRules)
#include "tst_fiscalrules.moc"
