#pragma once

#include "billing/invoicerepository.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QVBoxLayout;

namespace vortan::visits {
class VatRatePicker;
}

namespace vortan::billing {

class InvoiceLineModel;

// The invoice window: header, payment, lines with their editor, totals and the numbering panel.
// A new invoice (just made from visits) that is closed without saving is thrown away with its
// lines, and the cost lines it took become invoiceable again.
class InvoiceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InvoiceWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // Shows the stored invoice; false (after the message) when it cannot be read.
    bool openInvoice(int id, bool isNew = false, const QList<int> &capturedCostLines = {});
    const Invoice &invoice() const { return m_invoice; }
    bool isNewInvoice() const { return m_isNew; }

    QTableView *linesView() const { return m_lines; }
    InvoiceLineModel *lineModel() const { return m_lineModel; }
    QGroupBox *lineEditor() const { return m_editor; }
    QGroupBox *numberingPanel() const { return m_numbering; }
    QString totalsText() const;

    // Shows Drukuj once somebody prints what printRequested() names.
    void setPrintAvailable(bool available);

public slots:
    void addLine();
    void editLine();
    void deleteLine();
    void saveLine();
    void cancelLine();
    void recomputeLine();
    void recalculateTotals();
    void showNumberingPanel();
    void chooseNumberingMode();
    void updateNumberExample();
    void saveNumbering();
    void cancelNumbering();
    void choosePaymentForm();
    void printInvoice(); // Drukuj: what the window holds is stored first, then printed
    void reject() override; // Zamknij and Escape: close with the closing question

signals:
    void invoiceChanged(int invoice); // written or deleted: the list follows
    void printRequested(int invoice);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *layout);
    void buildLines(QVBoxLayout *layout);
    void buildEditor(QVBoxLayout *layout);
    void buildNumbering(QVBoxLayout *layout);
    void showHeader();
    void showTitle();
    void reloadLines(int keepLine);
    void showLines(const QList<InvoiceLine> &lines, int keepLine);
    void showTotals(Money net, Money vat, Money gross);
    Invoice headerFromFields() const;
    bool headerChanged() const;
    bool mayClose();
    int currentLineRow() const;
    AmountKind chosenKind() const;

    InvoiceRepository m_repository;
    Invoice m_invoice;
    bool m_isNew = false;
    QList<int> m_captured;
    InvoiceLine m_editing;

    QLabel *m_numberLabel = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_place = nullptr;
    QDateEdit *m_saleDate = nullptr;
    QDateEdit *m_issueDate = nullptr;
    QComboBox *m_paymentForm = nullptr;
    QDateEdit *m_dueDate = nullptr;
    QSpinBox *m_days = nullptr;
    QLabel *m_daysLabel = nullptr;
    QComboBox *m_printed = nullptr;
    QCheckBox *m_paid = nullptr;
    QLabel *m_buyer = nullptr;
    QPushButton *m_print = nullptr;

    QTableView *m_lines = nullptr;
    InvoiceLineModel *m_lineModel = nullptr;
    QLabel *m_lineCount = nullptr;
    QPushButton *m_addLine = nullptr;
    QPushButton *m_editLine = nullptr;
    QPushButton *m_deleteLine = nullptr;
    QLabel *m_totalNet = nullptr;
    QLabel *m_totalVat = nullptr;
    QLabel *m_totalGross = nullptr;

    QGroupBox *m_editor = nullptr;
    QComboBox *m_name = nullptr;
    QLineEdit *m_pkwiu = nullptr;
    QLineEdit *m_quantity = nullptr;
    QComboBox *m_unit = nullptr;
    visits::VatRatePicker *m_rate = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_kind = nullptr;
    QLabel *m_computed = nullptr;
    QPushButton *m_saveLine = nullptr;

    QGroupBox *m_numbering = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_pattern = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_suffix = nullptr;
    QLabel *m_example = nullptr;

    StandardNames m_names;
};

} // namespace vortan::billing
