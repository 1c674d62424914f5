#include "visitrules.h"

namespace vortan::visits {

bool ToothNumber::isValid(const QString &box)
{
    const QString tooth = box.left(2).trimmed();
    if (tooth.size() != 2)
        return false;
    for (QChar c : tooth)
        if (c < u'1' || c > u'8')
            return false;
    return true;
}

namespace Totals {

Money balance(Money paid, Money owed)
{
    return paid - owed;
}

VisitTotals computed(const QList<std::optional<Money>> &lineAmounts, std::optional<Money> paid)
{
    Money owed;
    for (const std::optional<Money> &amount : lineAmounts)
        owed += amount.value_or(Money());
    const Money paidSoFar = paid.value_or(Money());
    return {owed, paidSoFar, balance(paidSoFar, owed)};
}

bool needWriting(const VisitTotals &stored, const VisitTotals &computed)
{
    if (!stored.owed || !stored.paid || !stored.balance)
        return true;
    return stored != computed;
}

Money paidAfter(Money paidBefore, Money payment)
{
    return payment.isZero() ? Money() : paidBefore + payment;
}

QString paymentProposal(std::optional<Money> owed, std::optional<Money> paid)
{
    const Money rest = owed.value_or(Money()) - paid.value_or(Money());
    // Plain: no grouping blanks, so the box parses back what it offered.
    return moneyText(rest).remove(u' ');
}

QString differenceHint(const VisitTotals &totals)
{
    const Money difference = balance(totals.paid.value_or(Money()), totals.owed.value_or(Money()));
    return QStringLiteral("Różnica: Winien-Wpłata=") + moneyText(difference, true);
}

Money lineBalance(std::optional<Money> owed, std::optional<Money> paid)
{
    return owed.value_or(Money()) - paid.value_or(Money());
}

} // namespace Totals

} // namespace vortan::visits
