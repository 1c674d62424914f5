#pragma once

#include "reports/reportjob.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Obroty wybranego Pacjenta": the period for the turnover of the patient chosen in the register.
class PatientTurnoverWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PatientTurnoverWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // For the patient now chosen (0: none): from 1 January to today. Without a patient the window
    // says so and cannot print.
    void reset(int patient, const QDate &today);

    QLabel *patientLabel() const { return m_patientName; }
    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QPushButton *printButton() const { return m_print; }
    QLabel *statusLine() const { return m_status; }

signals:
    void reportReady(const vortan::reports::ReportJob &report);

public slots:
    void printTurnover();

private:
    store::RecordStore *m_store;
    int m_patient = 0;
    QLabel *m_patientName;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_print;
    QLabel *m_status;
};

} // namespace vortan::reports
