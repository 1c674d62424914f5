#pragma once

#include "patients/patientregister.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSqlQueryModel;
class QTableView;

namespace vortan::store {
class Dataset;
class DataStore;
} // namespace vortan::store

namespace vortan::patients {

// "Wyszukiwanie / Dopisywanie Pacjentów": the appointment book's quick way to find a patient in
// the shared patient list, or to add a new one with just his name and date of birth.
class QuickAddWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QuickAddWindow(store::DataStore *store, QWidget *parent = nullptr);

    // The ID of the list's current patient; 0 when there is none.
    int selectedPatientId() const;
    // Moves the list to the patient; false (and the list stays) when he is not in it.
    bool selectPatient(int id);

    QTableView *list() const { return m_list; }
    QLineEdit *searchSurnameField() const { return m_searchSurname; }
    QLineEdit *searchFirstNameField() const { return m_searchFirstName; }
    QLineEdit *surnameField() const { return m_surname; }
    QLineEdit *firstNameField() const { return m_firstName; }
    QLineEdit *birthDateField() const { return m_birthDate; }
    QPushButton *addButton() const { return m_add; }

signals:
    // A patient was added and the list stands on him.
    void patientAdded(int id);

public slots:
    // "Załóż nową Kartę Pacjenta": stores the patient of the three fields and moves the list to him.
    void addPatient();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSqlQueryModel *patients() const;
    // The first row of the list whose column begins with the text, both upper-cased alike; -1
    // when there is none.
    int firstRowStartingWith(const QString &column, const QString &text) const;
    void goToFirstStartingWith(const QString &column, const QString &text);
    void goToRow(int row); // a row of the shared list

    store::DataStore *m_store;
    store::Dataset *m_dataset;
    PatientRegister m_register;
    QSortFilterProxyModel *m_columns; // the shared list as the grid shows it
    QTableView *m_list;
    QLineEdit *m_searchSurname, *m_searchFirstName;
    QLineEdit *m_surname, *m_firstName, *m_birthDate;
    QPushButton *m_add;
};

} // namespace vortan::patients
