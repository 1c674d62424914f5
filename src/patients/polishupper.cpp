#include "polishupper.h"

#include "core/win1250.h"

#include <QList>

namespace vortan::patients {

namespace {

QString ofCodePoint(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

QString polishUpper(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        // QChar::toUpper is the simple one-to-one mapping: ß stays ß instead of becoming "SS".
        const char32_t upper = QChar::toUpper(codePoint);
        if (upper == codePoint) {
            result += ofCodePoint(codePoint);
            continue;
        }
        const QString original = ofCodePoint(codePoint);
        const QString capital = ofCodePoint(upper);
        // The database keeps a stored letter whose capital is not in Windows-1250 (µ): so do we.
        result += Win1250::canEncode(original) && !Win1250::canEncode(capital) ? original : capital;
    }
    return result;
}

} // namespace vortan::patients
