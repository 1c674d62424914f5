#include "core/money.h"

#include <QTest>

#include <limits>

using namespace vortan;

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void parse_data();
    void parse();
    void fromDouble_data();
    void fromDouble();
    void multipliedBy_data();
    void multipliedBy();
    void roundedToGrosze_data();
    void roundedToGrosze();
    void arithmeticStaysExact();
};

void TestMoney::text_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("plain");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("1234.5") << qint64(12345000) << "1 234,50";
    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("below a grosz") << qint64(49) << "0,00";
    QTest::newRow("negative below a grosz") << qint64(-40) << "0,00";
    QTest::newRow("three digits") << qint64(1230000) << "123,00";
    QTest::newRow("million") << qint64(10000000000) << "1 000 000,00";
    QTest::newRow("-1") << qint64(-10000) << "-1,00";
    QTest::newRow("-123 sign forms a group") << qint64(-1230000) << "- 123,00";
    QTest::newRow("-1234.5") << qint64(-12345000) << "-1 234,50";
    QTest::newRow("-12345") << qint64(-123450000) << "-12 345,00";
    QTest::newRow("-123456") << qint64(-1234560000) << "- 123 456,00";
    QTest::newRow("tie to even down") << qint64(50) << "0,00";
    QTest::newRow("tie to even up") << qint64(150) << "0,02";
    QTest::newRow("tie 0.025") << qint64(250) << "0,02";
    QTest::newRow("negative tie") << qint64(-150) << "-0,02";
    QTest::newRow("above tie") << qint64(51) << "0,01";
    QTest::newRow("carry into thousands") << qint64(9999950) << "1 000,00";
    QTest::newRow("999.985 stays") << qint64(9999850) << "999,98";
    QTest::newRow("largest") << max << "922 337 203 685 477,58";
    QTest::newRow("smallest") << min << "- 922 337 203 685 477,58";
}

void TestMoney::text()
{
    QFETCH(qint64, raw);
    QFETCH(QString, plain);

    const Money amount = Money::fromRaw(raw);
    QCOMPARE(moneyText(amount), plain);
    QCOMPARE(moneyText(amount, true), plain + QStringLiteral(" zł"));
    // What is displayed can be typed back in.
    const std::optional<Money> back = Money::parse(moneyText(amount, true));
    QVERIFY(back);
    QCOMPARE(back->raw(), amount.roundedToGrosze().raw());
}

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("comma") << "1234,5" << true << qint64(12345000);
    QTest::newRow("dot") << "1234.5" << true << qint64(12345000);
    QTest::newRow("groups") << "1 234 567,25" << true << qint64(12345672500);
    QTest::newRow("no-break space") << "1\u00a0234,50" << true << qint64(12345000);
    QTest::newRow("currency") << " 1 234,50 zł " << true << qint64(12345000);
    QTest::newRow("currency attached") << "12zł" << true << qint64(120000);
    QTest::newRow("negative") << "-12,5" << true << qint64(-125000);
    QTest::newRow("negative as displayed") << "- 123 456,00" << true << qint64(-1234560000);
    QTest::newRow("no integer digits") << ",5" << true << qint64(5000);
    QTest::newRow("no decimals after comma") << "7," << true << qint64(70000);
    QTest::newRow("four decimals") << "0,0001" << true << qint64(1);
    QTest::newRow("minus zero") << "-0,00" << true << qint64(0);
    QTest::newRow("fifth decimal tie down") << "0,00005" << true << qint64(0);
    QTest::newRow("fifth decimal tie up") << "0,00015" << true << qint64(2);
    QTest::newRow("just above tie") << "0,000050001" << true << qint64(1);
    QTest::newRow("negative tie") << "-0,00015" << true << qint64(-2);
    QTest::newRow("largest") << "922 337 203 685 477,5807" << true
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-922337203685477,5808" << true
                              << std::numeric_limits<qint64>::min();

    for (const char *garbage : {"", "  ", "-", "zł", "- zł", "abc", "12a", "1,2,3", "1.234,50",
                                "1 23", "1234 567", "12 ,5", "1,2 3", "--5", "1e3", "0x10",
                                "922337203685477,5808", "99999999999999999999999999999"}) {
        QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(QString::fromUtf8(garbage))))
                << QString::fromUtf8(garbage) << false << qint64(0);
    }
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, raw);

    const std::optional<Money> amount = Money::parse(text);
    QCOMPARE(amount.has_value(), valid);
    if (valid)
        QCOMPARE(amount->raw(), raw);
}

