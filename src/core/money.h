#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace vortan {

// An amount of money in fixed point: złoty × 10 000 in a signed 64-bit integer. The database keeps
// amounts as doubles; they become Money when read and go back through toDouble() when written, so
// that sums, VAT and rounding never suffer from binary fractions. Every rounding is to the nearest
// unit with ties to even.
class Money
{
public:
    static constexpr qint64 UnitsPerZloty = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(qint64 raw) { return Money(raw); }
    // Nearest 1/10000 of the double (ties to even); 0.1 + 0.2 gives exactly 0.3. NaN gives zero,
    // values beyond the range saturate.
    static Money fromDouble(double zloty);
    // What a user types or a file holds: "1 234,50", "-12.5", "1234,5 zł". Blanks (also no-break
    // ones) separate groups of three digits; more than four decimals are rounded. Empty text,
    // anything else and amounts beyond the range give nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    constexpr bool isZero() const { return m_raw == 0; }

    // raw × numerator / denominator, exact, rounded once (VAT rates, quantities, discounts). The
    // denominator must not be zero; a result beyond the range saturates.
    Money multipliedBy(qint64 numerator, qint64 denominator) const;
    // To whole grosze (two decimals), the precision of invoices and printouts.
    Money roundedToGrosze() const;

    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_raw + b.m_raw); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_raw - b.m_raw); }
    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money &operator+=(Money other) { m_raw += other.m_raw; return *this; }
    constexpr Money &operator-=(Money other) { m_raw -= other.m_raw; return *this; }
    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}

    qint64 m_raw = 0;
};

// The one display form of an amount: two decimals, "," before them, the integer digits grouped
// by three with one blank, e.g. "1 234,50" or "1 234,50 zł". A minus sign counts as a digit in the
// grouping, so minus 123 shows as "- 123,00". An amount that rounds to zero shows "0,00".
QString moneyText(Money amount, bool withCurrency = false);

} // namespace vortan
