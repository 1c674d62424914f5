#include "cataloguewindow.h"

#include "dictionarymodels.h"
#include "vatratepicker.h"

#include "config/cfgstore.h"
#include "config/settingssnapshot.h"
#include "core/widgets/messages.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::visits {

namespace {

const QString Katalog = QStringLiteral("KATALOG");
const QString BadAmountMessage = QStringLiteral("Niepoprawna kwota należności.");

QLineEdit *fieldIn(QGridLayout *layout, const QString &label, int row, int column, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(field);
    QString name = label;
    if (name.endsWith(u':'))
        name.chop(1);
    field->setAccessibleName(name);
    layout->addWidget(caption, row, column);
    layout->addWidget(field, row, column + 1);
    return field;
}

QString amountText(const std::optional<Money> &amount)
{
    return amount ? moneyText(*amount) : QString();
}

} // namespace

CatalogueWindow::CatalogueWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_repository(store), m_model(new CatalogueModel(this))
{
    setObjectName(QStringLiteral("TKatalogForm"));
    setWindowTitle(QStringLiteral("Katalog"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *search = new QHBoxLayout;
    const QString searchHint = QStringLiteral("Tu wpisz szukany Opis");
    m_codeSearch = new QLineEdit(this);
    m_codeSearch->setPlaceholderText(searchHint);
    m_codeSearch->setToolTip(searchHint);
    m_codeSearch->setAccessibleName(QStringLiteral("Szukany KOD"));
    m_codeSearch->setMaximumWidth(170);
    m_descriptionSearch = new QLineEdit(this);
    m_descriptionSearch->setPlaceholderText(searchHint);
    m_descriptionSearch->setToolTip(searchHint);
    m_descriptionSearch->setAccessibleName(QStringLiteral("Szukany Opis"));
    search->addWidget(m_codeSearch);
    search->addWidget(m_descriptionSearch, 1);
    layout->addLayout(search);

    m_fullDescription = new QLabel(this);
    m_fullDescription->setWordWrap(true);
    m_fullDescription->setAccessibleName(QStringLiteral("Opis leczenia"));
    m_fullDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_fullDescription);

    m_grid = new QTableView(this);
    m_grid->setAccessibleName(QStringLiteral("Katalog"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_choose = new QPushButton(QStringLiteral("Wybierz i Zamknij"), this);
    m_add = new QPushButton(QStringLiteral("Dopisz"), this);
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    buttons->addWidget(m_choose);
    buttons->addStretch(1);
    for (QPushButton *button : {m_add, m_edit, m_delete})
        buttons->addWidget(button);
    for (QPushButton *button : {m_choose, m_add, m_edit, m_delete})
        button->setAutoDefault(false);
    layout->addLayout(buttons);

    m_panel = new QGroupBox(QStringLiteral("Pozycja katalogu"), this);
    auto *panel = new QGridLayout(m_panel);
    m_code = fieldIn(panel, QStringLiteral("KOD"), 0, 0, m_panel);
    m_code->setToolTip(QStringLiteral("Kod - skrót leczenia (usługi)"));
    m_description = fieldIn(panel, QStringLiteral("OPIS"), 0, 2, m_panel);
    m_description->setToolTip(QStringLiteral("Opis leczenia, który znajdzie się w Historii Leczenia Pacjenta"));
    m_amount = fieldIn(panel, QStringLiteral("kwota należności"), 1, 0, m_panel);
    m_amount->setObjectName(QStringLiteral("KwotaEd"));
    auto *kindCaption = new QLabel(QStringLiteral("podana kwota jest:"), m_panel);
    m_kind = new QComboBox(m_panel);
    m_kind->setObjectName(QStringLiteral("RodzajKwoty"));
    m_kind->addItems({QStringLiteral("Ceną Netto"), QStringLiteral("Ceną Brutto")});
    m_kind->setAccessibleName(QStringLiteral("podana kwota jest"));
    kindCaption->setBuddy(m_kind);
    panel->addWidget(kindCaption, 1, 2);
    panel->addWidget(m_kind, 1, 3);
    m_rate = new VatRatePicker(store, m_panel);
    panel->addWidget(m_rate, 2, 0, 2, 2);
    m_net = fieldIn(panel, QStringLiteral("Cena Netto"), 2, 2, m_panel);
    m_gross = fieldIn(panel, QStringLiteral("Cena Brutto"), 3, 2, m_panel);
    m_gross->setToolTip(QStringLiteral("Cena do zapłaty"));
    for (QLineEdit *shown : {m_net, m_gross})
        shown->setReadOnly(true);
    auto *panelButtons = new QHBoxLayout;
    auto *recalc = new QPushButton(QStringLiteral("Przelicz ponownie"), m_panel);
    m_panelClose = new QPushButton(QStringLiteral("Zamknij"), m_panel);
    recalc->setAutoDefault(false);
    m_panelClose->setAutoDefault(false);
    panelButtons->addStretch(1);
    panelButtons->addWidget(recalc);
    panelButtons->addWidget(m_panelClose);
    panel->addLayout(panelButtons, 4, 0, 1, 4);
    panel->setColumnStretch(3, 1);
    m_panel->hide();
    layout->addWidget(m_panel);

    connect(m_descriptionSearch, &QLineEdit::textEdited, this, &CatalogueWindow::reloadEntries);
    connect(m_codeSearch, &QLineEdit::textEdited, this, &CatalogueWindow::reloadEntries);
    m_descriptionSearch->installEventFilter(this);
    m_codeSearch->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CatalogueWindow::showCurrentDescription);
    connect(m_grid, &QTableView::doubleClicked, this, &CatalogueWindow::chooseAndClose);
    connect(m_choose, &QPushButton::clicked, this, &CatalogueWindow::chooseAndClose);
    connect(m_add, &QPushButton::clicked, this, &CatalogueWindow::addEntry);
    connect(m_edit, &QPushButton::clicked, this, &CatalogueWindow::editEntry);
    connect(m_delete, &QPushButton::clicked, this, &CatalogueWindow::deleteEntry);
    connect(recalc, &QPushButton::clicked, this, &CatalogueWindow::recalculate);
    connect(m_panelClose, &QPushButton::clicked, this, &CatalogueWindow::closeEditPanel);

    // Enter goes on to the next field; from the amount kind to Zamknij.
    for (QLineEdit *field : {m_code, m_description, m_amount})
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    m_kind->installEventFilter(this);
    connect(m_rate, &VatRatePicker::rateConfirmed, this, [this] { m_panelClose->setFocus(); });
    // Net and gross follow the amount, its kind, the rate and the description as they change.
    connect(m_amount, &QLineEdit::editingFinished, this, &CatalogueWindow::recalculateQuietly);
    connect(m_description, &QLineEdit::editingFinished, this, &CatalogueWindow::recalculateQuietly);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CatalogueWindow::recalculateQuietly);
    connect(m_rate, &VatRatePicker::rateChanged, this, &CatalogueWindow::recalculateQuietly);

    resize(720, 560);
    reloadEntries();
}

void CatalogueWindow::reloadEntries()
{
    const std::optional<CatalogueEntry> current = currentEntry();
    QString error;
    QList<CatalogueEntry> entries;
    if (!m_descriptionSearch->text().isEmpty())
        entries = m_repository.entries(CatalogueRepository::SearchColumn::Description, m_descriptionSearch->text(), &error);
    else
        entries = m_repository.entries(CatalogueRepository::SearchColumn::Code, m_codeSearch->text(), &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    m_model->setEntries(entries);
    showEntryRow(current ? current->id : 0);
}

void CatalogueWindow::showEntryRow(int id)
{
    int row = id ? m_model->rowOfEntry(id) : -1;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_grid->selectRow(row);
    showCurrentDescription();
}

std::optional<CatalogueEntry> CatalogueWindow::currentEntry() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->entries().at(current.row());
}

void CatalogueWindow::showCurrentDescription()
{
    const auto entry = currentEntry();
    m_fullDescription->setText(entry ? entry->description : QString());
    const bool any = entry.has_value() && !m_panel->isVisible();
    m_choose->setEnabled(any);
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_add->setEnabled(!m_panel->isVisible());
}

void CatalogueWindow::chooseAndClose()
{
    if (m_panel->isVisible())
        return;
    const auto entry = currentEntry();
    if (!entry)
        return;
    m_chosen = entry;
    accept();
}

void CatalogueWindow::addEntry()
{
    if (m_panel->isVisible())
        return;
    CatalogueEntry entry;
    const auto cfg = config::CfgStore(m_store).read();
    entry.vat = cfg ? cfg->value(QStringLiteral("FAKTURAVATPREFERENCE")).toString().trimmed() : QString();
    showPanel(entry, Money(), AmountKind::Gross);
}

void CatalogueWindow::editEntry()
{
    if (m_panel->isVisible())
        return;
    const auto entry = currentEntry();
    if (!entry)
        return;
    const auto [amount, kind] = CatalogueRules::amountToEdit(*entry);
    showPanel(*entry, amount, kind);
}

void CatalogueWindow::showPanel(const CatalogueEntry &entry, Money amount, AmountKind kind)
{
    m_edited = entry;
    {
        // Filling the panel is not an edit: net and gross are shown as stored.
        const QSignalBlocker quietKind(m_kind);
        const QSignalBlocker quietRate(m_rate);
        m_code->setText(entry.code);
        m_description->setText(entry.description);
        m_amount->setText(moneyText(amount));
        m_kind->setCurrentIndex(int(kind));
        m_rate->reloadRates();
        m_rate->setRate(entry.vat);
        m_net->setText(amountText(entry.net));
        m_gross->setText(amountText(entry.gross));
    }
    m_panel->show();
    showCurrentDescription();
    m_grid->setEnabled(false);
    m_code->setFocus();
}

void CatalogueWindow::hidePanel()
{
    m_panel->hide();
    m_grid->setEnabled(true);
    showCurrentDescription();
    m_grid->setFocus();
}

bool CatalogueWindow::takePanelInput(CatalogueEntry &entry, QString *error) const
{
    entry = m_edited;
    entry.code = m_code->text().trimmed();
    entry.description = m_description->text();
    entry.vat = m_rate->rate();
    const QString typed = m_amount->text().trimmed();
    const std::optional<Money> amount = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
    if (!amount) {
        if (error)
            *error = BadAmountMessage;
        return false;
    }
    const AmountKind kind = m_kind->currentIndex() == int(AmountKind::Net) ? AmountKind::Net : AmountKind::Gross;
    return CatalogueRules::recalculate(entry, *amount, kind, error);
}

void CatalogueWindow::recalculateQuietly()
{
    if (!m_panel->isVisible())
        return;
    CatalogueEntry entry;
    QString error;
    if (takePanelInput(entry, &error)) {
        m_net->setText(amountText(entry.net));
        m_gross->setText(amountText(entry.gross));
    } else {
        // Nothing to show for a wrong amount or a refused rate; saving says why.
        m_net->clear();
        m_gross->clear();
    }
}

void CatalogueWindow::recalculate()
{
    CatalogueEntry entry;
    QString error;
    if (!takePanelInput(entry, &error)) {
        m_net->clear();
        m_gross->clear();
        Messages::error(error, this);
        return;
    }
    m_net->setText(amountText(entry.net));
    m_gross->setText(amountText(entry.gross));
}

void CatalogueWindow::closeEditPanel()
{
    if (!m_panel->isVisible())
        return;
    const Messages::Answer answer = Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"),
                                                  Messages::Buttons::YesNo, this);
    if (answer != Messages::Answer::Yes) {
        hidePanel();
        return;
    }
    CatalogueEntry entry;
    QString error;
    if (!takePanelInput(entry, &error) || !m_repository.save(entry, &error)) {
        // The panel stays open with what was typed.
        Messages::error(error, this);
        return;
    }
    m_panel->hide();
    m_grid->setEnabled(true);
    emit refreshRequested(Katalog);
    reloadEntries();
    showEntryRow(entry.id);
    m_grid->setFocus();
}

