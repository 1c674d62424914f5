#pragma once

#include "reports/reportjob.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Zestawienie ilościowe": the kind of entries and the period to count them in.
class QuantitySummaryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QuantitySummaryWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // As the window opens: no kind chosen, from a month ago to today.
    void reset(const QDate &today);

    QComboBox *kindList() const { return m_kind; }
    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QPushButton *printButton() const { return m_print; }

signals:
    void reportReady(const vortan::reports::ReportJob &report);

public slots:
    void printSummary();

private:
    void enablePrint();

    store::RecordStore *m_store;
    QComboBox *m_kind;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_print;
};

} // namespace vortan::reports
