#include "invoicefromvisits.h"

#include "store/fieldcheck.h"
#include "store/transaction.h"
#include "store/statement.h"
#include "visits/vatrates.h"

namespace vortan::billing {

namespace {

struct Captured
{
    int id = 0;
    QString description;
    std::optional<Money> owed;
    QString rate; // the line's own rate, or the preferred one when it has none
    QVariant stamp;
};

} // namespace

InvoiceFromVisits::InvoiceFromVisits(store::RecordStore *store, StandardNames names)
    : m_store(store), m_names(std::move(names))
{
}

InvoiceFromVisits::Result InvoiceFromVisits::make(int patient, const FromVisitsSettings &settings, const QDate &today)
{
    Result result;
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        result.error = write.error();
        return result;
    }
    const QString preferred = settings.preferredVat.trimmed();
    // A visit's lines in the order they were recorded, visit after visit.
    auto q = store::runStatement(
        m_store->database(),
        QStringLiteral("select k.ID, k.OPIS, k.WINIEN, k.VAT, k.STAMP from KOSZTY k "
                       "left outer join WIZYTY w on w.ID = k.WIZYTA "
                       "where k.PACJENT = ? and (k.TMP is null or k.TMP <> 'V') "
                       "order by w.DATA, w.LP, k.WIZYTA, k.LP, k.ID"),
        {patient}, &result.error);
    if (!q)
        return result;
    QList<Captured> captured;
    while (q->next()) {
        Captured line;
        line.id = q->value(0).toInt();
        line.description = q->value(1).toString();
        if (!q->value(2).isNull())
            line.owed = Money::fromDouble(q->value(2).toDouble());
        const QString own = q->value(3).toString().trimmed();
        line.rate = own.isEmpty() ? preferred : own;
        if (line.rate.isEmpty())
            line.rate = QStringLiteral("0");
        line.stamp = q->value(4);
        captured << line;
    }
    q.reset();

    const QString form = settings.form.trimmed().toUpper();
    QString summaryRate;
    if (form == QLatin1String("S")) {
        for (const Captured &line : std::as_const(captured)) {
            if (!line.owed)
                continue;
            if (summaryRate.isEmpty())
                summaryRate = line.rate;
            else if (visits::Vat::percentOf(summaryRate) != visits::Vat::percentOf(line.rate)) {
                result.outcome = Outcome::DifferentRates;
                result.error = DifferentRatesMessage;
                return result;
            }
        }
        if (summaryRate.isEmpty())
            summaryRate = preferred.isEmpty() ? QStringLiteral("0") : preferred;
    }

    InvoiceRepository invoices(m_store);
    std::optional<Invoice> invoice =
        invoices.create({patient, today, settings.place, settings.vatPayer}, &result.error);
    if (!invoice)
        return result;

    const auto addLine = [&](int number, const QString &name, Money gross, const QString &rate) {
        const std::optional<visits::Vat::Prices> prices = visits::Vat::fromGross(gross, rate);
        if (!prices) {
            result.error = visits::Vat::problem(rate);
            return false;
        }
        const QVariantMap row{{QStringLiteral("FAKTURA"), QString::number(invoice->id)},
                              {QStringLiteral("LP"), number},
                              {QStringLiteral("POZYCJA"), name},
                              {QStringLiteral("SWW"), m_names.codeFor(name)},
                              {QStringLiteral("ILOSC"), QStringLiteral("1")},
                              {QStringLiteral("JM"), QStringLiteral("szt.")},
                              {QStringLiteral("STAWKAVAT"), rate},
                              {QStringLiteral("CENABRUTTO"), gross.toDouble()},
                              {QStringLiteral("WARTOSCBRUTTO"), gross.toDouble()},
                              {QStringLiteral("CENANETTO"), prices->net.toDouble()},
                              {QStringLiteral("WARTOSCNETTO"), prices->net.toDouble()},
                              {QStringLiteral("KWOTAVAT"), (gross - prices->net).toDouble()}};
        if (const QString problem = store::FieldCheck::problem(QStringLiteral("FPOZYCJE"), row); !problem.isEmpty()) {
            result.error = problem;
            return false;
        }
        const store::WriteResult written = m_store->insert(QStringLiteral("FPOZYCJE"), row);
        if (!written.ok())
            result.error = written.message;
        return written.ok();
    };
    const auto mark = [&](const Captured &line) {
        const store::WriteResult written =
            m_store->update({QStringLiteral("KOSZTY"), line.id, {{QStringLiteral("TMP"), QStringLiteral("V")}},
                             line.stamp});
        if (!written.ok())
            result.error = written.message;
        else
            result.capturedCostLines << line.id;
        return written.ok();
    };

    if (form == QLatin1String("W")) {
        int number = 1;
        for (const Captured &line : std::as_const(captured)) {
            if (!addLine(number++, line.description, line.owed.value_or(Money()), line.rate) || !mark(line))
                return result;
        }
    } else if (form == QLatin1String("S")) {
        Money gross;
        for (const Captured &line : std::as_const(captured)) {
            gross += line.owed.value_or(Money());
            if (!mark(line))
                return result;
        }
        const QString name =
            settings.position.trimmed().isEmpty() ? StandardNames::DentalServices : settings.position;
        if (!addLine(1, name, gross, summaryRate))
            return result;
    }
    if (!invoices.recalculate(invoice->id, &result.error) || !write.commit(&result.error)) {
        result.capturedCostLines.clear();
        return result;
    }
    std::optional<Invoice> stored = invoices.load(invoice->id, &result.error);
    if (!stored)
        return result;
    result.invoice = *stored;
    result.outcome = Outcome::Created;
    return result;
}

} // namespace vortan::billing
