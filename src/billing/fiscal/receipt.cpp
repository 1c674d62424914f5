#include "receipt.h"

#include "billing/invoicelines.h"

namespace vortan::billing {

namespace ReceiptAmounts {

namespace {

qint64 unitsPerStep(int decimals)
{
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return step;
}

} // namespace

Money rounded(Money amount, int decimals)
{
    const qint64 step = unitsPerStep(decimals);
    if (step == 1)
        return amount;
    // Halves away from zero, as the printer rounds (and as the tax rules round grosze).
    const qint64 raw = amount.raw();
    const quint64 magnitude = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    quint64 steps = magnitude / quint64(step);
    if ((magnitude % quint64(step)) * 2 >= quint64(step))
        ++steps;
    const qint64 result = qint64(steps * quint64(step));
    return Money::fromRaw(raw < 0 ? -result : result);
}

Money valueOf(Money price, Money quantity)
{
    // Three decimals times two are five; one rounding of the exact product to grosze.
    const __int128 product = __int128(price.raw() / 10) * (quantity.raw() / 100); // zł × 100 000
    const bool negative = product < 0;
    const __int128 magnitude = negative ? -product : product;
    __int128 grosze = magnitude / 1000;
    if ((magnitude % 1000) * 2 >= 1000)
        ++grosze;
    return Money::fromRaw(qint64(negative ? -grosze : grosze) * 100);
}

QString wireText(Money amount, int decimals)
{
    const qint64 raw = rounded(amount, decimals).raw();
    const quint64 magnitude = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    QString text = QString::number(magnitude / quint64(Money::UnitsPerZloty));
    if (decimals > 0)
        text += u'.'
                + QString::number((magnitude % quint64(Money::UnitsPerZloty)) / quint64(unitsPerStep(decimals)))
                      .rightJustified(decimals, u'0');
    return raw < 0 ? u'-' + text : text;
}

QString shownPrice(Money price)
{
    const Money sent = rounded(price, 3);
    const int decimals = sent.raw() % 100 == 0 ? 2 : 3;
    return wireText(sent, decimals).replace(u'.', u',');
}

} // namespace ReceiptAmounts

QString ReceiptLine::quantityText() const
{
    return ReceiptAmounts::wireText(quantity, 2);
}

QString ReceiptLine::priceText() const
{
    return ReceiptAmounts::wireText(price, 3);
}

QString ReceiptLine::valueText() const
{
    return ReceiptAmounts::wireText(value, 2);
}

namespace {

// The name as the printer can take it: control characters would end its field.
QString printableName(const QString &name)
{
    QString text = name.trimmed();
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text.left(ReceiptLine::NameLength);
}

} // namespace

std::optional<Receipt> Receipt::of(const Invoice &invoice, const QList<InvoiceLine> &lines, const RateLetters &rates,
                                   QString *error)
{
    const auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (lines.isEmpty())
        return refuse(QStringLiteral("Faktura nie ma pozycji."));
    Receipt receipt;
    receipt.invoice = invoice.id;
    receipt.number = invoice.number;
    for (const InvoiceLine &source : lines) {
        ReceiptLine line;
        line.number = int(receipt.lines.size()) + 1;
        const QString which = QStringLiteral("Pozycja nr ") + QString::number(line.number);
        line.name = printableName(source.name);
        if (line.name.isEmpty())
            return refuse(which + QStringLiteral(" nie ma nazwy."));
        const std::optional<qint64> quantity = Lines::quantityOf(source.quantity);
        line.quantity = ReceiptAmounts::rounded(Money::fromRaw(quantity.value_or(0)), 2);
        if (line.quantity.raw() <= 0)
            return refuse(which + QStringLiteral(": ") + Lines::BadQuantityMessage);
        line.price = ReceiptAmounts::rounded(source.grossPrice, 3);
        line.value = ReceiptAmounts::valueOf(line.price, line.quantity);
        line.rateLetter = rates.letterFor(source.rate);
        receipt.total += line.value;
        receipt.lines << line;
    }
    return receipt;
}

} // namespace vortan::billing
