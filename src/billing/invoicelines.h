#pragma once

#include "invoice.h"

#include <QList>
#include <QString>

#include <optional>

namespace vortan::billing {

// The arithmetic of invoice lines and totals, in fixed point with four decimals.
namespace Lines {

inline const QString BadQuantityMessage = QStringLiteral("Ilość musi być liczbą większą od zera.");

// The quantity as a number × 10 000; nullopt for anything but a number above zero ("1", "1,5").
std::optional<qint64> quantityOf(const QString &text);

struct Computed
{
    Money netPrice;
    Money grossPrice;
    Money netValue;
    Money grossValue;
    Money vat;
};
// The prices and values from the typed amount of the given kind. No kind gives zeros. A refused
// quantity or rate gives nullopt with the message.
std::optional<Computed> compute(AmountKind kind, Money amount, const QString &quantity, const QString &rate,
                                QString *error);
// The computed values written into the line.
void apply(InvoiceLine &line, const Computed &values);

// STATUS of a line saved with this kind, and back. A line without STATUS (made from visits) opens
// as "Wartością Netto" when it is the invoice's only line, else as "Ceną Netto".
QString statusOf(AmountKind kind);
AmountKind kindOf(const QString &status, int linesOfInvoice);
// The typed amount of that kind as the line holds it.
Money amountOf(const InvoiceLine &line, AmountKind kind);

struct RateTotal
{
    QString rate;
    Money net;
    Money vat;
    Money gross;
};
struct Totals
{
    Money net;
    Money vat;
    Money gross;
    QList<RateTotal> byRate; // in the order the rates first appear
};
Totals totalsOf(const QList<InvoiceLine> &lines);

} // namespace Lines

// The two standard line names and their PKWiU codes; pkwiu.txt in the program folder replaces the
// codes (first line the dental services, second the denture).
class StandardNames
{
public:
    static const QString DentalServices;
    static const QString Denture;

    StandardNames();
    static StandardNames fromFolder(const QString &folder);
    // The code of a standard name (ignoring letter case), else empty.
    QString codeFor(const QString &name) const;

private:
    QString m_dentalCode;
    QString m_dentureCode;
};

} // namespace vortan::billing
