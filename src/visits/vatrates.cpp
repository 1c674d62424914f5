#include "vatrates.h"

#include "store/statement.h"

#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/transaction.h"

namespace vortan::visits {

namespace Vat {

namespace {
// 100 % in the units of percentOf.
constexpr qint64 Whole = 100 * Money::UnitsPerZloty;
}

qint64 percentOf(const QString &rateText)
{
    // The same decimal reading as amounts: "23", "8,5", "7.5"; anything else is 0 %.
    const std::optional<Money> rate = Money::parse(rateText.trimmed());
    return rate ? rate->raw() : 0;
}

QString problem(const QString &rateText)
{
    return percentOf(rateText) < 0 ? NegativeRateMessage : QString();
}

std::optional<Prices> fromNet(Money net, const QString &rateText)
{
    if (!problem(rateText).isEmpty())
        return std::nullopt;
    return Prices{net, net.multipliedBy(Whole + percentOf(rateText), Whole)};
}

std::optional<Prices> fromGross(Money gross, const QString &rateText)
{
    if (!problem(rateText).isEmpty())
        return std::nullopt;
    return Prices{gross.multipliedBy(Whole, Whole + percentOf(rateText)), gross};
}

} // namespace Vat

VatRateList::VatRateList(store::RecordStore *store) : m_store(store) {}

QList<VatRateList::Rate> VatRateList::rates(QString *error) const
{
    QList<Rate> result;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(), QStringLiteral("select ID, STAWKAVAT, STAMP from VAT order by ID"),
                              {}, error);
    while (query && query->next())
        result << Rate{query->value(0).toInt(), query->value(1).toString(), query->value(2)};
    return result;
}

VatRateList::Added VatRateList::addTyped(const QString &text, QString *error)
{
    const QString rate = text.trimmed();
    if (rate.isEmpty())
        return Added::Nothing;
    const QVariantMap row{{QStringLiteral("STAWKAVAT"), rate}};
    QString problem = Vat::problem(rate);
    if (problem.isEmpty())
        problem = store::FieldCheck::problem(QStringLiteral("VAT"), row);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return Added::Failed;
    }
    store::WriteTransaction write(m_store->database());
    auto existing = store::runStatement(m_store->database(), QStringLiteral("select first 1 ID from VAT where STAWKAVAT = ?"),
                                 {rate}, error);
    if (!existing)
        return Added::Failed;
    if (existing->next())
        return Added::AlreadyThere;
    const store::WriteResult written = m_store->insert(QStringLiteral("VAT"), row);
    if (!written.ok()) {
        if (error)
            *error = written.message;
        return Added::Failed;
    }
    return write.commit(error) ? Added::Added : Added::Failed;
}

bool VatRateList::rename(const Rate &rate, const QString &text, QString *error)
{
    const QString typed = text.trimmed();
    const QVariantMap row{{QStringLiteral("STAWKAVAT"), typed}};
    QString problem = typed.isEmpty() ? QStringLiteral("Stawka VAT nie może być pusta.") : Vat::problem(typed);
    if (problem.isEmpty())
        problem = store::FieldCheck::problem(QStringLiteral("VAT"), row);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    const store::WriteResult written = m_store->update({QStringLiteral("VAT"), rate.id, row, rate.stamp});
    if (!written.ok() && error)
        *error = written.message;
    return written.ok();
}

bool VatRateList::remove(int id, QString *error)
{
    store::WriteTransaction write(m_store->database());
    return store::runStatement(m_store->database(), QStringLiteral("delete from VAT where ID = ?"), {id}, error)
           && write.commit(error);
}

} // namespace vortan::visits
