#pragma once

#include "reports/reportjob.h"
#include "reports/visitstatistics.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// "Statystyka": counts the visits of a period by the patients' sex and age, and prints the counts.
class StatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StatisticsWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // As the window opens: from 1 January to today, no criteria, nothing counted.
    void reset(const QDate &today);
    // The criteria as the fields hold them.
    VisitStatistics::Criteria criteria() const;

    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QRadioButton *anySexOption() const { return m_anySex; }
    QRadioButton *bySexOption() const { return m_bySex; }
    QComboBox *sexList() const { return m_sex; }
    QCheckBox *ageBox() const { return m_byAge; }
    QComboBox *operatorList() const { return m_operator; }
    QSpinBox *yearsField() const { return m_years; }
    QLineEdit *allField() const { return m_all; }
    QLineEdit *matchingField() const { return m_matching; }
    QPushButton *countButton() const { return m_count; }
    QPushButton *printButton() const { return m_print; }

signals:
    void reportReady(const vortan::reports::ReportJob &report);

public slots:
    void countVisits();
    void printResults();

private:
    void criteriaChanged();
    void enableSex();
    void enableAge();

    store::RecordStore *m_store;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QRadioButton *m_anySex;
    QRadioButton *m_bySex;
    QComboBox *m_sex;
    QCheckBox *m_byAge;
    QComboBox *m_operator;
    QSpinBox *m_years;
    QLabel *m_yearsWord;
    QLineEdit *m_all;
    QLineEdit *m_matching;
    QPushButton *m_count;
    QPushButton *m_print;
    // What was counted, printed by "Wydrukuj wyniki".
    VisitStatistics::Criteria m_counted;
    VisitStatistics::Counts m_counts;
};

} // namespace vortan::reports
