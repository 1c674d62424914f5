#include "invoicelines.h"

#include "visits/vatrates.h"

#include <QFile>
#include <QDir>

namespace vortan::billing {

namespace Lines {

std::optional<qint64> quantityOf(const QString &text)
{
    const std::optional<Money> parsed = Money::parse(text.trimmed());
    if (!parsed || parsed->raw() <= 0)
        return std::nullopt;
    return parsed->raw();
}

std::optional<Computed> compute(AmountKind kind, Money amount, const QString &quantity, const QString &rate,
                                QString *error)
{
    Computed values;
    if (kind == AmountKind::None)
        return values;
    const std::optional<qint64> q = quantityOf(quantity);
    if (!q) {
        if (error)
            *error = BadQuantityMessage;
        return std::nullopt;
    }
    if (const QString problem = visits::Vat::problem(rate); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    const auto times = [q](Money price) { return price.multipliedBy(*q, Money::UnitsPerZloty); };
    const auto per = [q](Money value) { return value.multipliedBy(Money::UnitsPerZloty, *q); };
    switch (kind) {
    case AmountKind::GrossPrice: {
        const auto prices = visits::Vat::fromGross(amount, rate);
        values.grossPrice = amount;
        values.netPrice = prices->net;
        values.netValue = times(values.netPrice);
        values.grossValue = times(amount);
        break;
    }
    case AmountKind::NetPrice: {
        const auto prices = visits::Vat::fromNet(amount, rate);
        values.netPrice = amount;
        values.grossPrice = prices->gross;
        values.netValue = times(amount);
        values.grossValue = times(values.grossPrice);
        break;
    }
    case AmountKind::GrossValue: {
        values.grossPrice = per(amount);
        values.netPrice = visits::Vat::fromGross(values.grossPrice, rate)->net;
        values.netValue = times(values.netPrice);
        values.grossValue = amount;
        break;
    }
    case AmountKind::NetValue: {
        values.netPrice = per(amount);
        values.grossPrice = visits::Vat::fromNet(values.netPrice, rate)->gross;
        values.netValue = amount;
        values.grossValue = times(values.grossPrice);
        break;
    }
    case AmountKind::None:
        break;
    }
    values.vat = values.grossValue - values.netValue;
    return values;
}

void apply(InvoiceLine &line, const Computed &values)
{
    line.netPrice = values.netPrice;
    line.grossPrice = values.grossPrice;
    line.netValue = values.netValue;
    line.grossValue = values.grossValue;
    line.vat = values.vat;
}

QString statusOf(AmountKind kind)
{
    return kind == AmountKind::None ? QStringLiteral("A") : QString::number(int(kind));
}

AmountKind kindOf(const QString &status, int linesOfInvoice)
{
    const QString s = status.trimmed();
    if (s.isEmpty())
        return linesOfInvoice == 1 ? AmountKind::NetValue : AmountKind::NetPrice;
    if (s.size() == 1 && s.at(0) >= u'0' && s.at(0) <= u'3')
        return AmountKind(s.at(0).unicode() - u'0');
    return AmountKind::None;
}

Money amountOf(const InvoiceLine &line, AmountKind kind)
{
    switch (kind) {
    case AmountKind::GrossPrice: return line.grossPrice;
    case AmountKind::NetPrice: return line.netPrice;
    case AmountKind::GrossValue: return line.grossValue;
    case AmountKind::NetValue: return line.netValue;
    case AmountKind::None: break;
    }
    return Money();
}

Totals totalsOf(const QList<InvoiceLine> &lines)
{
    Totals totals;
    for (const InvoiceLine &line : lines) {
        totals.net += line.netValue;
        totals.vat += line.vat;
        totals.gross += line.grossValue;
        const QString rate = line.rate.trimmed();
        auto it = std::find_if(totals.byRate.begin(), totals.byRate.end(),
                               [&rate](const RateTotal &total) { return total.rate == rate; });
        if (it == totals.byRate.end())
            it = totals.byRate.insert(totals.byRate.end(), RateTotal{rate, {}, {}, {}});
        it->net += line.netValue;
        it->vat += line.vat;
        it->gross += line.grossValue;
    }
    return totals;
}

} // namespace Lines

const QString StandardNames::DentalServices = QStringLiteral("Usługi stomatologiczne");
const QString StandardNames::Denture = QStringLiteral("Proteza dentystyczna");

StandardNames::StandardNames() : m_dentalCode(QStringLiteral("ex 85")), m_dentureCode(QStringLiteral("86.23.19.0")) {}

StandardNames StandardNames::fromFolder(const QString &folder)
{
    StandardNames names;
    QFile file(QDir(folder).filePath(QStringLiteral("pkwiu.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    const QString first = QString::fromLocal8Bit(file.readLine()).trimmed();
    const QString second = QString::fromLocal8Bit(file.readLine()).trimmed();
    if (!first.isEmpty())
        names.m_dentalCode = first.left(14);
    if (!second.isEmpty())
        names.m_dentureCode = second.left(14);
    return names;
}

QString StandardNames::codeFor(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.compare(DentalServices, Qt::CaseInsensitive) == 0)
        return m_dentalCode;
    if (trimmed.compare(Denture, Qt::CaseInsensitive) == 0)
        return m_dentureCode;
    return QString();
}

} // namespace vortan::billing
