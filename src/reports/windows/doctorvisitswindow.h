#pragma once

#include "reports/reportjob.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Zestawienie wizyt Lekarza": today's visits for anybody, a period's for the current doctor with
// his password.
class DoctorVisitsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DoctorVisitsWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // As the window opens for the doctor now current: today's report, the period this month.
    void reset(int currentLid, const QDate &today);

    QRadioButton *todayOption() const { return m_todayOption; }
    QRadioButton *periodOption() const { return m_period; }
    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *printButton() const { return m_print; }

signals:
    void reportReady(const vortan::reports::ReportJob &report);

public slots:
    void printVisits();

private:
    void enablePeriod();

    store::RecordStore *m_store;
    int m_lid = 0;
    QDate m_today;
    QRadioButton *m_todayOption;
    QRadioButton *m_period;
    QGroupBox *m_periodGroup;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_password;
    QPushButton *m_print;
};

} // namespace vortan::reports