void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("zloty");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << qint64(3000);
    QTest::newRow("-(0.1+0.2)") << -0.1 - 0.2 << qint64(-3000);
    QTest::newRow("19.99*3") << 19.99 * 3 << qint64(599700);
    QTest::newRow("1234.5") << 1234.5 << qint64(12345000);
    QTest::newRow("tie to even down") << 2.00005 << qint64(20000);
    QTest::newRow("tie to even up") << 2.00015 << qint64(20002);
    QTest::newRow("negative tie") << -2.00015 << qint64(-20002);
    QTest::newRow("small tie") << 0.00125 << qint64(12);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << -1e300 << std::numeric_limits<qint64>::min();
}

void TestMoney::fromDouble()
{
    QFETCH(double, zloty);
    QFETCH(qint64, raw);

    QCOMPARE(Money::fromDouble(zloty).raw(), raw);
}

void TestMoney::multipliedBy_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<qint64>("expected");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("VAT 23%") << qint64(1000000) << qint64(23) << qint64(100) << qint64(230000);
    QTest::newRow("net from gross") << qint64(1230000) << qint64(100) << qint64(123)
                                    << qint64(1000000);
    QTest::newRow("third") << qint64(20000) << qint64(1) << qint64(3) << qint64(6667);
    QTest::newRow("tie to even down") << qint64(50) << qint64(1) << qint64(100) << qint64(0);
    QTest::newRow("tie to even up") << qint64(150) << qint64(1) << qint64(100) << qint64(2);
    QTest::newRow("negative tie") << qint64(-150) << qint64(1) << qint64(100) << qint64(-2);
    QTest::newRow("negative denominator") << qint64(10000) << qint64(1) << qint64(-3)
                                          << qint64(-3333);
    QTest::newRow("product beyond 64 bits") << max << qint64(3) << qint64(4)
                                            << qint64(6917529027641081855);
    QTest::newRow("result saturates") << max << qint64(2) << qint64(1) << max;
}

void TestMoney::multipliedBy()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(qint64, expected);

    QCOMPARE(Money::fromRaw(raw).multipliedBy(numerator, denominator).raw(), expected);
}

void TestMoney::roundedToGrosze_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("down") << qint64(12345) << qint64(12300);
    QTest::newRow("up") << qint64(12351) << qint64(12400);
    QTest::newRow("tie to even up") << qint64(12350) << qint64(12400);
    QTest::newRow("tie to even down") << qint64(12250) << qint64(12200);
    QTest::newRow("negative tie") << qint64(-12350) << qint64(-12400);
    QTest::newRow("negative to zero") << qint64(-49) << qint64(0);
}

void TestMoney::roundedToGrosze()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, expected);

    QCOMPARE(Money::fromRaw(raw).roundedToGrosze().raw(), expected);
}

void TestMoney::arithmeticStaysExact()
{
    // Ten times 0.10 is exactly 1.00, where doubles would drift.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromDouble(0.1);
    QCOMPARE(sum.raw(), Money::UnitsPerZloty);
    QCOMPARE(sum.toDouble(), 1.0);
    QCOMPARE(Money::fromRaw(3000).toDouble(), 0.3);

    const Money owed = Money::fromRaw(1500000);
    const Money paid = Money::fromRaw(1500000);
    QVERIFY((owed - paid).isZero());
    QVERIFY(owed - paid - paid < Money());
    QCOMPARE((-(owed - paid - paid)).raw(), 1500000);
    Money balance = owed;
    balance -= paid + paid;
    QCOMPARE(balance, -paid);
    QVERIFY(Money::fromRaw(-1) < Money() && Money() < Money::fromRaw(1));
    QVERIFY(Money::fromRaw(2) >= Money::fromRaw(2));
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
