#include "money.h"

#include <cmath>
#include <limits>

namespace vortan {

namespace {

using Wide = __int128;

constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 MinRaw = std::numeric_limits<qint64>::min();

// numerator / denominator to the nearest integer, ties to even; denominator > 0. Rounding the
// magnitude keeps the result symmetric around zero.
Wide divideRounded(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    const Wide twiceRemainder = (magnitude % denominator) * 2;
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

qint64 saturated(Wide value)
{
    if (value > MaxRaw)
        return MaxRaw;
    if (value < MinRaw)
        return MinRaw;
    return qint64(value);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits with optional blank group separators: either one run of digits, or groups of three after
// a first group of one to three ("1 234 567"). Appends the digits to `digits`.
bool readIntegerDigits(QStringView text, QString &digits)
{
    qsizetype groupLength = 0;
    int groups = 0;
    bool firstGroupShort = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i].isSpace()) {
            if (i < text.size() && groupLength == 0) {
                if (groups == 0)
                    return false; // a blank before any digit
                continue;         // a run of blanks counts as one separator
            }
            if (groups == 0)
                firstGroupShort = groupLength <= 3;
            else if (groupLength != 3)
                return false;
            ++groups;
            groupLength = 0;
            continue;
        }
        if (!isAsciiDigit(text[i]))
            return false;
        digits.append(text[i]);
        ++groupLength;
    }
    return groups <= 1 || firstGroupShort;
}

} // namespace

Money Money::fromDouble(double zloty)
{
    if (std::isnan(zloty))
        return Money();
    // The product is rounded to a double once; for the amounts a practice handles that lands on the
    // decimal the double was meant to hold (0.30000000000000004 * 10000 == 3000.0000000000005).
    const double units = zloty * double(UnitsPerZloty);
    if (units >= 0x1p63)
        return Money(MaxRaw);
    if (units < -0x1p63)
        return Money(MinRaw);
    double whole = std::floor(units);
    const double fraction = units - whole; // exact for doubles
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    if (whole >= 0x1p63)
        return Money(MaxRaw);
    return Money(qint64(whole));
}

std::optional<Money> Money::parse(QStringView text)
{
    QStringView rest = text.trimmed();
    if (rest.endsWith(u"zł", Qt::CaseInsensitive))
        rest = rest.chopped(2).trimmed();
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'\u2212')) {
        negative = true;
        rest = rest.sliced(1).trimmed(); // "- 123,00" is how a negative amount is displayed
    }

    qsizetype separator = rest.indexOf(u',');
    if (separator < 0)
        separator = rest.indexOf(u'.');
    const QStringView integerPart = separator < 0 ? rest : rest.first(separator);
    const QStringView decimalPart = separator < 0 ? QStringView() : rest.sliced(separator + 1);

    QString integerDigits;
    if (!readIntegerDigits(integerPart, integerDigits))
        return std::nullopt;
    for (const QChar c : decimalPart) {
        if (!isAsciiDigit(c))
            return std::nullopt;
    }
    if (integerDigits.isEmpty() && decimalPart.isEmpty())
        return std::nullopt;

    // Stop early on absurdly long input so the 128-bit accumulator cannot overflow.
    const Wide limit = Wide(MaxRaw) + 1;
    Wide units = 0;
    for (const QChar c : integerDigits) {
        units = units * 10 + (c.unicode() - u'0');
        if (units * UnitsPerZloty > limit)
            return std::nullopt;
    }
    units *= UnitsPerZloty;
    Wide scale = UnitsPerZloty;
    for (qsizetype i = 0; i < decimalPart.size() && i < 4; ++i) {
        scale /= 10;
        units += (decimalPart[i].unicode() - u'0') * scale;
    }
    if (decimalPart.size() > 4) {
        const int firstDropped = decimalPart[4].unicode() - u'0';
        bool restNonZero = false;
        for (const QChar c : decimalPart.sliced(5))
            restNonZero = restNonZero || c != u'0';
        if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || units % 2 != 0)))
            ++units;
    }

    if (negative)
        units = -units;
    if (units > MaxRaw || units < MinRaw)
        return std::nullopt;
    return Money(qint64(units));
}

double Money::toDouble() const
{
    return double(m_raw) / double(UnitsPerZloty);
}

Money Money::multipliedBy(qint64 numerator, qint64 denominator) const
{
    Q_ASSERT(denominator != 0);
    if (denominator == 0)
        return Money();
    Wide product = Wide(m_raw) * numerator;
    Wide divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    return Money(saturated(divideRounded(product, divisor)));
}

Money Money::roundedToGrosze() const
{
    return Money(qint64(divideRounded(m_raw, 100) * 100));
}

QString moneyText(Money amount, bool withCurrency)
{
    const Wide grosze = divideRounded(amount.raw(), 100);
    const bool negative = grosze < 0;
    const qint64 magnitude = qint64(negative ? -grosze : grosze);

    // The sign is grouped like a digit: "- 123", "-1 234".
    const QString digits = (negative ? QStringLiteral("-") : QString())
            + QString::number(magnitude / 100);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 6);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.append(u' ');
        text.append(digits[i]);
    }
    text.append(u',');
    const int cents = int(magnitude % 100);
    text.append(QChar(u'0' + cents / 10)).append(QChar(u'0' + cents % 10));
    if (withCurrency)
        text.append(QStringLiteral(" zł"));
    return text;
}

} // namespace vortan
