#include "dictionarywindow.h"

#include "dictionarymodels.h"

#include "core/widgets/messages.h"
#include "patients/polishupper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vortan::visits {

DictionaryWindow::DictionaryWindow(store::RecordStore *store, CodedKind kind, QWidget *parent)
    : QDialog(parent), m_store(store), m_repository(store), m_kind(kind), m_model(new DictionaryModel(this))
{
    setObjectName(QStringLiteral("TWKatalogForm"));
    setWindowTitle(infoOf(kind).chooserTitle);
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *search = new QHBoxLayout;
    auto *searchCaption = new QLabel(QStringLiteral("Szukany tekst"), this);
    m_search = new QLineEdit(this);
    m_search->setAccessibleName(QStringLiteral("Szukany tekst"));
    searchCaption->setBuddy(m_search);
    auto *columnCaption = new QLabel(QStringLiteral("Wyszukaj w kolumnie:"), this);
    m_column = new QComboBox(this);
    m_column->addItems({QStringLiteral("Opis"), QStringLiteral("Kod"), QStringLiteral("ICD_9_CM")});
    m_column->setAccessibleName(QStringLiteral("Wyszukaj w kolumnie"));
    columnCaption->setBuddy(m_column);
    search->addWidget(searchCaption);
    search->addWidget(m_search, 1);
    search->addWidget(columnCaption);
    search->addWidget(m_column);
    layout->addLayout(search);

    m_grid = new QTableView(this);
    m_grid->setAccessibleName(infoOf(kind).chooserTitle);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Dodaj"), this);
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_choose = new QPushButton(QStringLiteral("Wybierz"), this);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    for (QPushButton *button : {add, m_edit, m_delete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(cancel);
    for (QPushButton *button : {add, m_edit, m_delete, cancel})
        button->setAutoDefault(false);
    // Enter in the grid chooses.
    m_choose->setDefault(true);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &DictionaryWindow::findTyped);
    connect(m_column, &QComboBox::currentIndexChanged, this, &DictionaryWindow::findTyped);
    connect(add, &QPushButton::clicked, this, &DictionaryWindow::addEntry);
    connect(m_edit, &QPushButton::clicked, this, &DictionaryWindow::editEntry);
    connect(m_delete, &QPushButton::clicked, this, &DictionaryWindow::deleteEntry);
    connect(m_choose, &QPushButton::clicked, this, &DictionaryWindow::chooseSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &DictionaryWindow::editEntry);

    resize(640, 520);
    reloadEntries();
    m_grid->setFocus();
}

void DictionaryWindow::reloadEntries()
{
    const QModelIndex current = m_grid->currentIndex();
    const int keep = current.isValid() ? m_model->entries().at(current.row()).id : 0;
    QString error;
    const QList<DictionaryEntry> entries = m_repository.entries(m_kind, &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    m_model->setEntries(entries);
    showEntryRow(keep);
}

void DictionaryWindow::showEntryRow(int id)
{
    int row = id ? m_model->rowOfEntry(id) : -1;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_grid->selectRow(row);
    const bool any = m_model->rowCount() > 0;
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_choose->setEnabled(any);
}

void DictionaryWindow::findTyped()
{
    const QString typed = patients::polishUpper(m_search->text().trimmed());
    if (typed.isEmpty())
        return;
    const QList<DictionaryEntry> &entries = m_model->entries();
    for (int row = 0; row < entries.size(); ++row) {
        const DictionaryEntry &entry = entries.at(row);
        const QString &value = m_column->currentIndex() == 1   ? entry.code
                               : m_column->currentIndex() == 2 ? entry.icd
                                                               : entry.description;
        if (patients::polishUpper(value).startsWith(typed)) {
            m_grid->selectRow(row);
            return;
        }
    }
}

void DictionaryWindow::chooseSelected()
{
    // The selection model keeps the rows in the order they were selected.
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    m_chosen.clear();
    for (const QModelIndex &row : rows)
        m_chosen << m_model->entries().at(row.row());
    if (m_chosen.isEmpty()) {
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid())
            return;
        m_chosen << m_model->entries().at(current.row());
    }
    accept();
}

void DictionaryWindow::runEditor(const DictionaryEntry &entry)
{
    DictionaryEntryEditor editor(m_store, m_kind, entry, this);
    m_editor = &editor;
    const int result = editor.exec();
    m_editor = nullptr;
    if (result != QDialog::Accepted)
        return;
    emit refreshRequested(infoOf(m_kind).table);
    reloadEntries();
    showEntryRow(editor.savedId());
}

void DictionaryWindow::addEntry()
{
    DictionaryEntry entry;
    entry.kind = QString(infoOf(m_kind).letter);
    runEditor(entry);
}

void DictionaryWindow::editEntry()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    runEditor(m_model->entries().at(current.row()));
}

void DictionaryWindow::deleteEntry()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !Messages::confirm(QStringLiteral("Czy usunąć wybrany rekord ?"), this))
        return;
    QString error;
    if (!m_repository.remove(m_model->entries().at(current.row()).id, &error)) {
        Messages::error(error, this);
        return;
    }
    emit refreshRequested(infoOf(m_kind).table);
    const int row = current.row();
    reloadEntries();
    if (m_model->rowCount() > 0)
        m_grid->selectRow(std::min(row, m_model->rowCount() - 1));
}

DictionaryEntryEditor::DictionaryEntryEditor(store::RecordStore *store, CodedKind kind, const DictionaryEntry &entry,
                                             QWidget *parent)
    : QDialog(parent), m_repository(store), m_kind(kind), m_entry(entry), m_asRead(entry)
{
    setObjectName(QStringLiteral("TWEditForm"));
    setWindowTitle(QStringLiteral("Edycja"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QString values[] = {entry.description, entry.code, entry.icd, entry.status, QString(infoOf(kind).letter)};
    const QString labels[] = {QStringLiteral("Opis"), QStringLiteral("Kod"), QStringLiteral("ICD 9 CM"),
                              QStringLiteral("Status"), QStringLiteral("TYP")};
    for (int i = 0; i < 5; ++i) {
        auto *field = new QLineEdit(values[i], this);
        field->setAccessibleName(labels[i]);
        auto *caption = new QLabel(labels[i], this);
        caption->setBuddy(field);
        form->addRow(caption, field);
        m_fields.insert(labels[i], field);
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    m_fields.value(QStringLiteral("TYP"))->setReadOnly(true);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *saveButton = new QPushButton(QStringLiteral("Zapisz"), this);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    saveButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &DictionaryEntryEditor::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
    QLineEdit *description = m_fields.value(QStringLiteral("Opis"));
    description->setFocus();
    description->selectAll();
}

QLineEdit *DictionaryEntryEditor::field(const QString &label) const
{
    return m_fields.value(label);
}

void DictionaryEntryEditor::save()
{
    DictionaryEntry entry = m_entry;
    entry.description = field(QStringLiteral("Opis"))->text();
    entry.code = field(QStringLiteral("Kod"))->text();
    entry.icd = field(QStringLiteral("ICD 9 CM"))->text();
    entry.status = field(QStringLiteral("Status"))->text();
    QString error;
    if (entry.id > 0) {
        if (!m_repository.update(entry, m_asRead, &error)) {
            Messages::error(error, this);
            return;
        }
    } else {
        entry.id = m_repository.add(m_kind, entry, &error);
        if (!entry.id) {
            Messages::error(error, this);
            return;
        }
    }
    m_entry = entry;
    accept();
}

} // namespace vortan::visits
