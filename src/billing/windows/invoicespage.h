#pragma once

#include "billing/invoicerepository.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vortan::billing {

class InvoiceListModel;
class InvoiceWindow;

// The FAKTURY page: the invoices of the current patient (or of everybody), filtered by payment,
// print status and issue date; making an invoice from the patient's visits, opening and deleting one.
class InvoicesPage : public QWidget
{
    Q_OBJECT
public:
    explicit InvoicesPage(store::RecordStore *store, QWidget *parent = nullptr);

    // The page has come to the front, or the current patient changed while it is there.
    void activate(int patient);

    QTableView *list() const { return m_list; }
    InvoiceListModel *model() const { return m_model; }
    InvoiceWindow *invoiceWindow() const { return m_window; }
    QString listHint() const;
    int currentInvoice() const; // 0 when no row is current

    // Shows " Drukuj" here and in the invoice window once somebody prints what printRequested()
    // names.
    void setPrintAvailable(bool available);

signals:
    // The fiscal receipt of the invoice is asked for.
    void receiptRequested(int invoice);

public slots:
    void runFilter(int keepInvoice = 0);
    void findNumber(const QString &text);
    void switchFilter(bool on);
    void addInvoice();  // an invoice from the patient's cost lines not yet invoiced
    void editInvoice();
    void deleteInvoice();
    void printInvoice(); // " Drukuj": the selected invoice

signals:
    void printRequested(int invoice);

private:
    void updateButtons();
    void openWindow(int invoice, bool isNew, const QList<int> &captured);

    InvoiceRepository m_repository;
    int m_patient = 0;

    QComboBox *m_patients = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_filter = nullptr;
    QComboBox *m_paid = nullptr;
    QComboBox *m_printed = nullptr;
    QDateEdit *m_date = nullptr;
    QTableView *m_list = nullptr;
    InvoiceListModel *m_model = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_receipt = nullptr;
    InvoiceWindow *m_window = nullptr;
};

} // namespace vortan::billing