void CatalogueWindow::deleteEntry()
{
    const auto entry = currentEntry();
    if (m_panel->isVisible() || !entry)
        return;
    if (!config::SettingsSnapshot::current().deleteWithoutAsking
        && !Messages::confirm(QStringLiteral("Czy usunąć ten zapis ?"), this))
        return;
    const int row = m_model->rowOfEntry(entry->id);
    const int next = row + 1 < m_model->rowCount() ? m_model->entries().at(row + 1).id : 0;
    QString error;
    if (!m_repository.remove(entry->id, &error)) {
        Messages::error(error, this);
        return;
    }
    emit refreshRequested(Katalog);
    reloadEntries();
    if (next) {
        showEntryRow(next);
    } else if (m_model->rowCount() > 0) {
        m_grid->selectRow(m_model->rowCount() - 1);
        showCurrentDescription();
    }
}

bool CatalogueWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one search box clears the other.
    if (event->type() == QEvent::FocusIn && (watched == m_descriptionSearch || watched == m_codeSearch)) {
        QLineEdit *other = watched == m_descriptionSearch ? m_codeSearch : m_descriptionSearch;
        if (!other->text().isEmpty()) {
            other->clear();
            reloadEntries();
        }
    }
    if (watched == m_kind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_panelClose->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vortan::visits
