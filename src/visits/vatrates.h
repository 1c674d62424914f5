#pragma once

#include "core/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::visits {

// VAT arithmetic on the rate texts of the VAT table ("23", "8", "zw"), in fixed point.
namespace Vat {

inline const QString NegativeRateMessage = QStringLiteral("Stawka VAT nie może być ujemna.");

// The rate in percent × 10 000. A text that is not a number ("zw", "np", empty) counts as 0 %.
qint64 percentOf(const QString &rateText);
// Why the rate cannot be used for prices; empty when it can. A negative rate is refused: it means
// nothing, and -100 would divide by zero.
QString problem(const QString &rateText);

struct Prices
{
    Money net;
    Money gross;
};
// From a net amount: gross = net × (1 + r/100). Nullopt for a refused rate.
std::optional<Prices> fromNet(Money net, const QString &rateText);
// From a gross amount: net = gross / (1 + r/100), to the nearest 1/10 000 (ties to even).
std::optional<Prices> fromGross(Money gross, const QString &rateText);

} // namespace Vat

// The VAT rates (table VAT) that the price catalogue and the invoices pick from.
class VatRateList
{
public:
    struct Rate
    {
        int id = 0;
        QString rate; // STAWKAVAT as written
        QVariant stamp;
    };

    explicit VatRateList(store::RecordStore *store);

    QList<Rate> rates(QString *error = nullptr) const;

    enum class Added { Added, AlreadyThere, Nothing, Failed };
    // A rate typed into a picker and confirmed with Enter joins the list unless it is there already.
    // Blank text adds nothing; a refused rate or a failed write gives Failed with the message.
    Added addTyped(const QString &text, QString *error);
    bool rename(const Rate &rate, const QString &text, QString *error);
    bool remove(int id, QString *error);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
