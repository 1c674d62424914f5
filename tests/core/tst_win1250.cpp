/*
 * Checks the Windows-1250 conversion in vortan::Win1250. The first test encodes and decodes Polish
 * letters, nearby Latin letters, typographic punctuation and plain ASCII in both directions. The
 * second decodes every byte value and encodes the result back to the same bytes. The last shows
 * that text outside the code page still encodes, with '?' for each character that does not fit,
 * while ok, canEncode and firstUnencodable all report the failure.
 */
#include "core/win1250.h"

#include <QSet>
#include <QTest>

using namespace vortan;

class TestWin1250 : public QObject
{
    Q_OBJECT

private slots:
    void polishLettersBothWays_data();
    void polishLettersBothWays();
    void everyByteRoundTrips();
    void unencodableText_data();
    void unencodableText();
};

void TestWin1250::polishLettersBothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("capitals") << QStringLiteral("ŻÓŁĆ") << QByteArray::fromHex("afd3a3c6");
    QTest::newRow("small") << QStringLiteral("ąęśźżńółć")
                           << QByteArray::fromHex("b9ea9c9fbff1f3b3e6");
    QTest::newRow("other capitals") << QStringLiteral("ĄĘŚŹŃ") << QByteArray::fromHex("a5ca8c8fd1");
    // The two hex literals join into one string at compile time, so this row is a single
    // seven-byte sequence.
    QTest::newRow("punctuation") << QStringLiteral("€„”–—…\u00a0")
                                 << QByteArray::fromHex("8084949697" "85a0");
    QTest::newRow("neighbours") << QStringLiteral("ŠšŤťŽžĽľŕřˇ˙")
                                << QByteArray::fromHex("8a9a8d9d8e9ebcbee0f8a1ff");
    // Backslashes, colons and '=' must pass through byte for byte, because paths like this are
    // stored unchanged.
    QTest::newRow("ascii path") << QStringLiteral("C:\\TW\\a=1") << QByteArray("C:\\TW\\a=1");
}

void TestWin1250::polishLettersBothWays()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    // Starting at false means only encode itself can make the later QVERIFY pass.
    bool ok = false;
    QCOMPARE(Win1250::encode(text, &ok), bytes);
    QVERIFY(ok);
    QVERIFY(Win1250::canEncode(text));
    QCOMPARE(Win1250::decode(bytes), text);
}

// Any stored bytes (also the five the code page leaves undefined) must survive a read and a write.
void TestWin1250::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));

    const QString text = Win1250::decode(all);
    QCOMPARE(text.size(), 256);
    // The characters must all differ, or encode could not tell which of two bytes to give back and
    // the round trip below would fail.
    QCOMPARE(QSet<QChar>(text.cbegin(), text.cend()).size(), 256); // no two bytes share a character
    // An undefined byte decodes to the code point with the same value, here 0x81.
    QCOMPARE(text.at(0x81), QChar(0x81));

    bool ok = false;
    QCOMPARE(Win1250::encode(text, &ok), all);
    QVERIFY(ok);
}

void TestWin1250::unencodableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("first");

    // The emoji is a surrogate pair, two QChars, yet it becomes a single '?' and firstUnencodable
    // reports both halves together.
    QTest::newRow("emoji is one character")
            << QStringLiteral("a😀b😀") << QByteArray("a?b?") << QStringLiteral("😀");
    QTest::newRow("cyrillic") << QStringLiteral("Łук") << QByteArray("\xa3??") << QStringLiteral("у");
    QTest::newRow("latin outside the page")
            << QStringLiteral("Peña") << QByteArray("Pe?a") << QStringLiteral("ñ");
    // A high surrogate with no partner is one unencodable character and is reported on its own.
    QTest::newRow("lone surrogate")
            << QString(QChar(0xd83d)) << QByteArray("?") << QString(QChar(0xd83d));
}

void TestWin1250::unencodableText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);

    // Starting at true proves encode clears the flag rather than leaving it alone.
    bool ok = true;
    QCOMPARE(Win1250::encode(text, &ok), bytes);
    QVERIFY(!ok);
    QVERIFY(!Win1250::canEncode(text));
    QCOMPARE(Win1250::firstUnencodable(text), first);
}

QTEST_GUILESS_MAIN(TestWin1250)
#include "tst_win1250.moc"
