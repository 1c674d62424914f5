/*
 * Encodes and parses the length-prefixed refresh message; the parser buffers incoming bytes and
 * takes the sender field, then the message field, through takeField, keeping partial lengths
 * between feeds.
 */
#include "refreshmessage.h"

#include "core/win1250.h"

#include <QRegularExpression>

namespace vortan::app {

const QByteArray RefreshMessage::Reply = QByteArrayLiteral("OK              ");

namespace {

QByteArray lengthField(int length)
{
    // 7 gives "0007"; lengths never exceed MaxField, so four digits always suffice.
    return QByteArray::number(length).rightJustified(4, '0');
}

} // namespace

QByteArray RefreshMessage::encode(const QString &sender, const QString &message)
{
    // Cut to 9999 bytes so each length fits its four-digit field.
    const QByteArray senderBytes = Win1250::encode(sender).left(MaxField);
    const QByteArray messageBytes = Win1250::encode(message).left(MaxField);
    return lengthField(int(senderBytes.size())) + senderBytes + lengthField(int(messageBytes.size())) + messageBytes;
}

bool RefreshMessage::isPlainPrefix(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{0,30}$"));
    return plain.match(text).hasMatch();
}

bool RefreshMessageParser::takeField(int &length, QByteArray &field)
{
    if (length < 0) {
        if (m_buffer.size() < 4)
            return false;
        const QByteArray field4 = m_buffer.left(4);
        int i = 0;
        // "   3" reads as 3; a fourth blank, or a blank after a digit, fails the digit check and
        // marks the message invalid.
        while (i < 3 && field4.at(i) == ' ')
            ++i; // blanks pad a length as zeros do, and only in front of it
        int value = 0;
        for (; i < 4; ++i) {
            const char c = field4.at(i);
            if (c < '0' || c > '9') {
                m_state = State::Invalid;
                return false;
            }
            value = value * 10 + (c - '0');
        }
        length = value;
        // The length stays in the member, so a field whose bytes arrive in a later feed is not
        // read from the buffer again.
        m_buffer.remove(0, 4);
    }
    if (m_buffer.size() < length)
        return false;
    field = m_buffer.left(length);
    m_buffer.remove(0, length);
    return true;
}

RefreshMessageParser::State RefreshMessageParser::feed(const QByteArray &bytes)
{
    if (m_state != State::NeedMore)
        return m_state; // one message per connection: anything after it is ignored
    m_buffer.append(bytes);
    // m_step keeps the sender from being taken twice while the message field is still incomplete.
    if (m_step == 0) {
        if (!takeField(m_senderLength, m_senderBytes))
            return m_state;
        m_sender = Win1250::decode(m_senderBytes);
        m_step = 1;
    }
    QByteArray messageBytes;
    if (!takeField(m_messageLength, messageBytes))
        return m_state;
    m_message = Win1250::decode(messageBytes);
    m_buffer.clear();
    m_state = State::Complete;
    return m_state;
}

} // namespace vortan::app
