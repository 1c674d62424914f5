/*
 * Checks the Polish spelled-out form of money amounts, one table row per case: the raw value in
 * ten-thousandths of a złoty is wrapped by Money::fromRaw, and billing::amountInWords must return
 * exactly the given words, or an empty string for amounts it refuses.
 */
#include "billing/amountinwords.h"

#include <QtTest>

using namespace vortan;

class TstAmountInWords : public QObject
{
    Q_OBJECT
private slots:
    void spelled_data();
    void spelled();
};

void TstAmountInWords::spelled_data()
{
    QTest::addColumn<qint64>("raw"); // złoty × 10 000
    QTest::addColumn<QString>("words");
    // Each row is named by its amount, and the words go through fromUtf8 so the Polish letters
    // reach the comparison intact.
    const auto row = [](const char *name, qint64 raw, const char *words) {
        QTest::newRow(name) << raw << QString::fromUtf8(words);
    };
    row("0", 0, "zero zł zero gr.");
    row("1", 10000, "jeden zł zero gr.");
    row("5,05", 50500, "pięć zł pięć gr.");
    row("11", 110000, "jedenaście zł zero gr.");
    row("19,19", 191900, "dziewiętnaście zł dziewiętnaście gr.");
    row("100", 1000000, "sto zł zero gr.");
    row("123,45", 1234500, "sto dwadzieścia trzy zł czterdzieści pięć gr.");
    row("1 000", 10000000, "jeden tysiąc zł zero gr.");
    row("1 001", 10010000, "jeden tysiąc jeden zł zero gr.");
    row("1 500,10", 15001000, "jeden tysiąc pięćset zł dziesięć gr.");
    row("2 312,19", 23121900, "dwa tysiące trzysta dwanaście zł dziewiętnaście gr.");
    row("12 000", 120000000, "dwanaście tysięcy zł zero gr.");
    row("21 000", 210000000, "dwadzieścia jeden tysięcy zł zero gr.");
    row("22 000", 220000000, "dwadzieścia dwa tysiące zł zero gr.");
    row("10 500", 105000000, "dziesięć tysięcy pięćset zł zero gr.");
    row("122 004", 1220040000, "sto dwadzieścia dwa tysiące cztery zł zero gr.");
    row("1 000 000", 10000000000, "jeden milion zł zero gr.");
    row("1 000 005", 10000050000, "jeden milion pięć zł zero gr.");
    row("2 500 000", 25000000000, "dwa miliony pięćset tysięcy zł zero gr.");
    row("14 000 000", 140000000000, "czternaście milionów zł zero gr.");
    row("999 999 999,99", 9999999999900,
        "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć tysięcy "
        "dziewięćset dziewięćdziesiąt dziewięć zł dziewięćdziesiąt dziewięć gr.");
    // An amount of a billion złoty or more gives an empty string rather than words.
    row("1 000 000 000: not spelled", 10000000000000, "");
    // 4450 raw is 44,5 grosze; the tie goes to the even grosz, 44, while 4550 (45,5 grosze) goes
    // up to 46.
    row("0,445: halves to the even grosz", 4450, "zero zł czterdzieści cztery gr.");
    row("0,455", 4550, "zero zł czterdzieści sześć gr.");
    row("0,99", 9900, "zero zł dziewięćdziesiąt dziewięć gr.");
    // 9950 raw is 99,5 grosze, which rounds to 100 and becomes one whole złoty and zero grosze.
    row("0,995: the grosz carried into złoty", 9950, "jeden zł zero gr.");
    row("999 999 999,995: a billion, not spelled", 9999999999950, "");
    row("-12,50", -125000, "minus dwanaście zł pięćdziesiąt gr.");
    // -10 raw rounds to zero grosze, and a zero result carries no minus.
    row("-0,001 is nothing", -10, "zero zł zero gr.");
}

void TstAmountInWords::spelled()
{
    QFETCH(qint64, raw);
    QFETCH(QString, words);
    QCOMPARE(billing::amountInWords(Money::fromRaw(raw)), words);
}

QTEST_APPLESS_MAIN(TstAmountInWords)
#include "tst_amountinwords.moc"
