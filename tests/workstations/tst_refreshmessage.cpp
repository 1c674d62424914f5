#include "app/workstations/refreshmessage.h"

#include <QtTest>

using vortan::app::RefreshMessage;
using vortan::app::RefreshMessageParser;
using State = RefreshMessageParser::State;

Q_DECLARE_METATYPE(State)

class TstRefreshMessage : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void encodeIsReadBack();
    void replyIsOkAndFourteenBlanks();
    void plainPrefixes_data();
    void plainPrefixes();
};

void TstRefreshMessage::parse_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");

    using L = QList<QByteArray>;
    QTest::newRow("whole") << L{"0004RECE0008PACJENCI"} << State::Complete << "RECE" << "PACJENCI";
    QTest::newRow("byte by byte") << [] {
        L bytes;
        for (char c : QByteArray("0001A0003pac"))
            bytes << QByteArray(1, c);
        return bytes;
    }() << State::Complete << "A" << "pac";
    QTest::newRow("split inside the lengths") << L{"00", "02ab00", "07TERMINY"} << State::Complete << "ab" << "TERMINY";
    QTest::newRow("split at every field") << L{"0002", "ab", "0007", "TERMINY"} << State::Complete << "ab" << "TERMINY";
    QTest::newRow("empty sender and message") << L{"00000000"} << State::Complete << "" << "";
    QTest::newRow("trailing bytes ignored") << L{"00000003WIZgarbage"} << State::Complete << "" << "WIZ";
    QTest::newRow("message not all there") << L{"00000008PAC"} << State::NeedMore << "" << "";
    QTest::newRow("nothing yet") << L{} << State::NeedMore << "" << "";
    QTest::newRow("letters in a length") << L{"00x1A0001B"} << State::Invalid << "" << "";
    QTest::newRow("sign in a length") << L{"-001A"} << State::Invalid << "" << "";
    QTest::newRow("lengths padded with blanks") << L{"   1A   3pac"} << State::Complete << "A" << "pac";
    QTest::newRow("blank padding split") << L{"  ", " 0", "   ", "7TERMINY"} << State::Complete << "" << "TERMINY";
    QTest::newRow("blank inside a length") << L{"0 01A"} << State::Invalid << "" << "";
    QTest::newRow("blank after a length") << L{"1   A"} << State::Invalid << "" << "";
    QTest::newRow("length all blanks") << L{"    "} << State::Invalid << "" << "";
    QTest::newRow("largest length waits") << L{"9999"} << State::NeedMore << "" << "";
    QTest::newRow("Polish letters as 1250") << L{QByteArray("0004") + QByteArray("\xAF\xD3\xA3\xC6") + "0000"}
                                           << State::Complete << "ŻÓŁĆ" << "";
}

void TstRefreshMessage::parse()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(State, state);
    RefreshMessageParser parser;
    for (const QByteArray &piece : pieces)
        parser.feed(piece);
    QCOMPARE(parser.state(), state);
    if (state == State::Complete) {
        QTEST(parser.sender(), "sender");
        QTEST(parser.message(), "message");
    }
}

void TstRefreshMessage::encodeIsReadBack()
{
    const QByteArray bytes = RefreshMessage::encode(QStringLiteral("Recepcja"), QStringLiteral("TERMINY"));
    QCOMPARE(bytes, QByteArray("0008Recepcja0007TERMINY"));
    RefreshMessageParser parser;
    QCOMPARE(parser.feed(bytes), State::Complete);
    QCOMPARE(parser.message(), QStringLiteral("TERMINY"));

    // A sender name longer than a field can say is cut, never sent with a wrong length.
    const QByteArray long_ = RefreshMessage::encode(QString(12000, QLatin1Char('x')), QString());
    QCOMPARE(long_.left(4), QByteArray("9999"));
    QCOMPARE(long_.size(), 4 + 9999 + 4);
}

void TstRefreshMessage::replyIsOkAndFourteenBlanks()
{
    QCOMPARE(RefreshMessage::Reply, QByteArray("OK") + QByteArray(14, ' '));
}

void TstRefreshMessage::plainPrefixes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::newRow("table name") << "PACJENCI" << true;
    QTest::newRow("lower case part") << "pac" << true;
    QTest::newRow("empty: every dataset") << "" << true;
    QTest::newRow("underscore and digits") << "TERM_PRN2" << true;
    QTest::newRow("30 characters") << QString(30, QLatin1Char('A')) << true;
    QTest::newRow("31 characters") << QString(31, QLatin1Char('A')) << false;
    QTest::newRow("SQL") << "x' or 1=1" << false;
    QTest::newRow("blank") << "PAC JENCI" << false;
    QTest::newRow("Polish letter") << "ŁUK" << false;
    QTest::newRow("NUL") << QString(QChar(0)) << false;
}

void TstRefreshMessage::plainPrefixes()
{
    QFETCH(QString, text);
    QTEST(RefreshMessage::isPlainPrefix(text), "plain");
}

QTEST_GUILESS_MAIN(TstRefreshMessage)
#include "tst_refreshmessage.moc"
