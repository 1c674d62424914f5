#pragma once

#include "visits/visitrepository.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace vortan::store {
class DataStore;
class Dataset;
}

namespace vortan::visits {

class VisitListModel;
class VisitWindow;

// The WIZYTY page: the visits of the current patient (or of everybody, or of one day), the
// visits left without a patient, and adding, editing and deleting visits. The list is read through
// the shared list `WizytyQ`, so a refresh of "WIZYTY" from this or another workstation shows it
// again.
class VisitsPage : public QWidget
{
    Q_OBJECT
public:
    explicit VisitsPage(store::DataStore *store, QWidget *parent = nullptr);

    // The page has come to the front for this patient and this workstation's doctor.
    void activate(int patient, int doctor);
    int patient() const { return m_patient; }

    QTableView *list() const { return m_list; }
    VisitListModel *model() const { return m_model; }
    VisitWindow *visitWindow() const { return m_window; }
    int currentVisit() const; // 0 when no row is current
    bool showingOrphans() const { return m_orphans; }
    QString listHint() const;

public slots:
    void runFilter();          // the list again, keeping the current visit when still listed
    void chooseSelectedDate(); // "Wybrany Termin": today, focused
    void showOrphanVisits();   // visits whose patient no longer exists, after asking
    void addVisit();
    void editVisit();
    void deleteVisit();
    void showHistory();
    // " Drukuj": the visit chosen in the list, to be printed.
    void printVisit();

signals:
    // The visit's sheet is to be shown in the preview (from the list or from the visit window).
    void printRequested(int visitId);
    // Other views of the named data read it again (the catalogue and dictionary windows' changes).
    void refreshRequested(const QString &prefix);
    // " Historia": the history of the selected visit's patient (0 for a visit left without one).
    void historyRequested(int patientId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readList(const VisitFilter &filter);
    void showListRead();
    void showRows(const QList<VisitListRow> &rows, int keep);
    void updateButtons();
    void openWindow(bool ok);

    store::DataStore *m_store;
    store::Dataset *m_listQuery;
    VisitRepository m_repository;
    int m_patient = 0;
    int m_doctor = 0;
    bool m_orphans = false;

    QLabel *m_filterCaption = nullptr;
    QRadioButton *m_onePatient = nullptr;
    QRadioButton *m_allPatients = nullptr;
    QRadioButton *m_anyDate = nullptr;
    QRadioButton *m_oneDate = nullptr;
    QDateEdit *m_date = nullptr;
    QTableView *m_list = nullptr;
    VisitListModel *m_model = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_history = nullptr;
    QPushButton *m_print = nullptr;
    VisitWindow *m_window = nullptr;
};

} // namespace vortan::visits
