#pragma once

#include "schedule/reminders.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QWidget;

namespace vortan::store {
class DataStore;
}

namespace vortan::schedule {

// The list of the reminder window: "Nazwisko", "Imię", "Data", "Godzina".
class ReminderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<ReminderRow> &rows);
    const QList<ReminderRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReminderRow> m_rows;
};

// "Przypominam o wizytach przyszłych i zaległych": whom to telephone about an appointment ahead,
// or to call back after a long time without a visit; dials through the desktop's telephony
// program and keeps who was notified in the appointment's history.
class ReminderWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReminderWindow(store::DataStore *store, QWidget *parent = nullptr);

    // How a number is dialled: the desktop's handler of tel: addresses by default.
    using Dialer = std::function<bool(const QUrl &)>;
    void setDialer(Dialer dialer, bool available);
    // Whether the desktop has a program for tel: addresses.
    static bool telephonyAvailable();

    // The date the lists start from until an amount and a unit are chosen.
    void setReferenceDate(const QDate &date);
    QDate referenceDate() const { return m_reference; }
    void chooseMode(ReminderMode mode);
    void chooseAmount(int amount, ReminderUnit unit);
    void setCurrentDoctorOnly(bool only);

    ReminderListModel *model() const { return m_model; }
    QTableView *list() const { return m_list; }
    QComboBox *phones() const { return m_phones; }
    QPushButton *dialButton() const { return m_dial; }
    QPushButton *notifiedButton() const { return m_notified; }
    QPushButton *strikeOffButton() const { return m_strikeOff; }
    QPlainTextEdit *historyEdit() const { return m_history; }
    QPushButton *saveHistoryButton() const { return m_saveHistory; }

signals:
    void openCardRequested(int patientId);

public slots:
    void reload();
    void dial();
    void toggleNotified();
    void saveHistory();
    void strikeOffPatient();

private:
    void recomputeReferenceDate();
    void showRow();
    void updateDialButton();
    void reselect(const std::function<bool(const ReminderRow &)> &same);
    const ReminderRow *currentRow() const;
    std::optional<ReminderMode> mode() const;

    store::DataStore *m_store;
    ReminderStore m_reminders;
    Dialer m_dialer;
    QDate m_reference;
    bool m_unitChosen = false;

    QButtonGroup *m_modes;
    QButtonGroup *m_units;
    QSpinBox *m_amount;
    QLabel *m_dateLabel;
    QLabel *m_dayLabel;
    QCheckBox *m_doctorOnly;
    ReminderListModel *m_model;
    QTableView *m_list;
    QComboBox *m_phones;
    QPushButton *m_dial;
    QPushButton *m_notified;
    QPushButton *m_strikeOff;
    QWidget *m_historyPanel;
    QPlainTextEdit *m_history;
    QPushButton *m_saveHistory;
};

} // namespace vortan::schedule
