#include "thermalprotocol.h"

#include "receipt.h"

namespace vortan::billing::Thermal {

namespace {

// Polish letters of the Mazovia code page.
struct MazoviaLetter
{
    char16_t letter;
    unsigned char code;
};
constexpr MazoviaLetter Mazovia[] = {
    {u'Ą', 0x8F}, {u'Ć', 0x95}, {u'Ę', 0x90}, {u'Ł', 0x9C}, {u'Ń', 0xA5}, {u'Ó', 0xA3}, {u'Ś', 0x98},
    {u'Ź', 0xA0}, {u'Ż', 0xA1}, {u'ą', 0x86}, {u'ć', 0x8D}, {u'ę', 0x91}, {u'ł', 0x92}, {u'ń', 0xA4},
    {u'ó', 0xA2}, {u'ś', 0x9E}, {u'ź', 0xA6}, {u'ż', 0xA7},
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

bool isStatusByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xF0) == 0x60;
}

bool isDeviceStatusByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xF8) == 0x70;
}

QByteArray checksum(const QByteArray &body)
{
    unsigned char check = 0xFF;
    for (const char byte : body)
        check ^= static_cast<unsigned char>(byte);
    return QByteArray::number(check, 16).toUpper().rightJustified(2, '0');
}

QByteArray frame(const QByteArray &body, bool withCheck)
{
    QByteArray bytes;
    bytes.reserve(body.size() + 6);
    bytes.append(Esc).append('P').append(body);
    if (withCheck)
        bytes.append(checksum(body));
    bytes.append(Esc).append('\\');
    return bytes;
}

QByteArray encodeText(const QString &text, int maxLength)
{
    const QString cut = maxLength > 0 ? text.left(maxLength) : text;
    QByteArray bytes;
    bytes.reserve(cut.size());
    for (const QChar c : cut) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F) {
            bytes.append(' ');
        } else if (u < 0x80) {
            bytes.append(char(u));
        } else {
            char code = '?';
            for (const MazoviaLetter &m : Mazovia)
                if (m.letter == u)
                    code = char(m.code);
            bytes.append(code);
        }
    }
    return bytes;
}

QString decodeText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text.append(QChar(code));
            continue;
        }
        QChar letter = u'?';
        for (const MazoviaLetter &m : Mazovia)
            if (m.code == code)
                letter = QChar(m.letter);
        text.append(letter);
    }
    return text;
}

QByteArray errorModeFrame()
{
    return frame("1#e");
}

QByteArray beginReceiptFrame()
{
    return frame("0$h");
}

QByteArray lineFrame(const ReceiptLine &line)
{
    return frame(QByteArray::number(line.number) + "$l" + encodeText(line.name, ReceiptLine::NameLength) + Cr
                 + line.quantityText().toLatin1() + Cr + encodeText(line.rateLetter, 1) + '/'
                 + line.priceText().toLatin1() + '/' + line.valueText().toLatin1() + '/');
}

QByteArray endReceiptFrame(const QString &till, const QString &paid, const QString &total)
{
    return frame("1;0$e" + encodeText(till, 3) + Cr + paid.toLatin1() + '/' + total.toLatin1() + '/');
}

QByteArray cancelReceiptFrame()
{
    return frame("0$e");
}

QByteArray displayFrame(const QString &line1, const QString &line2)
{
    return frame("2$d" + encodeText(line1, 20) + Cr + encodeText(line2, 20) + Cr);
}

QByteArray errorNumberRequest()
{
    return frame("0#n", false);
}

std::optional<int> errorNumberOf(const QByteArray &answer)
{
    static const QByteArray Head = QByteArray(1, Esc) + "P1#E";
    static const QByteArray Tail = QByteArray(1, Esc) + '\\';
    if (!answer.startsWith(Head) || !answer.endsWith(Tail) || answer.size() <= Head.size() + Tail.size())
        return std::nullopt;
    const QByteArray digits = answer.mid(Head.size(), answer.size() - Head.size() - Tail.size());
    if (digits.size() > 3)
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    return digits.toInt();
}

bool commandHasCheck(const QByteArray &command)
{
    return command != "#n";
}

Sequence parseBody(const QByteArray &body)
{
    Sequence sequence;
    qsizetype i = 0;
    while (i < body.size() && ((body[i] >= '0' && body[i] <= '9') || body[i] == ';'))
        ++i;
    sequence.parameters = body.left(i);
    sequence.command = body.mid(i, 2);
    QByteArray rest = body.mid(i + 2);
    if (commandHasCheck(sequence.command) && rest.size() >= 2 && isHexDigit(rest[rest.size() - 2])
        && isHexDigit(rest[rest.size() - 1])) {
        const QByteArray check = rest.right(2).toUpper();
        rest.chop(2);
        sequence.checked = true;
        sequence.checkOk = checksum(sequence.parameters + sequence.command + rest) == check;
    }
    sequence.data = rest;
    return sequence;
}

} // namespace vortan::billing::Thermal
