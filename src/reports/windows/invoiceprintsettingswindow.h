#pragma once

#include "billing/invoiceprintout.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QPrinter;
class QPushButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Ustawienia wydruku": the step between an invoice and the printer. Prints the original and then
// the copy in one job, or shows the invoice in the preview; after a print that went through, the
// invoice is marked as printed (the next print is a duplicate) and the fiscal receipt may follow.
class InvoicePrintSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InvoicePrintSettingsWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // Sets the window up for the invoice; false (after the message) when it cannot be printed.
    bool openInvoice(int invoiceId);
    int invoiceId() const { return m_invoiceId; }

    // Whether anybody takes up receiptRequested(); without it the fiscal box stays off.
    void setReceiptAvailable(bool available);

    QCheckBox *neutralMarksBox() const { return m_neutral; }
    QCheckBox *duplicateBox() const { return m_duplicate; }
    QCheckBox *fiscalBox() const { return m_fiscal; }

    // Both passes on the printer as it is set up, one copy each; true when the printer took them.
    // Marks the invoice and asks for the receipt only then.
    bool printOn(QPrinter &printer);

public slots:
    void print();       // "Drukuj (Ctrl-P)": the printer dialog, then printOn
    void showPreview(); // "Podgląd": the preview window, nothing recorded

signals:
    void receiptRequested(int invoiceId);
    void invoicePrinted(int invoiceId);

private:
    std::optional<billing::InvoicePrintout> readInvoice();
    void updateFiscalBox(bool hasReceipt);

    store::RecordStore *m_store;
    int m_invoiceId = 0;
    bool m_receiptAvailable = false;
    QCheckBox *m_neutral = nullptr;
    QCheckBox *m_duplicate = nullptr;
    QCheckBox *m_fiscal = nullptr;
};

} // namespace vortan::reports
