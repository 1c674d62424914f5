#pragma once

#include "billing/invoice.h"
#include "fiscalsettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace vortan::billing {

// One line of a fiscal receipt exactly as it goes to the printer. Every amount is rounded to the
// precision it is sent with before anything is computed from it, so the value is the quantity
// sent times the price sent, and the printer, which checks that product, agrees with us.
struct ReceiptLine
{
    static constexpr int NameLength = 40;

    int number = 0;     // 1, 2, ... in the order of the invoice's lines
    QString name;       // at most NameLength characters
    QString rateLetter; // "A" ... "G", or "Z" for an exempt or unknown rate
    Money quantity;     // two decimals
    Money price;        // gross unit price, three decimals
    Money value;        // quantity × price, to whole grosze

    QString quantityText() const; // "2.00"
    QString priceText() const;    // "12.500"
    QString valueText() const;    // "25.00"
};

// The receipt of one invoice: its lines and the total the printer is told, the sum of the values sent.
struct Receipt
{
    int invoice = 0;
    QString number; // NRFAKTURY
    QList<ReceiptLine> lines;
    Money total;

    // The receipt for the invoice's lines, with their rates translated to the printer's letters.
    // A line without a name or with a quantity that is not a number above zero is refused with a
    // message naming the line: better before the printer starts a receipt than in its middle.
    static std::optional<Receipt> of(const Invoice &invoice, const QList<InvoiceLine> &lines,
                                     const RateLetters &rates, QString *error);
};

namespace ReceiptAmounts {

// The amount to the given number of decimals, halves away from zero: the printer checks what it
// is sent by its own arithmetic, which rounds that way, so what we send must agree with it.
Money rounded(Money amount, int decimals);
// A line's value: the price (three decimals) times the quantity (two), rounded once to grosze.
Money valueOf(Money price, Money quantity);
// The amount as the printer reads it: "." before the decimals, no grouping ("1234.50").
QString wireText(Money amount, int decimals);
// What the window shows for an amount sent with three decimals: two when the third is zero.
QString shownPrice(Money price);

} // namespace ReceiptAmounts

} // namespace vortan::billing
