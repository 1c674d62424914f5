#pragma once

#include "visits/vatrates.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace vortan::visits {

// The VAT rate box of the price catalogue and of the invoice lines: a list of the rates of the
// VAT table that also takes a typed rate, with a menu that adds, changes and deletes rates.
class VatRatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit VatRatePicker(store::RecordStore *store, QWidget *parent = nullptr);

    QString rate() const; // the text in the box, trimmed
    void setRate(const QString &rate);
    // Reads the rates again, keeping the text in the box.
    void reloadRates();
    QStringList rateTexts() const;

    QComboBox *box() const { return m_box; }
    QLabel *caption() const { return m_caption; }
    QLineEdit *rateEditor() const { return m_editor; } // the box of Dopisz and Popraw in the menu
    QMenu *menu() const { return m_menu; }

public slots:
    // Enter in the box: a rate not in the list joins it; blank text adds nothing.
    void addTypedRate();
    void startAddingRate();
    void startChangingRate();
    void deleteRate();
    // Enter in the rate editor: an empty text cancels instead.
    void saveEditedRate();
    void cancelEditedRate();

signals:
    void rateChanged(const QString &rate);
    // Enter was handled in the box; the form moves on to its next field.
    void rateConfirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Editing { None, Adding, Changing };
    void showEditor(Editing editing, const QString &text);
    void hideEditor();
    std::optional<VatRateList::Rate> currentRate() const;

    VatRateList m_list;
    QList<VatRateList::Rate> m_rates;
    Editing m_editing = Editing::None;
    VatRateList::Rate m_changing;

    QLabel *m_caption = nullptr;
    QComboBox *m_box = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QLineEdit *m_editor = nullptr;
    QLabel *m_legend = nullptr;
};

} // namespace vortan::visits
