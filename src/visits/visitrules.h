#pragma once

#include "core/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace vortan::visits {

// The tooth a description is about: two characters, each a digit 1-8 (the box may hold more; only
// the first two count).
namespace ToothNumber {
inline const QString InvalidMessage = QStringLiteral("Niepoprawnie wpisany numer opisywanego zęba.");
bool isValid(const QString &box);
}

// A visit's three amounts. Empty means the column is null.
struct VisitTotals
{
    std::optional<Money> owed;
    std::optional<Money> paid;
    std::optional<Money> balance;

    friend bool operator==(const VisitTotals &, const VisitTotals &) = default;
};

namespace Totals {

// The one balance rule of a visit, wherever it is computed (payment, recalculation, line save):
// balance = paid - owed. Negative while the patient still owes, positive when he paid ahead.
Money balance(Money paid, Money owed);

// What the visit's amounts must be for these lines and this payment: owed is the sum of the lines
// (empty ones count 0), paid stays as it was (empty counts 0).
VisitTotals computed(const QList<std::optional<Money>> &lineAmounts, std::optional<Money> paid);

// The stored totals need writing when any of the three differs from the computed ones or is empty.
bool needWriting(const VisitTotals &stored, const VisitTotals &computed);

// A payment typed in: a non-zero amount is added to what was paid, zero resets the payment.
Money paidAfter(Money paidBefore, Money payment);

// What the payment box offers: what is still owed, as a plain decimal number.
QString paymentProposal(std::optional<Money> owed, std::optional<Money> paid);

// The hint of the "Do wpłaty" box.
QString differenceHint(const VisitTotals &totals);

// A cost line's own balance, owed - paid (the opposite sign of the visit's).
Money lineBalance(std::optional<Money> owed, std::optional<Money> paid);

} // namespace Totals

} // namespace vortan::visits
