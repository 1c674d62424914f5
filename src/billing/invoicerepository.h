#pragma once

#include "invoice.h"
#include "invoicelines.h"

#include "store/recordstore.h"

#include <QList>

#include <optional>

namespace vortan::billing {

// Which invoices the FAKTURY list shows.
struct InvoiceFilter
{
    int patient = 0; // 0: every patient
    enum class Paid { Any, Paid, NotPaid };
    Paid paid = Paid::Any;
    QString printed; // empty: any; else 'N', 'T' or 'D'
    std::optional<QDate> issueDate;
    std::optional<QDate> issuedFrom; // a period of issue dates (the accountant's list)
    std::optional<QDate> issuedTo;
};

// One row of the invoice list.
struct InvoiceListRow
{
    int id = 0;
    QString number;
    QDate issueDate;
    QDate saleDate;
    Money net;
    Money vat;
    Money gross;
    QString paid;
    QString printed;
    QString surname;
    QString firstName;
    QString kind;
    QString fiscal;
    int patient = 0;
};

// The numbering settings of the configuration row.
struct NumberingSettings
{
    QString mode;   // FAKTURANUMBERMODE
    QString mask;   // FAKTURANUMBERMASK
    QString prefix; // FAKTURAPREFIX
    QString suffix; // FAKTURASUFFIX
};

// What a new invoice is created with, besides its patient.
struct NewInvoice
{
    int patient = 0;
    QDate today = QDate::currentDate();
    QString place;        // OWNERMIASTO
    bool vatPayer = true; // OWNERVATPAYER
};

// An invoice with its totals after a write.
struct InvoiceWritten
{
    Money net;
    Money vat;
    Money gross;
    QVariant stamp;
};

// Invoices and their lines. Every write that touches several rows is one transaction.
class InvoiceRepository
{
public:
    explicit InvoiceRepository(store::RecordStore *store);

    store::RecordStore *store() const { return m_store; }

    std::optional<NumberingSettings> numberingSettings(QString *error = nullptr) const;

    // Stores a new invoice at once with its ID and number. Numbering is serialised between
    // workstations by locking the configuration row, and the number is taken and stored in the same
    // transaction, so no two invoices ever share an ID or a number. Joins the caller's transaction
    // when there is one (the invoice made from visits stores its lines in it too).
    std::optional<Invoice> create(const NewInvoice &fresh, QString *error);

    std::optional<Invoice> load(int id, QString *error = nullptr) const;
    // Whether the patient has any visit (an invoice is made from visits).
    bool hasVisits(int patient) const;
    QList<InvoiceLine> lines(int invoice, QString *error = nullptr) const;
    QList<InvoiceListRow> list(const InvoiceFilter &filter, QString *error = nullptr) const;
    // Totals per VAT rate of each listed invoice, by invoice ID.
    QHash<int, Lines::Totals> rateTotals(const InvoiceFilter &filter, QString *error = nullptr) const;

    // Writes what the invoice window edits (place, sale date, payment, paid, printed), only while
    // the invoice carries the stamp it was read with; the invoice gets its new stamp.
    store::WriteResult save(Invoice &invoice);
    // The numbering panel's Zapisz: the number formatted again with the given settings, the mode
    // letter stored, and the settings written to the configuration row; one transaction.
    store::WriteResult renumber(Invoice &invoice, const NumberingSettings &settings);
    // The printed number of the invoice under these settings (the panel's example).
    static QString numberFor(const Invoice &invoice, const NumberingSettings &settings, bool insidePanel);

    // Stores the line (new under NextId with the next LP, or by ID and stamp) and the invoice's
    // totals, in one transaction.
    std::optional<InvoiceWritten> saveLine(InvoiceLine &line, QString *error);
    std::optional<InvoiceWritten> removeLine(int line, int invoice, QString *error);
    // Writes the totals of the stored lines when one of them differs from the invoice's.
    std::optional<InvoiceWritten> recalculate(int invoice, QString *error);

    // Deletes the invoice with its lines in one transaction; cost lines stay marked as invoiced.
    bool remove(int invoice, QString *error);
    // Throws a new invoice away as if it had never been made: its lines, the invoice, and the
    // invoiced mark of exactly the cost lines it captured; one transaction.
    bool abandon(int invoice, const QList<int> &capturedCostLines, QString *error);

private:
    std::optional<InvoiceWritten> writeTotals(int invoice, QString *error);

    store::RecordStore *m_store;
};

} // namespace vortan::billing
