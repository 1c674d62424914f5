/*
 * Lists the patients to remind and acts on the selected one. The mode radios (appointments ahead
 * or no visit since), the amount and the unit feed recomputeReferenceDate, which shows the date
 * and its weekday and then calls reload; reload asks ReminderStore for upcoming or overdue rows,
 * optionally for the current doctor only, selects the first row and calls showRow to fill the
 * phones, buttons and history for it. Marking as notified, saving the history and striking off
 * write through m_reminders, then reload and select the affected row again. Dialling goes through
 * a replaceable Dialer that defaults to QDesktopServices::openUrl.
 */
#include "reminderwindow.h"

#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "schedule/currentdoctor.h"
#include "store/datastore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::schedule {

void ReminderListModel::setRows(const QList<ReminderRow> &rows)
{
    // A reset leaves the table's current index invalid until reload selects a row again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the root has rows, so the view never looks for children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReminderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ReminderListModel::data(const QModelIndex &index, int role) const
{
    // The accessible text is the same as the displayed text, so screen readers read each cell as
    // shown.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const ReminderRow &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0: return row.surname;
    case 1: return row.firstName;
    // Day and month are zero-padded and the time is 24-hour hh:mm, so the columns line up.
    case 2: return row.date.toString(QStringLiteral("dd.MM.yyyy"));
    case 3: return row.time.toString(QStringLiteral("hh:mm"));
    }
    return {};
}

QVariant ReminderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"Nazwisko", "Imię", "Data", "Godzina"};
    // Sections outside 0 to 3 get an empty header.
    return section >= 0 && section < 4 ? QVariant(QString::fromUtf8(titles[section])) : QVariant();
}

