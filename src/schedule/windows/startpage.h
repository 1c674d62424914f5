#pragma once

#include "schedule/appointmentstore.h"
#include "schedule/daylist.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>

class QMenu;
class QTableView;

namespace vortan::store {
class DataStore;
}

namespace vortan::schedule {

// The day list as a table: "Czas", "Pacjent", "Notatka", one row per slot.
class DayListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<DayListRow> &rows);
    const QList<DayListRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<DayListRow> m_rows;
};

// The START page: the current doctor's appointments of today, one row per slot, with the row of
// the slot under way selected. A timer wakes it at every slot start.
class StartPage : public QWidget
{
    Q_OBJECT
public:
    explicit StartPage(store::DataStore *store, QWidget *parent = nullptr);

    // The rows of the day's slots (at start-up and after the hours or the slot length changed).
    void buildRows(const config::DaySettings &day);
    // Fills the rows with today's appointments of the current doctor.
    void loadToday();
    void selectPresentSlot(const QTime &now);
    // The alarm at the next slot start, from now on.
    void startClock();

    QTableView *list() const { return m_list; }
    DayListModel *model() const { return m_model; }
    QMenu *rowMenu(int row); // the pop-up menu as it would open on the row

signals:
    void openCardRequested(int patientId);
    void clockDateChanged(const QString &date); // "dd.mm.yyyy": the clock's hint

public slots:
    void advanceSlotClock();
    void showPatientCard();

private:
    void openRow(int row);

    store::DataStore *m_store;
    AppointmentStore m_appointments;
    config::DaySettings m_day;
    QList<QTime> m_times;
    DayListModel *m_model;
    QTableView *m_list;
    QMenu *m_menu = nullptr;
    int m_menuRow = -1;
    QTimer m_alarm;
};

} // namespace vortan::schedule
