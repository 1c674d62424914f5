#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QTableView;

namespace vortan::store {
class DataStore;
}

namespace vortan::chart {

// "Wybierz Pacjenta, który polecał nasze usługi": picks the patient who referred this one.
class ReferrerChooserWindow : public QDialog
{
    Q_OBJECT
public:
    ReferrerChooserWindow(store::DataStore *store, QWidget *parent = nullptr);

    // Shows the register; the chosen patient's ID, nothing when cancelled. The patient himself
    // (ownId) cannot be chosen.
    std::optional<int> choose(int ownId);

    QTableView *grid() const { return m_grid; }
    QComboBox *searchField() const { return m_field; }
    QLineEdit *searchText() const { return m_text; }
    int selectedId() const;

public slots:
    void chooseSelected();
    void selectMatching(const QString &text);

private:
    store::DataStore *m_store;
    QTableView *m_grid;
    QComboBox *m_field;
    QLineEdit *m_text;
    int m_ownId = 0;
};

} // namespace vortan::chart
