#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace vortan::billing {

// One invoice (FAKTURY) as the invoice window edits it.
struct Invoice
{
    int id = 0;
    int patient = 0;
    QString number;     // NRFAKTURY, as printed
    QString codeNumber; // CODENUMBER, right-aligned in 10 characters
    QString kind = QStringLiteral("F");       // TYPFAKTURY: 'F' VAT invoice, 'R' bill
    QString numberMode = QStringLiteral("0"); // TYPNUMERU
    QDate issueDate;    // DATAWYSTAWIENIA
    QDate saleDate;     // DATASPRZEDAZY
    QString place;      // MIEJSCEWYSTAWIENIA
    Money net;          // SUMANETTO
    Money vat;          // SUMAVAT
    Money gross;        // SUMABRUTTO
    QString paymentForm = QStringLiteral("G"); // FORMAPLATNOSCI
    QDate dueDate;      // TERMINPLATNOSCI
    QString paid = QStringLiteral("T");    // ZAPLACONO
    QString printed = QStringLiteral("N"); // DRUKOWANA: 'N', 'T' or 'D'
    QString fiscal;     // STATUS, 'T' once a fiscal receipt was printed
    QVariant stamp;
    QString buyer; // the patient's surname and first name, as read

    bool isVatInvoice() const { return kind == QLatin1String("F"); }
};

// Which amount of a line was typed (FPOZYCJE.STATUS "0"-"3", "A" none).
enum class AmountKind { GrossPrice = 0, NetPrice = 1, GrossValue = 2, NetValue = 3, None = -1 };

// One invoice line (FPOZYCJE).
struct InvoiceLine
{
    int id = 0;
    int invoice = 0; // FAKTURA, stored as the invoice ID's decimal text
    int number = 0;  // LP
    QString name;    // POZYCJA
    QString pkwiu;   // SWW
    QString unit = QStringLiteral("szt."); // JM
    QString quantity = QStringLiteral("1"); // ILOSC, as text
    Money netPrice;   // CENANETTO
    Money grossPrice; // CENABRUTTO
    Money netValue;   // WARTOSCNETTO
    Money grossValue; // WARTOSCBRUTTO
    QString rate;     // STAWKAVAT
    Money vat;        // KWOTAVAT
    QString status;   // which amount was typed; empty for the lines made from visits
    QVariant stamp;
};

} // namespace vortan::billing
