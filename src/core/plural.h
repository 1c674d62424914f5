#pragma once

#include <QString>

namespace vortan {

// Polish noun forms after a number: "1 rok", "2 lata", "5 lat", "12 lat", "22 lata". The teens
// (12-14) take the many-form even though their last digit is 2-4.
struct PluralForms
{
    QString one;  // 1
    QString few;  // 2-4, 22-24, 32-34 ...
    QString many; // 0, 5-21, 25-31 ...
};

inline const QString &pluralForm(qint64 count, const PluralForms &forms)
{
    const qint64 n = count < 0 ? -count : count;
    if (n == 1)
        return forms.one;
    const qint64 last = n % 10;
    const qint64 lastTwo = n % 100;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return forms.few;
    return forms.many;
}

// "rok", "lata" or "lat" for a number of years.
inline QString yearsWord(qint64 count)
{
    static const PluralForms years{QStringLiteral("rok"), QStringLiteral("lata"), QStringLiteral("lat")};
    return pluralForm(count, years);
}

} // namespace vortan
