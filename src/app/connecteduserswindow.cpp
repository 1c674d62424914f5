#include "connecteduserswindow.h"

#include "app/workstations/workstations.h"

#include "store/datastore.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::app {

ConnectedUsersWindow::ConnectedUsersWindow(store::DataStore *store, Workstations *workstations, QWidget *parent)
    : QDialog(parent), m_store(store), m_workstations(workstations), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TSystemForm"));
    setWindowTitle(QStringLiteral("Podłączeni użytkownicy"));
    m_grid->setObjectName(QStringLiteral("SystemGrid"));
    m_grid->setAccessibleName(QStringLiteral("Podłączeni użytkownicy"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *clear = new QAction(QStringLiteral("Wyczyść innych użytkowników"), m_grid);
    clear->setObjectName(QStringLiteral("WyczyscItem"));
    connect(clear, &QAction::triggered, this, &ConnectedUsersWindow::clearOtherWorkstations);
    m_grid->addAction(clear);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(260, 300);
}

void ConnectedUsersWindow::showEvent(QShowEvent *event)
{
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System"))) {
        if (!system->isOpen())
            m_store->OpenTable(system);
        m_grid->setModel(system->model());
    }
    QDialog::showEvent(event);
}

void ConnectedUsersWindow::hideEvent(QHideEvent *event)
{
    // The register stays closed until the next registration or shutdown needs it.
    m_grid->setModel(nullptr);
    if (store::Dataset *system = m_store->dataset(QStringLiteral("System")))
        system->close();
    QDialog::hideEvent(event);
}

void ConnectedUsersWindow::clearOtherWorkstations()
{
    if (!m_workstations)
        return;
    m_workstations->clearOthers(); // re-reads the grid's dataset
}

} // namespace vortan::app
