#pragma once

#include "patients/patientlistquery.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vortan::patients {

// "Wyszukaj Pacjentów": the detailed search of the patient register. It only gathers what the
// user wants found; the register page runs the search and tells the window when it is done. The
// window stays open over the page, so a search can be refined and run again.
class PatientSearchWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PatientSearchWindow(QWidget *parent = nullptr);

    SearchCriteria criteria() const;
    bool isSearching() const;

    QLineEdit *surnameField() const { return m_surname; }
    QLineEdit *firstNameField() const { return m_firstName; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *townField() const { return m_town; }
    QLineEdit *telephoneField() const { return m_telephone; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *peselField() const { return m_pesel; }
    QLineEdit *nipField() const { return m_nip; }
    QComboBox *systemField() const { return m_system; }
    QLineEdit *numberField() const { return m_number; }
    QPushButton *searchButton() const { return m_search; }
    QProgressBar *busyIndicator() const { return m_busy; }

signals:
    void searchRequested(const vortan::patients::SearchCriteria &criteria);

public slots:
    void startSearch();
    // The page has shown the result (or reported its failure): the window is ready again.
    void searchFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_surname, *m_firstName, *m_address, *m_town, *m_telephone, *m_email, *m_pesel, *m_nip;
    QComboBox *m_system;
    QLineEdit *m_number;
    QPushButton *m_search;
    QPushButton *m_close;
    QProgressBar *m_busy;
};

} // namespace vortan::patients
