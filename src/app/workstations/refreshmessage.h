#pragma once

#include <QByteArray>
#include <QString>

namespace vortan::app {

// One refresh message between workstations, as it travels over TCP:
//   4 decimal digits: sender length, the sender, 4 decimal digits: message length, the message.
// Lengths come zero-padded ("0003") or blank-padded ("   3"); both are read.
// The receiver answers with "OK" and 14 blanks. The message is a dataset-name prefix.
class RefreshMessage
{
public:
    static constexpr int MaxField = 9999;
    static const QByteArray Reply;

    static QByteArray encode(const QString &sender, const QString &message);

    // A plain dataset-name prefix: letters, digits and underscores, at most 30, empty allowed.
    static bool isPlainPrefix(const QString &text);
};

// Reads one message from bytes as they arrive, in pieces of any size. Holds at most one message.
class RefreshMessageParser
{
public:
    enum class State { NeedMore, Complete, Invalid };

    State feed(const QByteArray &bytes);
    State state() const { return m_state; }
    QString sender() const { return m_sender; }
    QString message() const { return m_message; }
    // The sender length has arrived: the connection has started a message.
    bool hasHeader() const { return m_senderLength >= 0; }

private:
    // Takes a 4-digit length and then that many bytes from the buffer; false when not all there yet.
    bool takeField(int &length, QByteArray &field);

    State m_state = State::NeedMore;
    QByteArray m_buffer;
    int m_senderLength = -1;
    int m_messageLength = -1;
    QByteArray m_senderBytes;
    QString m_sender;
    QString m_message;
    int m_step = 0; // 0 sender, 1 message
};

} // namespace vortan::app
