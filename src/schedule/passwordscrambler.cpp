/*
 * Turns a password into its stored bytes. The code-page bytes are taken four at a time with zero
 * padding. Each pair (c1, c2) becomes the two 16-bit values P*c1+S*c2 and Q*c1+R*c2, and append
 * writes each value as two bytes with no zero byte. matches scrambles the typed text the same way
 * and compares the bytes.
 */
#include "passwordscrambler.h"

#include "core/win1250.h"

namespace vortan::schedule {

// Keeps R*P - S*Q nonzero, so the pair of values determines the pair of bytes it came from.
static_assert(PasswordScrambler::R * PasswordScrambler::P != PasswordScrambler::S * PasswordScrambler::Q);

namespace {

// A zero half is replaced by a marker byte (253, 254 or 255) followed by the other half. Example:
// 0x0100 is written as 253, 1.
void append(QByteArray &out, quint16 value)
{
    const quint8 high = quint8(value >> 8);
    const quint8 low = quint8(value & 0xff);
    if (high == 0 && low == 0) {
        out.append(char(255)).append(char(255));
    } else if (high == 0) {
        out.append(char(254)).append(char(low));
    } else if (low == 0) {
        out.append(char(253)).append(char(high));
    } else {
        out.append(char(high)).append(char(low));
    }
}

} // namespace

QByteArray PasswordScrambler::scramble(const QString &password, bool *ok)
{
    bool encoded = false;
    const QByteArray bytes = Win1250::encode(password, &encoded);
    if (ok)
        *ok = encoded;
    // Unencodable text gives an empty result, the same as an empty password; only ok tells them
    // apart.
    if (!encoded)
        return {};
    QByteArray out;
    // A short last group is padded with zeros. Example: "a" gives 97, 0, 0, 0, so the two zero
    // values are written as 255, 255 each.
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        const auto at = [&](qsizetype k) { return k < bytes.size() ? int(quint8(bytes.at(k))) : 0; };
        const int c1 = at(i), c2 = at(i + 1), c3 = at(i + 2), c4 = at(i + 3);
        append(out, quint16(P * c1 + S * c2));
        append(out, quint16(Q * c1 + R * c2));
        append(out, quint16(P * c3 + S * c4));
        append(out, quint16(Q * c3 + R * c4));
    }
    return out;
}

bool PasswordScrambler::matches(const QString &typed, const QByteArray &stored)
{
    bool ok = false;
    const QByteArray scrambled = scramble(typed, &ok);
    return ok && scrambled == stored;
}

} // namespace vortan::schedule
