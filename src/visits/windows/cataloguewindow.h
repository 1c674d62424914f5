#pragma once

#include "visits/pricecatalogue.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vortan::visits {

class CatalogueModel;
class VatRatePicker;

// The price catalogue: a cost line of the visit is filled from the entry chosen here, and the
// entries are added, changed and deleted here.
class CatalogueWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CatalogueWindow(store::RecordStore *store, QWidget *parent = nullptr);

    // The entry "Wybierz i Zamknij" chose; nothing when the window closed otherwise.
    std::optional<CatalogueEntry> chosen() const { return m_chosen; }

    QTableView *grid() const { return m_grid; }
    CatalogueModel *model() const { return m_model; }
    QLineEdit *descriptionSearch() const { return m_descriptionSearch; }
    QLineEdit *codeSearch() const { return m_codeSearch; }
    QGroupBox *editPanel() const { return m_panel; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *amountBox() const { return m_amount; }
    QComboBox *amountKind() const { return m_kind; }
    VatRatePicker *ratePicker() const { return m_rate; }
    QLineEdit *netField() const { return m_net; }
    QLineEdit *grossField() const { return m_gross; }
    QLabel *fullDescription() const { return m_fullDescription; }

public slots:
    void reloadEntries();
    void chooseAndClose();
    void addEntry();
    void editEntry();
    void deleteEntry();
    // "Przelicz ponownie": a wrong amount or a refused rate is told.
    void recalculate();
    // The panel's Zamknij: asks whether the changes are kept.
    void closeEditPanel();

signals:
    // Other views of the named data read it again.
    void refreshRequested(const QString &prefix);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrentDescription();
    void searchIn(QLineEdit *box);
    void showPanel(const CatalogueEntry &entry, Money amount, AmountKind kind);
    void hidePanel();
    // The entry as the panel shows it, net and gross recalculated; false (and why) when it cannot be.
    bool takePanelInput(CatalogueEntry &entry, QString *error) const;
    void recalculateQuietly();
    void showEntryRow(int id);
    std::optional<CatalogueEntry> currentEntry() const;

    store::RecordStore *m_store;
    CatalogueRepository m_repository;
    CatalogueModel *m_model = nullptr;
    std::optional<CatalogueEntry> m_chosen;
    CatalogueEntry m_edited;

    QLabel *m_fullDescription = nullptr;
    QLineEdit *m_descriptionSearch = nullptr;
    QLineEdit *m_codeSearch = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QGroupBox *m_panel = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_kind = nullptr;
    VatRatePicker *m_rate = nullptr;
    QLineEdit *m_net = nullptr;
    QLineEdit *m_gross = nullptr;
    QPushButton *m_panelClose = nullptr;
};

} // namespace vortan::visits
