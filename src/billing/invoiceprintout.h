#pragma once

#include "invoice.h"

#include "store/recordstore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vortan::billing {

// The buyer as the patient register holds him (PACJENCI by the invoice's PACJENT).
struct InvoiceBuyer
{
    int id = 0;
    QString surname;
    QString firstName;
    QString address;
    QString postcode;
    QString town;
    QString nip;
};

// The seller and the fixed texts of the configuration row.
struct InvoiceSeller
{
    QString owner;        // OWNER
    QString line2;        // OWNERL2
    QString line3;        // OWNERL3
    QString nip;          // OWNERNIP
    QString bank;         // OWNERBANK
    QString account;      // OWNERACCOUNT
    QByteArray logo;      // OWNERLOGO as stored
    bool printLogo = false; // FAKTURALOGOPRINT "T"
    QString issuedBy;     // OSOBAWYSTAWIAJACA
    QString extraText;    // FAKTURAEXTRICH, formatted (RTF)
    QString programInfo;  // PROGINFO
    bool vatPayer = false; // OWNERVATPAYER exactly "T"
};

// One row of "W tym": the lines of one VAT rate.
struct RateRow
{
    QString rate; // "23", "8", "zw"...
    Money net;
    Money vat;
    Money gross;
};

// Everything an invoice printout shows, read in one look at the database, so every part of the
// document (and both printed passes) tells the same story.
struct InvoicePrintout
{
    Invoice invoice;
    QList<InvoiceLine> lines; // in LP order
    InvoiceBuyer buyer;
    InvoiceSeller seller;

    // The invoice and everything it prints. An invoice whose buyer is missing from the register is
    // refused rather than printed with somebody else's or nobody's data.
    static std::optional<InvoicePrintout> read(store::RecordStore *store, int invoiceId, QString *error);

    // "Faktura VAT" or "Rachunek": the kind the invoice was issued as; an invoice without a kind
    // follows the practice's VAT flag.
    bool isVatInvoice() const;
    QString title() const;
    // Printed before (DRUKOWANA "D"): the next print is a duplicate.
    bool wasPrinted() const { return invoice.printed == QLatin1String("D"); }
    // A fiscal receipt has been printed for it (STATUS "T").
    bool hasReceipt() const { return invoice.fiscal == QLatin1String("T"); }
    // "Gotówka" for a form starting with "G", else "Przelew".
    QString paymentText() const;
    bool paidInCash() const;

    // The sums of the printed lines.
    Money linesNet() const;
    Money linesVat() const;
    Money linesGross() const;
    // One row per rate present on the invoice: numbers from the highest, other texts, "zw" last.
    // Each rate's VAT is taken from that rate's gross, to the grosz, and its net is the rest.
    QList<RateRow> rateRows() const;

    // After a print that went through: DRUKOWANA "D". Printing is a fact, so other changes made
    // to the invoice meanwhile do not stop it; an invoice deleted meanwhile does.
    store::WriteResult markPrinted(store::RecordStore *store) const;
};

} // namespace vortan::billing
