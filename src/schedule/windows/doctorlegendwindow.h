#pragma once

#include <QWidget>

namespace vortan::store {
class DataStore;
}

class QVBoxLayout;

namespace vortan::schedule {

// "Oznaczenia Lekarzy": every doctor in his appointment-book colours, on top of the main window
// while the book shows occupancy.
class DoctorLegendWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DoctorLegendWindow(store::DataStore *store, QWidget *parent = nullptr);

    // Re-reads colors.dat and the doctors, ordered by name.
    void reload();
    // The rows as shown: text and colours, for checks.
    QStringList lines() const;

signals:
    void closed(); // closed by the user: the occupancy view ends

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    store::DataStore *m_store;
    QVBoxLayout *m_rows;
};

} // namespace vortan::schedule
