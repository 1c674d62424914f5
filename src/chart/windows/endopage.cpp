/*
 * Shows a patient's endodontic records as a list of tooth numbers beside a scrolling panel that
 * edits the selected one. open and reload fill m_records from the store, the list selection drives
 * chooseRecord, and showRecord copies the chosen row into the widgets under m_loading. Each widget
 * signal goes through edit or setBoxes into the current record's row, which marks it changed.
 * storeChanges writes that record and adopt takes the result back, while changing the selection or
 * adding a record first asks whether to write or drop unsaved edits. m_current indexes m_records
 * and is -1 when nothing is selected.
 */
#include "endopage.h"

#include "core/widgets/messages.h"
#include "store/datastore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

// Parses the trimmed text as an int; anything that fails, empty text included, becomes a null int.
// So " 12 " gives 12 and "" gives NULL.
QVariant intOrNull(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// Turns NULL into an empty string for the widgets that show row values.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

void paintCaption(QCheckBox *box)
{
    // A checked answer stands out in red.
    box->setStyleSheet(box->isChecked() ? QStringLiteral("QCheckBox { color: rgb(255, 0, 0); }") : QString());
}

} // namespace

EndoPage::EndoPage(QWidget *parent)
    : QWidget(parent), m_listModel(new QStandardItemModel(0, 1, this)), m_list(new QTableView(this)),
      m_panel(new QWidget(this))
{
    auto *heading = new QLabel(QStringLiteral(" Karta Endodontyczna"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_listModel->setHorizontalHeaderLabels({QStringLiteral("Ząb Nr")});
    m_list->setModel(m_listModel);
    m_list->setAccessibleName(QStringLiteral("Istniejące wywiady"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMaximumWidth(120);
    // Every change of the list's current row goes to chooseRecord, which ignores it while
    // m_loading is set.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { chooseRecord(now.row()); });
    auto *listCaption = new QLabel(QStringLiteral("Istniejące wywiady"), this);
    listCaption->setBuddy(m_list);

    m_add = new QPushButton(QStringLiteral("Dodaj wywiad"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń Wywiad"), this);
    m_print = new QPushButton(QStringLiteral("Drukuj"), this);
    auto *print = m_print;
    connect(m_print, &QPushButton::clicked, this, &EndoPage::printRecord);
    // Keeps the buttons from acting as auto-default buttons that Enter could press.
    for (QPushButton *button : {m_add, m_delete, print})
        button->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &EndoPage::addRecord);
    connect(m_delete, &QPushButton::clicked, this, &EndoPage::deleteRecord);

    auto *left = new QVBoxLayout;
    left->addWidget(listCaption);
    left->addWidget(m_list, 1);
    left->addWidget(m_add);
    left->addWidget(m_delete);
    left->addWidget(print);

    buildRecordPanel(m_panel);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_panel);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(body, 1);
    // Sets the button states and panel visibility for the list as it stands after construction.
    updateButtons();
}

void EndoPage::buildRecordPanel(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    auto *counts = new QHBoxLayout;
    // Each count field accepts 0 to 99 and is keyed by column in m_fields for showRecord. Its
    // caption, with the line break replaced by a space, becomes its accessible name.
    const auto numberField = [&](const QString &caption, const QString &column, int width) {
        auto *label = new QLabel(caption, panel);
        auto *field = new QLineEdit(panel);
        field->setValidator(new QIntValidator(0, 99, field));
        field->setMaximumWidth(width);
        field->setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        label->setBuddy(field);
        // Enter moves on, as in every edit window.
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        counts->addWidget(label);
        counts->addWidget(field);
        m_fields.insert(column, field);
        return field;
    };
    QLineEdit *tooth = numberField(QStringLiteral("Ząb Nr:"), QStringLiteral("NRZEBA"), 50);
    connect(tooth, &QLineEdit::textEdited, this, [this](const QString &text) { edit(QStringLiteral("NRZEBA"), intOrNull(text)); });
    QLineEdit *roots = numberField(QStringLiteral("Liczba\nkorzeni"), QStringLiteral("LICZBAKORZENI"), 40);
    connect(roots, &QLineEdit::textEdited, this, [this](const QString &text) { edit(QStringLiteral("LICZBAKORZENI"), intOrNull(text)); });
    QLineEdit *canals = numberField(QStringLiteral("Liczba\nkanałów"), QStringLiteral("LICZBAKANALOW"), 40);
    // While typing, the canal rows follow the count but the field keeps the text as typed; only
    // leaving the field rewrites it to the count in use.
    connect(canals, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit(QStringLiteral("LICZBAKANALOW"), intOrNull(text));
        layOutCanals(false);
    });
    connect(canals, &QLineEdit::editingFinished, this, [this] { layOutCanals(true); });
    m_rtg = new QCheckBox(QStringLiteral("Zdjęcia RTG"), panel);
    m_rvg = new QCheckBox(QStringLiteral("Zdjęcia RVG"), panel);
    // The photo boxes store T or F, as showRecord reads them.
    connect(m_rtg, &QCheckBox::clicked, this, [this](bool on) { edit(QStringLiteral("ZDJECIARTG"), on ? QStringLiteral("T") : QStringLiteral("F")); });
    connect(m_rvg, &QCheckBox::clicked, this, [this](bool on) { edit(QStringLiteral("ZDJECIARVG"), on ? QStringLiteral("T") : QStringLiteral("F")); });
    counts->addWidget(m_rtg);
    counts->addWidget(m_rvg);
    counts->addStretch(1);
    grid->addLayout(counts, 0, 0, 1, 4);

    int at = 0;
    // Groups fill four columns starting at grid row 1, so the fifth group (at = 4) lands at row 2,
    // column 0.
    for (const EndoGroup &group : EndoRules::groups()) {
        auto *box = new QGroupBox(group.caption, panel);
        auto *boxes = new QVBoxLayout(box);
        if (!group.label.isEmpty())
            boxes->addWidget(new QLabel(group.label, box));
        QList<QCheckBox *> checks;
        for (int i = 0; i < group.boxes.size(); ++i) {
            auto *check = new QCheckBox(group.boxes.at(i), box);
            // A click sends the ticks of the whole group, in box order, to the record's setBoxes,
            // not just the one box. During loading or with no record selected, it only repaints.
            connect(check, &QCheckBox::clicked, this, [this, name = group.name, check] {
                paintCaption(check);
                QList<bool> state;
                for (QCheckBox *each : std::as_const(m_boxes[name]))
                    state << each->isChecked();
                if (EndoRecord *record = current(); record && !m_loading) {
                    record->setBoxes(name, state);
                    emit modified();
                }
            });
            boxes->addWidget(check);
            checks << check;
        }
        boxes->addStretch(1);
        m_boxes.insert(group.name, checks);
        grid->addWidget(box, 1 + at / 4, at % 4);
        ++at;
    }

    auto *canalBox = new QGroupBox(QStringLiteral("Kanały"), panel);
    auto *canalLayout = new QHBoxLayout(canalBox);
    // Four fixed canal rows exist, and layOutCanals shows only as many as the count. Their widgets
    // sit in the lists at index canal - 1.
    for (int canal = 1; canal <= 4; ++canal) {
        auto *row = new QWidget(canalBox);
        row->setFixedWidth(133);
        auto *form = new QGridLayout(row);
        form->setContentsMargins(0, 0, 0, 0);
        auto *name = new QComboBox(row);
        // The empty first item stands for no canal name, so the combo index is the name's index
        // plus 1.
        name->addItem(QString());
        name->addItems(EndoRules::canalNames());
        auto *nameLabel = new QLabel(QStringLiteral("kanał %1").arg(canal), row);
        nameLabel->setBuddy(name);
        auto *length = new QLineEdit(row);
        length->setValidator(new QIntValidator(0, 999, length));
        auto *lengthLabel = new QLabel(QStringLiteral("długość"), row);
        lengthLabel->setBuddy(length);
        auto *diameter = new QLineEdit(row);
        diameter->setValidator(new QIntValidator(0, 999, diameter));
        auto *diameterLabel = new QLabel(QStringLiteral("śred."), row);
        diameterLabel->setBuddy(diameter);
        name->setAccessibleName(nameLabel->text());
        length->setAccessibleName(QStringLiteral("długość %1").arg(canal));
        diameter->setAccessibleName(QStringLiteral("śred. %1").arg(canal));
        form->addWidget(nameLabel, 0, 0);
        form->addWidget(name, 0, 1);
        form->addWidget(lengthLabel, 1, 0);
        form->addWidget(length, 1, 1);
        form->addWidget(diameterLabel, 2, 0);
        form->addWidget(diameter, 2, 1);
        // activated fires only on a user's choice. The empty item stores a NULL string, and any
        // other item stores the code EndoRules gives for its name.
        connect(name, &QComboBox::activated, this, [this, canal, name] {
            edit(EndoRules::canalColumn(canal), name->currentIndex() == 0 ? QVariant(QMetaType::fromType<QString>())
                                                                           : QVariant(EndoRules::canalCode(name->currentText())));
        });
        connect(length, &QLineEdit::textEdited, this, [this, canal](const QString &text) { edit(EndoRules::lengthColumn(canal), intOrNull(text)); });
        connect(diameter, &QLineEdit::textEdited, this, [this, canal](const QString &text) { edit(EndoRules::diameterColumn(canal), intOrNull(text)); });
        m_canalRows << row;
        m_canalNames << name;
        m_lengths << length;
        m_diameters << diameter;
        canalLayout->addWidget(row);
    }
    canalLayout->addStretch(1);
    grid->addWidget(canalBox, 3, 0, 1, 4);

    auto *courseLabel = new QLabel(QStringLiteral("Przebieg leczenia:"), panel);
    m_course = new QPlainTextEdit(panel);
    m_course->setAccessibleName(QStringLiteral("Przebieg leczenia"));
    m_course->setTabChangesFocus(true);
    m_course->setMinimumHeight(80);
    courseLabel->setBuddy(m_course);
    // textChanged also fires on setPlainText in showRecord, where edit returns early under
    // m_loading.
    connect(m_course, &QPlainTextEdit::textChanged, this, [this] { edit(QStringLiteral("PRZEBIEGLECZENIA"), m_course->toPlainText()); });
    grid->addWidget(courseLabel, 4, 0, 1, 4);
    grid->addWidget(m_course, 5, 0, 1, 4);
}

// A failed read clears the page through close and returns false, so no earlier patient's records
// stay shown.
bool EndoPage::open(store::RecordStore *store, int patientId, int doctor)
{
    m_store = store;
    m_patient = patientId;
    m_doctor = doctor;
    QString error;
    const std::optional<QList<EndoRecord>> records = EndoRecords(store).load(patientId, &error);
    if (!records) {
        close();
        Messages::error(QStringLiteral("Błąd odczytu tabeli ENDO\n") + error, this);
        return false;
    }
    m_records = *records;
    m_current = -1;
    // The list is rebuilt under m_loading so removing rows cannot reach chooseRecord. Row 0 is
    // selected after the flag is lowered, so chooseRecord, with m_current at -1 and no prompt,
    // shows that record.
    m_loading = true;
    m_listModel->removeRows(0, m_listModel->rowCount());
    for (const EndoRecord &record : std::as_const(m_records))
        m_listModel->appendRow(new QStandardItem(QString::number(record.tooth())));
    m_loading = false;
    if (!m_records.isEmpty())
        m_list->setCurrentIndex(m_listModel->index(0, 0));
    showRecord();
    updateButtons();
    return true;
}

void EndoPage::close()
{
    m_records.clear();
    m_current = -1;
    // Patient 0 disables Add through updateButtons.
    m_patient = 0;
    m_loading = true;
    m_listModel->removeRows(0, m_listModel->rowCount());
    m_loading = false;
    updateButtons();
}

// Points into m_records and is valid only until the list is reassigned or shrunk; it is null when
// nothing is selected.
EndoRecord *EndoPage::current()
{
    return m_current >= 0 && m_current < m_records.size() ? &m_records[m_current] : nullptr;
}

bool EndoPage::isChanged() const
{
    for (const EndoRecord &record : m_records)
        if (record.isChanged())
            return true;
    return false;
}

QList<EndoRecord> EndoPage::changedRecords() const
{
    QList<EndoRecord> changed;
    for (const EndoRecord &record : m_records)
        if (record.isChanged())
            changed << record;
    return changed;
}

// Each written record replaces the held one with the same id. All list labels are reset because a
// written record may carry a new tooth number.
void EndoPage::adopt(const QList<EndoRecord> &written)
{
    for (const EndoRecord &record : written)
        for (EndoRecord &mine : m_records)
            if (mine.id() == record.id())
                mine = record;
    for (int row = 0; row < m_records.size(); ++row)
        m_listModel->setData(m_listModel->index(row, 0), QString::number(m_records.at(row).tooth()));
}

// Writes only the selected record, and only when it has changes; with nothing to write it reports
// success. A copy is written, so a failed write leaves the held record and its edits as they were.
// ChangedElsewhere gets a warning and other failures an error, and both return false.
bool EndoPage::storeChanges()
{
    EndoRecord *record = current();
    if (!record || !record->isChanged() || !m_store)
        return true;
    EndoRecord edited = *record;
    const store::WriteResult written = EndoRecords(m_store).write(edited);
    if (written.status == store::WriteResult::Status::ChangedElsewhere) {
        Messages::warning(written.message, this);
        return false;
    }
    if (!written.ok()) {
        Messages::error(written.message, this);
        return false;
    }
    adopt({edited});
    emit refreshRequested(QStringLiteral("endo"));
    return true;
}

void EndoPage::chooseRecord(int row)
{
    // Selection changes made while loading, or a reselection of the current row, do nothing.
    if (m_loading || row == m_current)
        return;
    EndoRecord *record = current();
    if (record && record->isChanged()) {
        if (Messages::confirm(QStringLiteral("Czy zapisać zmiany w Wywiadzie Endodontycznym ?"), this)) {
            if (!storeChanges()) {
                // Refused: the record with its edits stays on display.
                m_loading = true;
                // Putting the old row back under m_loading keeps this reselection from calling
                // chooseRecord again.
                m_list->setCurrentIndex(m_listModel->index(m_current, 0));
                m_loading = false;
                return;
            }
        } else {
            // Declining drops the edits by restoring the row as read.
            record->row = record->asRead;
        }
    }
    m_current = row;
    showRecord();
    updateButtons();
}

void EndoPage::showRecord()
{
    m_loading = true;
    // With no record selected, every widget is filled from an empty row.
    const EndoRecord *record = m_current >= 0 && m_current < m_records.size() ? &m_records.at(m_current) : nullptr;
    const QVariantMap row = record ? record->row : QVariantMap();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(textOf(row.value(it.key())));
    m_rtg->setChecked(row.value(QStringLiteral("ZDJECIARTG")).toString() == QLatin1String("T"));
    m_rvg->setChecked(row.value(QStringLiteral("ZDJECIARVG")).toString() == QLatin1String("T"));
    for (const EndoGroup &group : EndoRules::groups()) {
        const QList<bool> state = EndoRules::checked(row.value(group.column).toString(), int(group.boxes.size()));
        const QList<QCheckBox *> &checks = m_boxes[group.name];
        for (int i = 0; i < checks.size(); ++i) {
            checks.at(i)->setChecked(state.at(i));
            paintCaption(checks.at(i));
        }
    }
    for (int canal = 1; canal <= 4; ++canal) {
        // A name not in the list makes indexOf return -1, which selects the empty item; a name at
        // index 2 selects item 3.
        const int name = EndoRules::canalNames().indexOf(EndoRules::canalName(row.value(EndoRules::canalColumn(canal))));
        m_canalNames.at(canal - 1)->setCurrentIndex(name + 1);
        m_lengths.at(canal - 1)->setText(textOf(row.value(EndoRules::lengthColumn(canal))));
        m_diameters.at(canal - 1)->setText(textOf(row.value(EndoRules::diameterColumn(canal))));
    }
    m_course->setPlainText(row.value(QStringLiteral("PRZEBIEGLECZENIA")).toString());
    // The rows follow the loaded count without rewriting the field.
    layOutCanals(false);
    m_loading = false;
}

void EndoPage::layOutCanals(bool writeBack)
{
    QLineEdit *field = m_fields.value(QStringLiteral("LICZBAKANALOW"));
    // Only a positive count that differs from the trimmed text rewrites the field and updates the
    // record; empty or zero text stays as typed.
    const int count = EndoRules::canalCount(field->text());
    if (writeBack && count > 0 && field->text().trimmed() != QString::number(count)) {
        field->setText(QString::number(count));
        edit(QStringLiteral("LICZBAKANALOW"), count);
    }
    for (int canal = 0; canal < m_canalRows.size(); ++canal)
        m_canalRows.at(canal)->setVisible(canal < count);
}

void EndoPage::edit(const QString &column, const QVariant &value)
{
    // Every widget change funnels here. Nothing is stored while loading or without a selected
    // record, and modified is emitted only when the stored value really changes.
    if (m_loading)
        return;
    EndoRecord *record = current();
    if (!record)
        return;
    // The typed count stands for what the canal rows show: 7 is kept as 4.
    QVariant stored = value;
    if (column == QLatin1String("LICZBAKANALOW") && !value.isNull() && value.toInt() != 0)
        stored = EndoRules::canalCount(value.toString());
    // Equality alone may not tell a NULL int from 0, so nullness is compared too. Clearing a field
    // that held 0 therefore still counts as a change.
    if (record->row.value(column) == stored && record->row.value(column).isNull() == stored.isNull())
        return;
    record->row.insert(column, stored);
    emit modified();
}

void EndoPage::updateButtons()
{
    m_add->setEnabled(m_patient != 0);
    // Delete only needs some records; deleteRecord itself returns when none is selected.
    m_delete->setEnabled(!m_records.isEmpty());
    // Only a page that passes the record on to a printout offers it.
    m_print->setEnabled(!m_records.isEmpty() && m_current >= 0
                        && isSignalConnected(QMetaMethod::fromSignal(&EndoPage::printRequested)));
    // The panel appears only while a record is selected.
    m_panel->setVisible(!m_records.isEmpty() && m_current >= 0);
}

// Reads the patient's records again and selects the one with selectId, or the first when no record
// has that id. A read failure keeps the records held now.
void EndoPage::reload(int selectId)
{
    QString error;
    const std::optional<QList<EndoRecord>> records = EndoRecords(m_store).load(m_patient, &error);
    if (!records) {
        Messages::error(QStringLiteral("Błąd odczytu tabeli ENDO\n") + error, this);
        return;
    }
    // Edits not yet written stay with their records.
    QList<EndoRecord> fresh = *records;
    // Held edits survive only when the stored row still equals the one they were made on. If the
    // row changed elsewhere, the fresh row wins and the edits are gone.
    for (EndoRecord &record : fresh)
        for (const EndoRecord &mine : std::as_const(m_records))
            if (mine.id() == record.id() && mine.isChanged() && mine.asRead == record.asRead)
                record = mine;
    m_records = fresh;
    m_loading = true;
    m_listModel->removeRows(0, m_listModel->rowCount());
    int select = m_records.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_records.size(); ++row) {
        m_listModel->appendRow(new QStandardItem(QString::number(m_records.at(row).tooth())));
        if (m_records.at(row).id() == selectId)
            select = row;
    }
    // m_current is set directly and the list row is chosen under m_loading, so chooseRecord runs
    // no save prompt for this reselection.
    m_current = select;
    if (select >= 0)
        m_list->setCurrentIndex(m_listModel->index(select, 0));
    m_loading = false;
    showRecord();
    updateButtons();
}

void EndoPage::addRecord()
{
    // Needs an open store and patient. Text that is not an int accepted by isToothNumber is
    // refused before any unsaved edits are asked about or anything is written.
    if (!m_store || m_patient == 0)
        return;
    const std::optional<QString> typed =
        Messages::inputText(QStringLiteral("Dodaj wywiad Endodontyczny"), QStringLiteral("Dla zęba numer:"), QString(), this);
    if (!typed)
        return;
    bool ok = false;
    const int tooth = typed->trimmed().toInt(&ok);
    if (!ok || !EndoRules::isToothNumber(tooth)) {
        Messages::error(QStringLiteral("Nieprawidłowy numer zęba."), this);
        return;
    }
    // The record shown loses nothing without being asked: its edits are written or dropped first.
    if (EndoRecord *shown = current(); shown && shown->isChanged()) {
        if (Messages::confirm(QStringLiteral("Czy zapisać zmiany w Wywiadzie Endodontycznym ?"), this)) {
            if (!storeChanges())
                return;
        } else {
            shown->row = shown->asRead;
            // Repaints after dropping the edits so the widgets stop showing them.
            showRecord();
        }
    }
    const store::WriteResult added = EndoRecords(m_store).add(m_patient, m_doctor, tooth);
    if (!added.ok()) {
        Messages::error(added.message, this);
        return;
    }
    emit refreshRequested(QStringLiteral("endo"));
    // The panel is hidden when no record was selected; in that case the newly added record gets
    // focus on its tooth field.
    const bool wasHidden = !m_panel->isVisible();
    reload(added.id);
    if (wasHidden)
        m_fields.value(QStringLiteral("NRZEBA"))->setFocus();
}

void EndoPage::deleteRecord()
{
    const EndoRecord *record = current();
    // A confirmed removal also drops the local copy, and reload(0) then selects the first
    // remaining record.
    if (!record || !Messages::confirm(QStringLiteral("Czy usunąć wybraną Kartę Endodontyczną ?"), this))
        return;
    const store::WriteResult removed = EndoRecords(m_store).remove(*record);
    if (!removed.ok()) {
        Messages::error(removed.message, this);
        return;
    }
    m_records.removeAt(m_current);
    // m_current is reset before reload so nothing points at the removed index while reload merges
    // and reselects.
    m_current = -1;
    emit refreshRequested(QStringLiteral("endo"));
    reload(0);
}

void EndoPage::printRecord()
{
    if (m_current < 0 || !Messages::confirm(QStringLiteral("Czy wydrukować aktualną Kartę Endodontyczną ?"), this))
        return;
    // The printout is an image of the panel as shown; the receiver of printRequested does the
    // printing.
    emit printRequested(m_panel->grab().toImage());
}

QCheckBox *EndoPage::box(const QString &group, int index) const
{
    const QList<QCheckBox *> checks = m_boxes.value(group);
    return index >= 0 && index < checks.size() ? checks.at(index) : nullptr;
}

QLineEdit *EndoPage::field(const QString &column) const
{
    return m_fields.value(column);
}

bool EndoPage::canalRowVisible(int canal) const
{
    // Canals are numbered from 1. isHidden reports the page's own show or hide state even while
    // the window is not shown, unlike isVisible.
    return canal >= 1 && canal <= m_canalRows.size() && !m_canalRows.at(canal - 1)->isHidden();
}

bool EndoPage::recordPanelVisible() const
{
    return !m_panel->isHidden();
}

} // namespace vortan::chart
