#pragma once

#include <QDialog>

class QTableView;

namespace vortan::store {
class DataStore;
}

namespace vortan::app {

class Workstations;

// "Podłączeni użytkownicy": the addresses of the workstations registered as running.
class ConnectedUsersWindow : public QDialog
{
    Q_OBJECT
public:
    ConnectedUsersWindow(store::DataStore *store, Workstations *workstations, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }

public slots:
    void clearOtherWorkstations(); // "Wyczyść innych użytkowników"

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    store::DataStore *m_store;
    Workstations *m_workstations;
    QTableView *m_grid;
};

} // namespace vortan::app
