#include "invoiceprintout.h"

#include "invoicelines.h"
#include "invoicerepository.h"

#include "config/cfgstore.h"
#include "store/textblob.h"
#include "store/transaction.h"
#include "store/statement.h"
#include "visits/vatrates.h"

#include <QSqlQuery>

#include <algorithm>

namespace vortan::billing {

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

bool isExempt(const QString &rate)
{
    return rate.trimmed().compare(QLatin1String("zw"), Qt::CaseInsensitive) == 0;
}

// The rate as a number when the text is one ("23", "8,0", "5.00"), else nothing.
std::optional<qint64> numericRate(const QString &rate)
{
    const std::optional<Money> parsed = Money::parse(rate.trimmed());
    if (!parsed)
        return std::nullopt;
    return visits::Vat::percentOf(rate);
}

QString rateLabel(const QString &rate)
{
    if (isExempt(rate))
        return QStringLiteral("zw");
    if (const std::optional<qint64> percent = numericRate(rate)) {
        QString text = QString::number(double(*percent) / 10000.0, 'f', 4);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text.replace(u'.', u',');
    }
    return rate.trimmed();
}

} // namespace

std::optional<InvoicePrintout> InvoicePrintout::read(store::RecordStore *store, int invoiceId, QString *error)
{
    InvoicePrintout printout;
    InvoiceRepository invoices(store);
    store::ReadTransaction read(store->database());
    if (!read.isActive()) {
        setError(error, read.error());
        return std::nullopt;
    }
    std::optional<Invoice> invoice = invoices.load(invoiceId, error);
    if (!invoice)
        return std::nullopt;
    printout.invoice = *invoice;
    QString linesError;
    printout.lines = invoices.lines(invoiceId, &linesError);
    if (!linesError.isEmpty()) {
        setError(error, linesError);
        return std::nullopt;
    }

    auto buyer = store::runStatement(
        store->database(),
        QStringLiteral("select ID, NAZWISKO, IMIE, ADRES, KOD, MIASTO, NIP from PACJENCI where ID = ?"),
        {printout.invoice.patient}, error);
    if (!buyer)
        return std::nullopt;
    if (!buyer->next()) {
        setError(error, QStringLiteral("Nie można znaleźć nabywcy faktury %1 (pacjent nr %2) - faktura nie zostanie "
                                       "wydrukowana.")
                            .arg(printout.invoice.number.trimmed())
                            .arg(printout.invoice.patient));
        return std::nullopt;
    }
    printout.buyer = {buyer->value(0).toInt(),        buyer->value(1).toString().trimmed(),
                      buyer->value(2).toString().trimmed(), buyer->value(3).toString().trimmed(),
                      buyer->value(4).toString().trimmed(), buyer->value(5).toString().trimmed(),
                      buyer->value(6).toString().trimmed()};

    const std::optional<QVariantMap> cfg = config::CfgStore(store).read(error);
    if (!cfg)
        return std::nullopt;
    const auto text = [&cfg](const char *column) { return cfg->value(QString::fromLatin1(column)).toString().trimmed(); };
    InvoiceSeller &seller = printout.seller;
    seller.owner = text("OWNER");
    seller.line2 = text("OWNERL2");
    seller.line3 = text("OWNERL3");
    seller.nip = text("OWNERNIP");
    seller.bank = text("OWNERBANK");
    seller.account = text("OWNERACCOUNT");
    seller.logo = cfg->value(QStringLiteral("OWNERLOGO")).toByteArray();
    seller.printLogo = text("FAKTURALOGOPRINT") == QLatin1String("T");
    seller.issuedBy = text("OSOBAWYSTAWIAJACA");
    seller.extraText = store::textOf(cfg->value(QStringLiteral("FAKTURAEXTRICH")));
    seller.programInfo = text("PROGINFO");
    seller.vatPayer = cfg->value(QStringLiteral("OWNERVATPAYER")).toString() == QLatin1String("T");
    return printout;
}

bool InvoicePrintout::isVatInvoice() const
{
    const QString kind = invoice.kind.trimmed();
    if (kind.isEmpty())
        return seller.vatPayer;
    return kind == QLatin1String("F");
}

QString InvoicePrintout::title() const
{
    return isVatInvoice() ? QStringLiteral("Faktura VAT") : QStringLiteral("Rachunek");
}

bool InvoicePrintout::paidInCash() const
{
    return invoice.paymentForm.startsWith(u'G');
}

QString InvoicePrintout::paymentText() const
{
    return paidInCash() ? QStringLiteral("Gotówka") : QStringLiteral("Przelew");
}

Money InvoicePrintout::linesNet() const
{
    return Lines::totalsOf(lines).net;
}

Money InvoicePrintout::linesVat() const
{
    return Lines::totalsOf(lines).vat;
}

Money InvoicePrintout::linesGross() const
{
    return Lines::totalsOf(lines).gross;
}

QList<RateRow> InvoicePrintout::rateRows() const
{
    // The same rate written differently ("ZW", "zw", "8,0") is one rate.
    QList<InvoiceLine> normalised = lines;
    for (InvoiceLine &line : normalised)
        line.rate = rateLabel(line.rate);
    QList<RateRow> rows;
    for (const Lines::RateTotal &total : Lines::totalsOf(normalised).byRate) {
        const Money gross = total.gross.roundedToGrosze();
        Money vat;
        if (!isExempt(total.rate)) {
            const qint64 percent = std::max<qint64>(0, visits::Vat::percentOf(total.rate)); // a negative rate means nothing
            vat = gross.multipliedBy(percent, 100 * Money::UnitsPerZloty + percent).roundedToGrosze();
        }
        rows.append({total.rate, gross - vat, vat, gross});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RateRow &a, const RateRow &b) {
        const auto rank = [](const RateRow &row) { return isExempt(row.rate) ? 2 : numericRate(row.rate) ? 0 : 1; };
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (rank(a) == 0)
            return visits::Vat::percentOf(a.rate) > visits::Vat::percentOf(b.rate);
        return false;
    });
    return rows;
}

store::WriteResult InvoicePrintout::markPrinted(store::RecordStore *store) const
{
    store::RowUpdate update(QStringLiteral("FAKTURY"), invoice.id, {{QStringLiteral("DRUKOWANA"), QStringLiteral("D")}},
                            invoice.stamp);
    // Checked by its ID alone: the row must still be there, whoever changed it since.
    update.valuesWhenRead = {{QStringLiteral("ID"), invoice.id}};
    return store->update(update);
}

} // namespace vortan::billing