ReminderWindow::ReminderWindow(store::DataStore *store, QWidget *parent)
    : QDialog(parent),
      m_store(store),
      m_reminders(store),
      m_dialer([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_reference(QDate::currentDate()),
      m_modes(new QButtonGroup(this)),
      m_units(new QButtonGroup(this)),
      m_amount(new QSpinBox(this)),
      m_dateLabel(new QLabel(this)),
      m_dayLabel(new QLabel(this)),
      m_doctorOnly(new QCheckBox(QStringLiteral("Zestaw dane tylko dla bieżącego Lekarza"), this)),
      m_model(new ReminderListModel(this)),
      m_list(new QTableView(this)),
      m_phones(new QComboBox(this)),
      m_dial(commandButton(QStringLiteral("Zadzwoń"), QStringLiteral("Wybiera kolejne numery telefonów zaznaczonych na liście Pacjentów"), this)),
      m_notified(commandButton(ReminderRules::NotifiedCaption, QStringLiteral("Zmień status powiadomienia"), this)),
      m_strikeOff(commandButton(QStringLiteral("Nie powiadamiaj\r\nPacjent nie chce\r\nsię u nas leczyć"),
                         QStringLiteral("Wykreśl Pacjenta z listy do powiadamiania"), this)),
      m_historyPanel(new QGroupBox(QStringLiteral(" Historia powiadomień wybranego terminu"), this)),
      m_history(new QPlainTextEdit(m_historyPanel)),
      m_saveHistory(commandButton(QStringLiteral("Zapisz\r\nzmiany\r\ntreści\r\nhistorii"), QString(), m_historyPanel))
{
    setObjectName(QStringLiteral("TRemindForm"));
    setWindowTitle(QStringLiteral("Przypominam o wizytach przyszłych i zaległych"));

    auto *current = new QRadioButton(QStringLiteral("Pokaż Pacjentów, którzy mają umówione wizyty za"), this);
    auto *archive = new QRadioButton(QStringLiteral("Pokaż Pacjentów, którzy nie mieli wizyty od"), this);
    // The button ids are the enum values, so checkedId converts straight back into ReminderMode
    // and ReminderUnit; no radio starts checked, so mode() is empty at first.
    m_modes->addButton(current, int(ReminderMode::Current));
    m_modes->addButton(archive, int(ReminderMode::Archive));
    m_modes->setExclusive(true);
    m_amount->setRange(0, 1000);
    m_amount->setAccessibleName(QStringLiteral("Ilość"));
    auto *unitBox = new QHBoxLayout;
    const std::pair<const char *, ReminderUnit> units[] = {
        {"dni", ReminderUnit::Days}, {"tygodni", ReminderUnit::Weeks}, {"miesięcy", ReminderUnit::Months}};
    for (const auto &[caption, unit] : units) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), this);
        m_units->addButton(radio, int(unit));
        unitBox->addWidget(radio);
    }
    m_dateLabel->setObjectName(QStringLiteral("ReferenceDate"));
    m_dayLabel->setObjectName(QStringLiteral("ReferenceDay"));

    auto *criteria = new QGridLayout;
    criteria->addWidget(current, 0, 0);
    criteria->addWidget(archive, 1, 0);
    criteria->addWidget(m_amount, 0, 1, 2, 1);
    criteria->addLayout(unitBox, 0, 2, 2, 1);
    criteria->addWidget(m_dateLabel, 0, 3);
    criteria->addWidget(m_dayLabel, 1, 3);
    criteria->addWidget(m_doctorOnly, 2, 0, 1, 4);

    m_list->setObjectName(QStringLiteral("ReminderGrid"));
    m_list->setAccessibleName(QStringLiteral("Pacjenci do powiadomienia"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_phones->setEditable(true);
    m_phones->setAccessibleName(QStringLiteral("Numer telefonu"));
    m_history->setAccessibleName(QStringLiteral("Historia powiadomień"));
    auto *historyLayout = new QHBoxLayout(m_historyPanel);
    historyLayout->addWidget(m_history, 1);
    historyLayout->addWidget(m_saveHistory);

    auto *actions = new QVBoxLayout;
    auto *phoneLabel = new QLabel(QStringLiteral("Telefon:"), this);
    phoneLabel->setBuddy(m_phones);
    actions->addWidget(phoneLabel);
    actions->addWidget(m_phones);
    actions->addWidget(m_dial);
    actions->addWidget(m_notified);
    actions->addWidget(m_strikeOff);
    actions->addStretch();
    auto *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    actions->addWidget(close);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(actions);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addLayout(middle, 1);
    layout->addWidget(m_historyPanel);
    resize(760, 560);

    // Room for the numbers as typed and for the two-line caption the notified button switches to.
    m_phones->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("(00) 000-00-00 wew. 00")) + 40);
    // Two thirds of the three-line strike-off caption's height leaves room for a two-line caption.
    m_notified->setMinimumHeight(m_strikeOff->sizeHint().height() * 2 / 3);
    m_dial->setVisible(telephonyAvailable());
    // These stay disabled until showRow finds a row the mode allows them on.
    m_notified->setEnabled(false);
    m_strikeOff->setEnabled(false);
    m_saveHistory->setEnabled(false);
    m_historyPanel->hide();
    // With no mode chosen yet this shows the opening date and leaves the list empty and the
    // history panel hidden.
    recomputeReferenceDate();

    // Until a unit is clicked, changing the mode or the amount only reloads for the unchanged
    // date.
    connect(m_modes, &QButtonGroup::idClicked, this, [this] { recomputeReferenceDate(); });
    connect(m_units, &QButtonGroup::idClicked, this, [this] {
        m_unitChosen = true;
        recomputeReferenceDate();
    });
    connect(m_amount, &QSpinBox::valueChanged, this, [this] { recomputeReferenceDate(); });
    // The doctor filter only reloads: the reference date is kept.
    connect(m_doctorOnly, &QCheckBox::toggled, this, &ReminderWindow::reload);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showRow(); });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit openCardRequested(m_model->rows().at(index.row()).patientId);
    });
    connect(m_phones, &QComboBox::currentTextChanged, this, [this] { updateDialButton(); });
    connect(m_dial, &QPushButton::clicked, this, &ReminderWindow::dial);
    connect(m_notified, &QPushButton::clicked, this, &ReminderWindow::toggleNotified);
    connect(m_strikeOff, &QPushButton::clicked, this, &ReminderWindow::strikeOffPatient);
    // showRow fills the history with signals blocked, so only the user's edits enable the save
    // button.
    connect(m_history, &QPlainTextEdit::textChanged, this, [this] { m_saveHistory->setEnabled(currentRow() != nullptr); });
    connect(m_saveHistory, &QPushButton::clicked, this, &ReminderWindow::saveHistory);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void ReminderWindow::setDialer(Dialer dialer, bool available)
{
    m_dialer = std::move(dialer);
    m_dial->setVisible(available);
}

