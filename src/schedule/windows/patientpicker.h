#pragma once

#include <QComboBox>
#include <QTimer>

namespace vortan::store {
class Dataset;
class DataStore;
} // namespace vortan::store

namespace vortan::schedule {

// The patient the appointment book books: a drop-down list of every patient (surname, first name
// and date of birth) over the second shared patient list. A right click asks for the quick search
// and quick add of patients, which the main window opens. Typing chooses the first patient whose
// surname begins with what was typed, found through the register's look-up.
class PatientPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit PatientPicker(store::DataStore *store, QWidget *parent = nullptr);

    int patientId() const { return m_patient; }
    // Shows the patient; 0 or a patient not in the register leaves the picker empty.
    void setPatient(int id);
    // A patient chosen in the quick-add window: shown (read with the list when he is new) and
    // announced as chosen here.
    void choose(int id);
    // The text typed so far; forgotten when the typing pauses.
    QString typedText() const { return m_typed; }
    void showPopup() override; // the list is read when it is first opened

signals:
    void patientChosen(int id);         // chosen by the user, here or in the quick-add window
    void quickAddRequested(int current); // right click: the quick search, starting at this patient

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ensureOpen();
    // Takes a typed key: true when it was part of the surname typed.
    bool typeAhead(QKeyEvent *event);
    void goToTyped();

    store::DataStore *m_store;
    store::Dataset *m_list;
    int m_patient = 0;
    QString m_typed;
    QTimer *m_typingPause;
};

} // namespace vortan::schedule
