#include "vatratepicker.h"

#include "core/widgets/messages.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace vortan::visits {

namespace {
const QString RateCaption = QStringLiteral("VAT (%)");
}

VatRatePicker::VatRatePicker(store::RecordStore *store, QWidget *parent) : QWidget(parent), m_list(store)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(RateCaption, this);
    m_box = new QComboBox(this);
    m_box->setEditable(true);
    // The list is the VAT table: the box never adds an item of its own accord.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setAccessibleName(QStringLiteral("VAT (%)"));
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    m_caption->setBuddy(m_box);

    m_menu = new QMenu(this);
    QAction *add = m_menu->addAction(QStringLiteral("Dopisz"));
    QAction *change = m_menu->addAction(QStringLiteral("Popraw"));
    QAction *remove = m_menu->addAction(QStringLiteral("Usuń"));
    connect(add, &QAction::triggered, this, &VatRatePicker::startAddingRate);
    connect(change, &QAction::triggered, this, &VatRatePicker::startChangingRate);
    connect(remove, &QAction::triggered, this, &VatRatePicker::deleteRate);
    connect(m_menu, &QMenu::aboutToShow, this, [this, change, remove] {
        change->setEnabled(currentRate().has_value());
        remove->setEnabled(currentRate().has_value());
    });
    m_menuButton = new QToolButton(this);
    m_menuButton->setText(QStringLiteral("..."));
    m_menuButton->setAccessibleName(QStringLiteral("Stawki VAT"));
    m_menuButton->setToolTip(QStringLiteral("Dopisz, popraw lub usuń stawkę VAT"));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    connect(m_box, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_box->mapToGlobal(at)); });

    m_editor = new QLineEdit(this);
    m_editor->setAccessibleName(QStringLiteral("Stawka VAT"));
    m_editor->installEventFilter(this);
    m_legend = new QLabel(QStringLiteral("ENTER - zapisz zmiany\nESC     - anuluj zmiany"), this);
    m_editor->hide();
    m_legend->hide();

    layout->addWidget(m_caption, 0, 0, 1, 2);
    layout->addWidget(m_box, 1, 0);
    layout->addWidget(m_menuButton, 1, 1);
    layout->addWidget(m_editor, 2, 0, 1, 2);
    layout->addWidget(m_legend, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    setFocusProxy(m_box);

    // Enter reaches the box whether its line or the box itself has the focus: handled once, here.
    m_box->installEventFilter(this);
    connect(m_box, &QComboBox::currentTextChanged, this, [this](const QString &text) { emit rateChanged(text.trimmed()); });
    connect(m_editor, &QLineEdit::returnPressed, this, &VatRatePicker::saveEditedRate);
    reloadRates();
}

QString VatRatePicker::rate() const
{
    return m_box->currentText().trimmed();
}

void VatRatePicker::setRate(const QString &rate)
{
    const int index = m_box->findText(rate.trimmed());
    if (index >= 0)
        m_box->setCurrentIndex(index);
    m_box->setEditText(rate.trimmed());
}

QStringList VatRatePicker::rateTexts() const
{
    QStringList texts;
    for (const VatRateList::Rate &rate : m_rates)
        texts << rate.rate;
    return texts;
}

void VatRatePicker::reloadRates()
{
    QString error;
    const QList<VatRateList::Rate> rates = m_list.rates(&error);
    if (!error.isEmpty()) {
        Messages::error(error, this);
        return;
    }
    m_rates = rates;
    const QString text = m_box->currentText();
    {
        // Refilling the list is no change of the rate.
        const QSignalBlocker quiet(m_box);
        m_box->clear();
        for (const VatRateList::Rate &rate : m_rates)
            m_box->addItem(rate.rate.trimmed(), rate.id);
        const int index = m_box->findText(text.trimmed());
        m_box->setCurrentIndex(index);
        m_box->setEditText(text);
    }
}

std::optional<VatRateList::Rate> VatRatePicker::currentRate() const
{
    for (const VatRateList::Rate &rate : m_rates)
        if (rate.rate.trimmed() == this->rate())
            return rate;
    return std::nullopt;
}

void VatRatePicker::addTypedRate()
{
    QString error;
    switch (m_list.addTyped(m_box->currentText(), &error)) {
    case VatRateList::Added::Failed:
        Messages::error(error, this);
        m_box->setFocus();
        return;
    case VatRateList::Added::Added:
        reloadRates();
        break;
    case VatRateList::Added::AlreadyThere:
    case VatRateList::Added::Nothing:
        break;
    }
    emit rateConfirmed();
}

void VatRatePicker::showEditor(Editing editing, const QString &text)
{
    m_editing = editing;
    m_caption->setText(editing == Editing::Adding ? QStringLiteral("dopisz") : QStringLiteral("popraw"));
    m_editor->setText(text);
    m_editor->show();
    m_legend->show();
    m_editor->setFocus();
    m_editor->selectAll();
}

void VatRatePicker::hideEditor()
{
    m_editing = Editing::None;
    m_editor->hide();
    m_legend->hide();
    m_caption->setText(RateCaption);
}

void VatRatePicker::startAddingRate()
{
    showEditor(Editing::Adding, QString());
}

void VatRatePicker::startChangingRate()
{
    const auto rate = currentRate();
    if (!rate)
        return;
    m_changing = *rate;
    showEditor(Editing::Changing, rate->rate.trimmed());
}

void VatRatePicker::deleteRate()
{
    const auto rate = currentRate();
    if (!rate || !Messages::confirm(QStringLiteral("Czy mam usunąć wybraną Stawkę VAT ?"), this))
        return;
    QString error;
    if (!m_list.remove(rate->id, &error))
        Messages::error(error, this);
    m_box->setEditText(QString());
    reloadRates();
}

void VatRatePicker::saveEditedRate()
{
    const Editing editing = m_editing;
    const QString text = m_editor->text().trimmed();
    if (editing == Editing::None || text.isEmpty()) {
        cancelEditedRate();
        return;
    }
    QString error;
    bool ok = true;
    if (editing == Editing::Adding)
        ok = m_list.addTyped(text, &error) != VatRateList::Added::Failed;
    else
        ok = m_list.rename(m_changing, text, &error);
    if (!ok) {
        // The typed rate stays in the box to be mended.
        Messages::error(error, this);
        m_editor->setFocus();
        return;
    }
    hideEditor();
    reloadRates();
    setRate(text);
    m_box->setFocus();
}

void VatRatePicker::cancelEditedRate()
{
    if (m_editing == Editing::None)
        return;
    hideEditor();
    m_box->setFocus();
}

bool VatRatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addTypedRate();
            return true;
        }
    }
    if (watched == m_editor && m_editing != Editing::None) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelEditedRate();
            return true;
        }
        // Leaving the box cancels; a message box or menu over it does not.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                cancelEditedRate();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vortan::visits