// The static local is set once per process. A program that fails to start, runs over two seconds
// (it is killed then), exits non-zero or prints nothing all count as no telephony.
bool ReminderWindow::telephonyAvailable()
{
    // Asked once: the desktop's default program for tel: addresses.
    static const bool available = [] {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/tel")});
        if (!query.waitForFinished(2000)) {
            query.kill();
            return false;
        }
        return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
    }();
    return available;
}

// An invalid date keeps the old one; the unit is forgotten so the given date stays until a unit is
// clicked again.
void ReminderWindow::setReferenceDate(const QDate &date)
{
    if (date.isValid())
        m_reference = date;
    m_unitChosen = false;
    recomputeReferenceDate();
}

void ReminderWindow::chooseMode(ReminderMode mode)
{
    m_modes->button(int(mode))->setChecked(true);
    recomputeReferenceDate();
}

void ReminderWindow::chooseAmount(int amount, ReminderUnit unit)
{
    // Blocking the spin box avoids a recompute with the old unit; the single recompute below uses
    // both new values.
    const QSignalBlocker blocker(m_amount);
    m_amount->setValue(amount);
    m_units->button(int(unit))->setChecked(true);
    m_unitChosen = true;
    recomputeReferenceDate();
}

void ReminderWindow::setCurrentDoctorOnly(bool only)
{
    m_doctorOnly->setChecked(only);
}

std::optional<ReminderMode> ReminderWindow::mode() const
{
    const int id = m_modes->checkedId();
    if (id < 0)
        return std::nullopt;
    return ReminderMode(id);
}

