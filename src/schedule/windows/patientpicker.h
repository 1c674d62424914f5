#pragma once

#include <QComboBox>

namespace vortan::store {
class Dataset;
class DataStore;
} // namespace vortan::store

namespace vortan::schedule {

// The patient the appointment book books: a drop-down list of every patient (surname, first name
// and date of birth) over the second shared patient list, read as it is scrolled. A right click
// opens the quick search and quick add of patients.
class PatientPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit PatientPicker(store::DataStore *store, QWidget *parent = nullptr);

    int patientId() const { return m_patient; }
    // Shows the patient; 0 or a patient not in the list leaves the picker empty.
    void setPatient(int id);

signals:
    void patientChosen(int id); // chosen by the user, here or in the quick-add window

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showPopup() override;

private:
    bool ensureOpen();
    int rowOf(int id);
    void openQuickAdd();

    store::DataStore *m_store;
    store::Dataset *m_list;
    int m_patient = 0;
};

} // namespace vortan::schedule
