#pragma once

#include "billing/fiscal/fiscalprinter.h"
#include "billing/fiscal/fiscalsettings.h"
#include "billing/fiscal/receiptjob.h"
#include "billing/invoicerepository.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace vortan {
class BusyCursor;
}

namespace vortan::billing {

class RateListModel;
class ReceiptLinesModel;

// The fiscal receipt of one invoice on the POSNET Thermal printer (TParagonForm): the invoice's
// lines, the amount paid and the till, sending; and the printer's settings: port, speed, the VAT
// rates under its letters and a test of its customer display. Works without waiting on the
// printer: every call is answered by a signal while the window stays responsive.
class ReceiptWindow : public QDialog
{
    Q_OBJECT
public:
    // printer: the printer to use (tests give a simulated one); none: a POSNET Thermal on the
    // settings' serial port.
    explicit ReceiptWindow(store::RecordStore *store, FiscalPrinter *printer = nullptr, QWidget *parent = nullptr);
    ~ReceiptWindow() override;

    // The window for the invoice, shown over the parent and deleted when closed; nothing (after
    // saying why) when the invoice cannot be read. Connect to invoiceFiscalised() to refresh a list.
    static ReceiptWindow *openFor(store::RecordStore *store, int invoice, QWidget *parent);

    // Reads the settings and the invoice and prepares the window; the port opens once the window
    // is up. False (after saying why) when the invoice cannot be read.
    bool openInvoice(int invoice);

    bool isOnSettingsPage() const;
    QString progressText() const; // status panel 0
    QString statusText() const;   // status panel 1
    bool isPrinting() const;
    ReceiptLinesModel *lineModel() const { return m_lineModel; }

signals:
    // The invoice is marked as fiscalised.
    void invoiceFiscalised(int invoice);

public slots:
    void openPort();
    void printReceipt();
    void sendToDisplay();
    void addRate();
    void removeRate();
    void saveRates();

    void done(int result) override;

private:
    void showReply(const FiscalReply &reply);
    void showCode(int code);
    void changePort();
    void changeSpeed();
    void showLines();
    void finishReceipt(const ReceiptJob::Outcome &outcome);
    void setPrinting(bool printing);
    void updateButtons();

    InvoiceRepository m_repository;
    FiscalPrinter *m_printer;
    ReceiptJob *m_job;
    Invoice m_invoice;
    QList<InvoiceLine> m_lines;
    RateLetters m_rates;
    bool m_ratesChanged = false;
    QString m_openPort;  // the port the printer was opened on; empty while closed
    QString m_triedPort; // the port last tried, opened or not
    std::unique_ptr<BusyCursor> m_busy;

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_number = nullptr;
    QTableView *m_lineView = nullptr;
    ReceiptLinesModel *m_lineModel = nullptr;
    QLineEdit *m_total = nullptr;
    QLineEdit *m_paid = nullptr;
    QLineEdit *m_till = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
    QComboBox *m_port = nullptr;
    QComboBox *m_speed = nullptr;
    QLineEdit *m_display1 = nullptr;
    QLineEdit *m_display2 = nullptr;
    QPushButton *m_send = nullptr;
    QTableView *m_rateView = nullptr;
    RateListModel *m_rateModel = nullptr;
    QLineEdit *m_rateBox = nullptr;
    QPushButton *m_addRate = nullptr;
    QPushButton *m_saveRates = nullptr;
    QPushButton *m_removeRate = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace vortan::billing