void ReminderWindow::recomputeReferenceDate()
{
    // Until a unit is chosen the date stays the one the window was opened for.
    if (m_unitChosen && m_units->checkedId() >= 0 && mode())
        m_reference = ReminderRules::referenceDate(QDate::currentDate(), *mode(), m_amount->value(),
                                                   ReminderUnit(m_units->checkedId()));
    m_dateLabel->setText(m_reference.toString(QStringLiteral("dd.MM.yyyy")));
    // The weekday is always named in Polish whatever the system locale; a Sunday is shown in red.
    m_dayLabel->setText(QLocale(QLocale::Polish).dayName(m_reference.dayOfWeek(), QLocale::LongFormat));
    const bool sunday = m_reference.dayOfWeek() == Qt::Sunday;
    m_dayLabel->setStyleSheet(sunday ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    reload();
}

void ReminderWindow::reload()
{
    const std::optional<ReminderMode> chosen = mode();
    const bool current = chosen == ReminderMode::Current;
    m_historyPanel->setVisible(current);
    if (!chosen) {
        m_model->setRows({});
        showRow();
        return;
    }
    // With the box unchecked the store is asked with 0 instead of the current doctor's lid.
    const int doctor = m_doctorOnly->isChecked() ? CurrentDoctor::instance().lid() : 0;
    QString error;
    const auto rows = current ? m_reminders.upcoming(m_reference, doctor, &error)
                              : m_reminders.overdue(m_reference, doctor, &error);
    // A failed query is reported and leaves the list empty rather than showing stale rows.
    if (!rows)
        Messages::error(error, this);
    m_model->setRows(rows.value_or(QList<ReminderRow>()));
    // Selecting row 0 changes the current row, which also calls showRow; the call below still
    // covers an empty list.
    if (m_model->rowCount() > 0)
        m_list->selectRow(0);
    showRow();
}

const ReminderRow *ReminderWindow::currentRow() const
{
    const QModelIndex index = m_list->currentIndex();
    // The row check guards an index left over from before the model was reset.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return nullptr;
    return &m_model->rows().at(index.row());
}

void ReminderWindow::showRow()
{
    const ReminderRow *row = currentRow();
    const bool current = mode() == ReminderMode::Current;
    m_phones->clear();
    if (row)
        m_phones->addItems(row->phones());
    m_notified->setEnabled(row && current);
    m_strikeOff->setEnabled(row && !current);
    m_notified->setText(row && current && row->status == QLatin1String("X") ? ReminderRules::NotNotifiedCaption
                                                                            : ReminderRules::NotifiedCaption);
    {
        // Moving to another row discards an unsaved edit of the history.
        const QSignalBlocker blocker(m_history);
        m_history->setPlainText(row && current ? row->history : QString());
    }
    m_history->setEnabled(row && current);
    m_saveHistory->setEnabled(false);
    updateDialButton();
}

void ReminderWindow::updateDialButton()
{
    // At least two non-blank characters are needed before a number can be dialled.
    m_dial->setEnabled(m_phones->currentText().trimmed().size() >= 2);
}

void ReminderWindow::dial()
{
    const QString typed = m_phones->currentText();
    const QUrl url = ReminderRules::telephoneUrl(typed);
    if (!url.isValid()) {
        Messages::warning(ReminderRules::NothingToDialMessage, this);
        return;
    }
    // A missing dialer and one that reports failure give the same warning.
    if (!m_dialer || !m_dialer(url))
        Messages::warning(ReminderRules::NoTelephonyMessage, this);
}

// Finds the first row that passes `same`; with no match the selection reload made (row 0) stays.
void ReminderWindow::reselect(const std::function<bool(const ReminderRow &)> &same)
{
    const QList<ReminderRow> &rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (same(rows.at(i))) {
            m_list->selectRow(i);
            showRow();
            return;
        }
}

void ReminderWindow::toggleNotified()
{
    const ReminderRow *row = currentRow();
    if (!row || mode() != ReminderMode::Current)
        return;
    // A copy, because reload replaces the rows the pointer points into.
    const ReminderRow seen = *row;
    QString note;
    // The note is asked only when the status is empty; a cancelled question gives an empty note.
    if (seen.status.isEmpty())
        note = Messages::inputText(QStringLiteral("Notatka do powiadomienia"),
                                   QStringLiteral("Wpisz tekst notatki do historii powiadomień:"), QString(), this)
                   .value_or(QString());
    QString error;
    const auto outcome = m_reminders.toggleNotified(seen, note, QDateTime::currentDateTime(), &error);
    // Unchanged returns without reloading; any other outcome but Written is reported and still
    // reloads, so the list shows what the store now holds.
    if (outcome == ReminderStore::Outcome::Unchanged)
        return;
    if (outcome != ReminderStore::Outcome::Written)
        Messages::error(error, this);
    reload();
    reselect([id = seen.appointmentId](const ReminderRow &r) { return r.appointmentId == id; });
}

void ReminderWindow::saveHistory()
{
    const ReminderRow *row = currentRow();
    if (!row || mode() != ReminderMode::Current)
        return;
    // The id is kept because the row pointer does not survive reload.
    const int id = row->appointmentId;
    QString error;
    const auto outcome = m_reminders.saveHistory(*row, m_history->toPlainText(), &error);
    // No reload on failure, so the edited text stays in the box.
    if (outcome != ReminderStore::Outcome::Written) {
        // The edit stays in the box for the user to keep or copy.
        Messages::error(error, this);
        return;
    }
    reload();
    reselect([id](const ReminderRow &r) { return r.appointmentId == id; });
}

void ReminderWindow::strikeOffPatient()
{
    const ReminderRow *row = currentRow();
    if (!row || mode() != ReminderMode::Archive)
        return;
    const int patient = row->patientId;
    const int position = m_list->currentIndex().row();
    QString error;
    const auto outcome = m_reminders.strikeOff(patient, &error);
    // Only these two outcomes are reported; any other outcome reloads without a message.
    if (outcome == ReminderStore::Outcome::ChangedElsewhere || outcome == ReminderStore::Outcome::Failed)
        Messages::error(error, this);
    reload();
    // The patient has left the list: the row that took his place.
    if (m_model->rowCount() > 0)
        m_list->selectRow(std::min(position, m_model->rowCount() - 1));
    showRow();
}

} // namespace vortan::schedule
