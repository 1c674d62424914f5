#pragma once

#include "schedule/appointmentstore.h"
#include "schedule/appointmentweek.h"

#include <QPoint>
#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QCheckBox;
class QLineEdit;
class QToolBar;

namespace vortan::store {
class DataStore;
}

namespace vortan::schedule {

class PatientPicker;
class WeekPickerWindow;
class DoctorLegendWindow;
class WeekGridModel;
class WeekGridView;

// The TERMINARZ page: a week of the current doctor's slots. The receptionist books the chosen
// patient, writes notes, moves and deletes bookings; the changes are kept in memory and written
// by " Zapisz", when the page is left, and before another week or doctor is shown.
class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Select, Book, Notes, Move, Delete };

    explicit SchedulePage(store::DataStore *store, QWidget *parent = nullptr);

    // The page's tool bar: " Zapisz" and the modes. The rest ("Zajętość", the patient, " Dopisz
    // Pacjenta", the multi-note text) stands in a second row on the page itself, so that every
    // command shows on the smallest screen.
    void populateToolBar(QToolBar *bar);
    QToolBar *secondToolBar() const { return m_secondBar; }
    // Adds a command to the second row, before the multi-note text.
    void addSecondRowWidget(QWidget *widget);
    void setLegendForm(DoctorLegendWindow *legend);

    // Entering the page: select mode, no occupancy view, the register's patient to book, the
    // week read again and the present slot selected.
    void activate(int registerPatient);
    // Leaving the page: unsaved changes are written. False when that failed (they are kept).
    bool leave() { return save(); }

    // Lays out this week with the day settings in force; every slot empty.
    void drawWeek(const QDate &day);
    bool isDrawn() const { return m_week.isDrawn(); }
    // Reads the shown week again; unsaved changes are saved first. False when that save failed:
    // the week then stays as it is.
    bool loadWeek();
    // The slot length or the hours changed: the shown week is laid out again with them, after its
    // unsaved changes are written (when that fails it stays as it is until the next week shown).
    void applyDaySettings();
    // Shows another week: saves first, then draws and reads the week of the day.
    bool pickWeek(const QDate &day);
    // Writes the changes; true when nothing is left unsaved.
    bool save();
    // Spreads the columns and rows over the space the page has.
    void layoutGrid();
    void selectPresentSlot(const QTime &now);

    void setPatientToBook(int id);
    // A patient found or added in the quick-add window: booked from now on, and chosen as in the picker.
    void choosePatient(int id);
    int patientToBook() const;
    Mode mode() const;
    void setMode(Mode mode);

    // The gestures on the grid, as the mouse makes them: cells as (column 1–7, row 1–N), 0/0 off
    // the cells.
    void pressCell(QPoint cell);
    void releaseCell(QPoint cell);
    void clickCell(QPoint cell);
    void doubleClickCell(QPoint cell);

    const AppointmentWeek &week() const { return m_week; }
    WeekGridView *grid() const { return m_grid; }
    WeekGridModel *gridModel() const { return m_model; }
    QAction *saveAction() const { return m_save; }
    QAction *addPatientAction() const { return m_addPatient; }
    QAction *modeAction(Mode mode) const { return m_modes.value(mode); }
    PatientPicker *patientPicker() const { return m_picker; }
    QLineEdit *multiNoteField() const { return m_multiNote; }
    QCheckBox *occupancyBox() const { return m_occupancy; }
    // The cell pop-up menu as it would open on the cell (for its states).
    QMenu *cellMenu(QPoint cell);

signals:
    void openCardRequested(int patientId);
    void patientChosen(int patientId);
    void quickAddRequested(int patientId); // the picker's quick search and add, starting at the patient
    void addPatientRequested();            // " Dopisz Pacjenta": a new patient's card
    void refreshRequested(const QString &prefix);
    void todaySaved();       // a save changed today's appointments: the start page reloads
    void occupancyClosed();  // the start page reloads a moment later

public slots:
    void showOccupancy(); // "Zajętość" ticked or not
    void openWeekPicker();
    void showPatientCard();
    void editNote();
    void deleteNote();

private:
    // While a question or a menu is open the week stays as it is: a refresh waits until it closes.
    class Busy
    {
    public:
        explicit Busy(SchedulePage *page) : m_page(page) { ++m_page->m_busy; }
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        SchedulePage *m_page;
    };

    void createActions();
    void reloadIfUnchanged();
    // The week shown is the current doctor's and was read completely; reads it again when not.
    bool ensureCurrent();
    void showWeek();
    void setModified();
    void book(QPoint cell);
    void writeNote(QPoint cell);
    void dropOn(QPoint cell);
    void setOccupancyShown(bool on);
    void refreshOccupancy(); // the colours of the week shown, read again
    QPoint currentCell() const;
    bool ask(AppointmentWeek::Outcome outcome);

    store::DataStore *m_store;
    AppointmentStore m_appointments;
    AppointmentWeek m_week;
    WeekGridModel *m_model;
    WeekGridView *m_grid;
    DoctorLegendWindow *m_legend = nullptr;
    QAction *m_save;
    QAction *m_addPatient;
    QActionGroup *m_modeGroup;
    QVector<QAction *> m_modes;
    PatientPicker *m_picker;
    QLineEdit *m_multiNote;
    QCheckBox *m_occupancy;
    QToolBar *m_secondBar;
    int m_notesAt = 0;
    QMenu *m_menu = nullptr;
    QPoint m_menuCell;
    int m_busy = 0;
    bool m_reloadPending = false;
    bool m_saving = false;
    bool m_needsReload = false; // the last read failed: nothing is edited before a good one
    int m_weekDoctor = 0;       // whose week the grid holds
};

} // namespace vortan::schedule
