#pragma once

#include "patients/patientlistquery.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableView;
class QTimer;

namespace vortan::store {
class Dataset;
class DataStore;
}

namespace vortan::patients {

class OnScreenKeyboard;
class PatientSearchWindow;

// The PACJENCI page: the register's list narrowed by the beginnings of the surname and first name,
// sorted by a click on a column title, the preview of the selected patient behind a cover while
// the selection settles, and the register's actions.
class PatientsPage : public QWidget
{
    Q_OBJECT
public:
    explicit PatientsPage(store::DataStore *store, QWidget *parent = nullptr);

    QList<QAction *> toolBarActions() const { return m_actions; }
    QAction *action(const QString &name) const; // by its first caption without blanks around it

    // Imaging mode 2 keeps the case typed in the two search fields; every other mode capitals.
    void setImagingMode(const QString &mode);
    void setAttachmentsFolder(const QString &folder) { m_attachmentsFolder = folder; }
    // The page has come to the front: the selection step runs, the list gets the focus.
    void activate();
    // Moves the list to the patient, resetting a filter that hides him; the selection step follows.
    bool selectPatient(int id);
    // The selection step again, after the search timer: the patient's data may have changed.
    void reselect();

    QTimer *searchTimer() const { return m_searchTimer; } // the selection step, 500 ms after a move
    QTimer *filterTimer() const { return m_filterTimer; } // the name filter, 500 ms after typing

    QTableView *list() const { return m_list; }
    QLineEdit *surnameFilter() const { return m_surname; }
    QLineEdit *firstNameFilter() const { return m_firstName; }
    bool coverShown() const;
    bool searching() const { return m_searching; }
    int shownPatient() const { return m_lastShown; }
    QString previewText(const QString &label) const; // the preview field under a label
    bool noStatementShown() const;
    const SortState &sortState() const { return m_sort; }

signals:
    void captionChanged(const QString &caption);
    void openCardRequested(int patientId); // 0: a new patient
    void interviewRequested(int patientId);
    void statementRequested(int patientId);
    void refreshRequested(const QString &prefix);

public slots:
    void followCurrentRow();    // the list moved: the cover until the selection step has run
    void showSelectedPatient(); // the selection step: preview, caption and buttons of the row's patient
    void applyNameFilter();     // the list narrowed to the typed beginnings of the names
    void sortBy(SortKey key);
    void addPatient();
    void openPatient();
    void deletePatient();
    void searchOrCancelSearch(); // " Wyszukaj" opens the search window; while a result is shown it cancels it
    void writeEmail();           // the mail program for the preview's address

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFilterRow();
    QWidget *buildPreview();
    void createActions();
    bool openList(const PatientListQuery &query);
    int listId() const;
    void showPatient(int id);
    void layoutColumns();
    void applySearch(const SearchCriteria &criteria);
    void cancelSearch();
    void setPatientButtons(bool enabled);

    store::DataStore *m_store;
    QTimer *m_searchTimer;
    QTimer *m_filterTimer;
    SortState m_sort;
    bool m_searching = false;
    int m_lastShown = 0;
    QString m_attachmentsFolder;
    bool m_keepCase = false;

    QLineEdit *m_surname = nullptr;
    QLineEdit *m_firstName = nullptr;
    QTableView *m_list = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QCheckBox *m_insured = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_noStatement = nullptr;
    QList<QAction *> m_actions;
    QPointer<OnScreenKeyboard> m_keyboard;
    QPointer<PatientSearchWindow> m_searchForm;
};

} // namespace vortan::patients
