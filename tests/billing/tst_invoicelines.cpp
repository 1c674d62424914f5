/*
 * Tests the pure calculations behind invoice lines. Lines::compute turns one entered amount of a
 * given kind, a quantity and a VAT rate into net and gross unit prices, values and VAT, or refuses
 * bad input with an error. totalsOf sums lines overall and per rate, while kindOf and statusOf map
 * between stored status text and AmountKind. StandardNames supplies classification codes for
 * standard line names, read from a folder.
 */
#include "billing/invoicelines.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::billing;

namespace {

// Parses Polish-style text; the optional is dereferenced as is, so only text that parses goes in.
Money zl(const QString &text)
{
    return *Money::parse(text);
}

} // namespace

class TstInvoiceLines : public QObject
{
    Q_OBJECT
private slots:
    void computed_data();
    void computed();
    void refusedQuantity_data();
    void refusedQuantity();
    void totalsPerRate();
    void kindOfStoredLine();
    void standardNames();
};

void TstInvoiceLines::computed_data()
{
    // Kinds by number, as the row names show: 0 gross price, 1 net price, 2 gross value, 3 net
    // value, and -1 none.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("rate");
    // net price, gross price, net value, gross value, VAT
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("gross price 100 at 23%, two") << 0 << "100" << "2" << "23"
                                                  << QStringList{"81,3008", "100", "162,6016", "200", "37,3984"};
    QTest::newRow("gross price at 8%") << 0 << "200" << "1" << "8"
                                       << QStringList{"185,1852", "200", "185,1852", "200", "14,8148"};
    // 10,50 / 1,05 = 10 net each; 1,5 pieces give 15 net and 15,75 gross.
    QTest::newRow("gross price at 5%, 1,5") << 0 << "10,50" << "1,5" << "5"
                                            << QStringList{"10", "10,5", "15", "15,75", "0,75"};
    QTest::newRow("net price at 23%, three") << 1 << "81,30" << "3" << "23"
                                             << QStringList{"81,3", "99,999", "243,9", "299,997", "56,097"};
    QTest::newRow("net price at 0%") << 1 << "50" << "2" << "0" << QStringList{"50", "50", "100", "100", "0"};
    // The net price comes from the gross price, 33,3333 / 1,23 = 27,1002, and the net value is
    // that times 3, 81,3006, not 100 / 1,23; the entered 100 gross stays, so VAT is 18,6994.
    QTest::newRow("gross value at 23%, three") << 2 << "100" << "3" << "23"
                                               << QStringList{"27,1002", "33,3333", "81,3006", "100", "18,6994"};
    QTest::newRow("net value at 8%, two") << 3 << "100" << "2" << "8"
                                          << QStringList{"50", "54", "100", "108", "8"};
    QTest::newRow("a rate written as a word is 0%") << 3 << "100" << "1" << "zw"
                                                    << QStringList{"100", "100", "100", "100", "0"};
    // With no kind, compute still succeeds, but every value is zero.
    QTest::newRow("no kind: zeros") << -1 << "100" << "1" << "23" << QStringList{"0", "0", "0", "0", "0"};
}

void TstInvoiceLines::computed()
{
    QFETCH(int, kind);
    QFETCH(QString, amount);
    QFETCH(QString, quantity);
    QFETCH(QString, rate);
    QFETCH(QStringList, expected);
    QString error;
    const auto values = Lines::compute(AmountKind(kind), zl(amount), quantity, rate, &error);
    QVERIFY2(values, qPrintable(error));
    QCOMPARE(values->netPrice, zl(expected[0]));
    QCOMPARE(values->grossPrice, zl(expected[1]));
    QCOMPARE(values->netValue, zl(expected[2]));
    QCOMPARE(values->grossValue, zl(expected[3]));
    QCOMPARE(values->vat, zl(expected[4]));
    // In every row VAT equals gross value minus net value.
    QCOMPARE(values->vat, values->grossValue - values->netValue);
}

void TstInvoiceLines::refusedQuantity_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("rate");
    QTest::newRow("zero") << "0" << "23";
    QTest::newRow("negative") << "-1" << "23";
    QTest::newRow("empty") << "" << "23";
    QTest::newRow("not a number") << "dwa" << "23";
    QTest::newRow("negative rate") << "1" << "-5";
}

