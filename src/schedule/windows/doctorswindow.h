#pragma once

#include "doctorlistmodel.h"

#include "schedule/colortable.h"
#include "schedule/doctor.h"
#include "schedule/doctorrepository.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vortan::store {
class DataStore;
}

namespace vortan::schedule {

// "Lista Lekarzy": the practice's doctors, their levels, passwords and appointment-book colours,
// and the choice of the doctor this workstation works for.
class DoctorsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DoctorsWindow(store::DataStore *store, QWidget *parent = nullptr);

    // Opens the window over the given rectangle, growing to full size in five steps.
    void openGrowing();
    // Re-reads the doctors and the colour table, as opening the window does.
    void reload();

    QTableView *list() const { return m_list; }
    QGroupBox *editPanel() const { return m_editPanel; }
    QGroupBox *passwordPanel() const { return m_passwordPanel; }
    bool selectLid(int lid);
    const ColorTable &colors() const { return m_colors; }

    // What the edit panel shows (tests fill it as a person would type).
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *firstNameField() const { return m_firstName; }
    QComboBox *titleField() const { return m_title; }
    QLineEdit *licenceField() const { return m_licence; }
    QComboBox *levelField() const { return m_level; }
    QPushButton *passwordButton() const { return m_passwordButton; }
    QLineEdit *oldPasswordField() const { return m_oldPassword; }
    QLineEdit *newPasswordField() const { return m_newPassword; }
    QLineEdit *repeatPasswordField() const { return m_repeatPassword; }
    void setEditedColors(quint32 background, quint32 text);

signals:
    // The user accepted another doctor as the current one.
    void currentDoctorChosen(int lid);

public slots:
    void addDoctor();
    void editDoctor();
    void deleteDoctor();
    void chooseDoctorAndClose(); // choose the doctor and close the window
    void leaveEditPanel();       // close the edit panel, asking to save
    void openPasswordPanel();    // "Nadaj hasło" / "Zmień hasło"
    void savePassword();
    void changeLevel(int index);
    void chooseBackgroundColour();
    void chooseTextColour();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildEditPanel();
    QWidget *buildPasswordPanel();
    std::optional<Doctor> selectedDoctor() const;
    void showEditPanel(const QString &title);
    QSize availableSpace() const;
    // Grows the window to what its panels need and moves it wholly onto the screen.
    void keepOnScreen();
    void closeEditPanel();
    void updateButtons();
    void updatePasswordButton();
    void updateColorSample();
    bool editChanged() const;
    Doctor editedDoctor() const;
    bool saveEdit();
    void chooseDoctor();

    store::DataStore *m_store;
    DoctorRepository m_repository;
    DoctorListModel m_model;
    ColorTable m_colors;

    QTableView *m_list;
    QPushButton *m_add, *m_edit, *m_delete, *m_close;
    QGroupBox *m_editPanel;
    QLineEdit *m_name, *m_firstName, *m_licence;
    QComboBox *m_title, *m_level;
    QLabel *m_colorSample;
    QPushButton *m_passwordButton;
    QGroupBox *m_passwordPanel;
    QLineEdit *m_oldPassword, *m_newPassword, *m_repeatPassword;

    Doctor m_editing;
    bool m_isNew = false;
    bool m_colorsChanged = false;
    quint32 m_background = ColorTable::White;
    quint32 m_text = ColorTable::White;
    QTimer m_grow;
    int m_growStep = 0;
};

} // namespace vortan::schedule
