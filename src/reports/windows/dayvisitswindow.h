#pragma once

#include "reports/reportjob.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Drukuj zestawienie wizyt z dnia": the visits of a day or of a period.
class DayVisitsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DayVisitsWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // Both dates today.
    void reset(const QDate &today);

    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QPushButton *printButton() const { return m_print; }

signals:
    void reportReady(const vortan::reports::ReportJob &report);

public slots:
    void printVisits();

private:
    store::RecordStore *m_store;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_print;
};

} // namespace vortan::reports