void TstInvoiceLines::refusedQuantity()
{
    QFETCH(QString, quantity);
    QFETCH(QString, rate);
    QString error;
    // Each bad quantity or rate must be refused for all four kinds, each time with a message.
    for (int kind = 0; kind < 4; ++kind) {
        QVERIFY(!Lines::compute(AmountKind(kind), zl(QStringLiteral("100")), quantity, rate, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TstInvoiceLines::totalsPerRate()
{
    QList<InvoiceLine> lines;
    const auto add = [&lines](const char *rate, const char *net, const char *gross) {
        InvoiceLine line;
        line.rate = QString::fromLatin1(rate);
        line.netValue = zl(QString::fromLatin1(net));
        line.grossValue = zl(QString::fromLatin1(gross));
        line.vat = line.grossValue - line.netValue;
        lines << line;
    };
    add("23", "81,3008", "100");
    add("8", "185,1852", "200");
    add("23", "0,0001", "0,0001");
    add("zw", "10", "10");
    const Lines::Totals totals = Lines::totalsOf(lines);
    // Sums over all four lines: net 276,4861, gross 310,0001, VAT 33,514; the 0,0001 line joins
    // the first 23% group.
    QCOMPARE(totals.net, zl(QStringLiteral("276,4861")));
    QCOMPARE(totals.gross, zl(QStringLiteral("310,0001")));
    QCOMPARE(totals.vat, zl(QStringLiteral("33,514")));
    QCOMPARE(totals.byRate.size(), 3);
    // Groups come in the order their rate first appears, 23, 8, then 'zw', whose VAT is zero.
    QCOMPARE(totals.byRate[0].rate, QStringLiteral("23"));
    QCOMPARE(totals.byRate[0].net, zl(QStringLiteral("81,3009")));
    QCOMPARE(totals.byRate[0].vat, zl(QStringLiteral("18,6992")));
    QCOMPARE(totals.byRate[2].rate, QStringLiteral("zw"));
    QCOMPARE(totals.byRate[2].vat, Money());
}

void TstInvoiceLines::kindOfStoredLine()
{
    // An empty status falls back on the second argument, 1 giving NetValue and 3 NetPrice; '2'
    // maps to GrossValue and 'A' to None, and statusOf writes None and GrossPrice back as 'A' and
    // '0'.
    QCOMPARE(Lines::kindOf(QString(), 1), AmountKind::NetValue);
    QCOMPARE(Lines::kindOf(QString(), 3), AmountKind::NetPrice);
    QCOMPARE(Lines::kindOf(QStringLiteral("2"), 3), AmountKind::GrossValue);
    QCOMPARE(Lines::kindOf(QStringLiteral("A"), 1), AmountKind::None);
    QCOMPARE(Lines::statusOf(AmountKind::None), QStringLiteral("A"));
    QCOMPARE(Lines::statusOf(AmountKind::GrossPrice), QStringLiteral("0"));
}

void TstInvoiceLines::standardNames()
{
    QTemporaryDir folder;
    // An empty folder gives the built-in codes, matched without regard to case; an unknown name
    // gets an empty code.
    StandardNames defaults = StandardNames::fromFolder(folder.path());
    QCOMPARE(defaults.codeFor(QStringLiteral("USŁUGI stomatologiczne")), QStringLiteral("ex 85"));
    QCOMPARE(defaults.codeFor(QStringLiteral("Proteza dentystyczna")), QStringLiteral("86.23.19.0"));
    QCOMPARE(defaults.codeFor(QStringLiteral("Wypełnienie")), QString());
    QFile file(folder.filePath(QStringLiteral("pkwiu.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // pkwiu.txt with CRLF line ends: the first code goes to dental services, the second to
    // dentures.
    file.write("86.23.11\r\n32.50.23\r\n");
    file.close();
    const StandardNames read = StandardNames::fromFolder(folder.path());
    QCOMPARE(read.codeFor(StandardNames::DentalServices), QStringLiteral("86.23.11"));
    QCOMPARE(read.codeFor(StandardNames::Denture), QStringLiteral("32.50.23"));
}

QTEST_GUILESS_MAIN(TstInvoiceLines)
#include "tst_invoicelines.moc"
