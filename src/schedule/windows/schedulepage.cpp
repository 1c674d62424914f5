#include "schedulepage.h"

#include "patientpicker.h"
#include "weekpickerwindow.h"
#include "doctorlegendwindow.h"
#include "weekgridmodel.h"
#include "weekgridview.h"
#include "windowscolor.h"

#include "config/settingssnapshot.h"
#include "core/widgets/messages.h"
#include "core/widgets/waitwindow.h"
#include "schedule/colortable.h"
#include "schedule/currentdoctor.h"
#include "schedule/doctorrepository.h"
#include "schedule/occupancy.h"
#include "store/datastore.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vortan::schedule {

namespace {

constexpr int TimeColumnWidth = 36;
constexpr int DayColumnWidth = 86;
constexpr int SundayColumnWidth = 130;

int currentDoctor()
{
    return CurrentDoctor::instance().lid();
}

} // namespace

SchedulePage::SchedulePage(store::DataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_appointments(store), m_model(new WeekGridModel(&m_week, this)),
      m_grid(new WeekGridView(this)), m_picker(new PatientPicker(store, this))
{
    setObjectName(QStringLiteral("SchedulePage"));
    m_grid->setModel(m_model);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_secondBar = new QToolBar(QStringLiteral("TERMINARZ"), this);
    m_secondBar->setObjectName(QStringLiteral("TERMINARZBar2"));
    m_secondBar->setAccessibleName(QStringLiteral("Pacjent do zapisania"));
    layout->addWidget(m_secondBar);
    layout->addWidget(m_grid);
    createActions();

    connect(m_grid, &WeekGridView::cellPressed, this, &SchedulePage::pressCell);
    connect(m_grid, &WeekGridView::cellReleased, this, &SchedulePage::releaseCell);
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { clickCell({WeekGridModel::columnOf(index), WeekGridModel::rowOf(index)}); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        doubleClickCell({WeekGridModel::columnOf(index), WeekGridModel::rowOf(index)});
    });
    connect(m_grid->weekButton(), &QToolButton::clicked, this, &SchedulePage::openWeekPicker);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QPoint cell = m_grid->cellAt(position);
        if (cell.isNull() || !ensureCurrent())
            return;
        const Busy busy(this);
        cellMenu(cell)->exec(m_grid->viewport()->mapToGlobal(position));
    });
    connect(m_picker, &PatientPicker::patientChosen, this, &SchedulePage::patientChosen);
    connect(m_picker, &PatientPicker::quickAddRequested, this, &SchedulePage::quickAddRequested);

    // Another doctor: his week, after the bookings made for the previous one are saved.
    connect(&CurrentDoctor::instance(), &CurrentDoctor::changed, this, [this] {
        if (isDrawn() && isVisible())
            loadWeek();
    });
    // Appointments changed on another workstation: shown at once unless the receptionist is in
    // the middle of her own changes.
    if (store::Dataset *appointments = store->dataset(QStringLiteral("Terminy")))
        connect(appointments, &store::Dataset::refreshed, this, &SchedulePage::reloadIfUnchanged);
}

SchedulePage::Busy::~Busy()
{
    if (--m_page->m_busy == 0 && m_page->m_reloadPending) {
        m_page->m_reloadPending = false;
        m_page->reloadIfUnchanged();
    }
}

void SchedulePage::reloadIfUnchanged()
{
    if (m_saving)
        return; // this page's own save: it reads the week back itself
    if (m_busy > 0) {
        m_reloadPending = true;
        return;
    }
    if (isDrawn() && isVisible() && !m_week.isModified() && !m_week.hasPendingMove())
        loadWeek();
}

bool SchedulePage::ensureCurrent()
{
    if (!isDrawn())
        return false;
    if (m_needsReload || currentDoctor() != m_weekDoctor)
        return loadWeek();
    return true;
}

void SchedulePage::createActions()
{
    m_save = new QAction(QStringLiteral(" Zapisz"), this);
    m_save->setObjectName(QStringLiteral("ZapiszBtn"));
    m_save->setEnabled(false);
    connect(m_save, &QAction::triggered, this, [this] { save(); });

    m_addPatient = new QAction(QStringLiteral(" Dopisz Pacjenta"), this);
    m_addPatient->setObjectName(QStringLiteral("DopiszPacjentaBtn"));
    connect(m_addPatient, &QAction::triggered, this, &SchedulePage::addPatientRequested);

    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    for (const char *caption : {"Zaznacz wybrany Termin", "Zapisuj Terminy", "Notatki", "Przenoś Terminy", "Usuń Terminy"}) {
        auto *action = new QAction(QString::fromUtf8(caption), m_modeGroup);
        action->setCheckable(true);
        m_modes << action;
    }
    m_modes[Select]->setChecked(true);
    connect(m_modeGroup, &QActionGroup::triggered, this, [this] {
        const bool notes = mode() == Notes;
        m_multiNote->setEnabled(notes); // white while notes are written, greyed otherwise
        m_week.cancelMove();
    });

    m_multiNote = new QLineEdit(this);
    m_multiNote->setObjectName(QStringLiteral("NotatkaEdit"));
    m_multiNote->setAccessibleName(QStringLiteral("Treść notatki wielokrotnej:"));
    m_multiNote->setMaxLength(AppointmentText::NoteLength);
    m_multiNote->setEnabled(false);
    m_multiNote->setMinimumWidth(60);
    m_multiNote->setMaximumWidth(220);

    m_occupancy = new QCheckBox(QStringLiteral("Zajętość"), this);
    m_occupancy->setObjectName(QStringLiteral("ZajetoscBox"));
    // Every change of the tick, a click or an assistive tool's toggle, shows or hides the view.
    connect(m_occupancy, &QCheckBox::toggled, this, &SchedulePage::showOccupancy);
}

void SchedulePage::populateToolBar(QToolBar *bar)
{
    bar->addAction(m_save);
    bar->addSeparator();
    bar->addActions(m_modes.toList());
    if (!m_secondBar->actions().isEmpty())
        return;
    m_secondBar->addWidget(m_occupancy);
    m_secondBar->addSeparator();
    m_secondBar->addWidget(m_picker);
    m_secondBar->addAction(m_addPatient);
    m_secondBar->addSeparator();
    m_notesAt = m_secondBar->actions().size(); // the main window's print menu goes before the note
    auto *label = new QLabel(QStringLiteral("Treść notatki wielokrotnej:"), m_secondBar);
    label->setBuddy(m_multiNote);
    m_secondBar->addWidget(label);
    m_secondBar->addWidget(m_multiNote);
}

void SchedulePage::addSecondRowWidget(QWidget *widget)
{
    QAction *before = m_secondBar->actions().value(m_notesAt);
    m_secondBar->insertWidget(before, widget)->setVisible(true); // shown even when it waited hidden
    m_secondBar->insertSeparator(before);
    m_notesAt += 2;
}

void SchedulePage::setLegendForm(DoctorLegendWindow *legend)
{
    m_legend = legend;
    connect(legend, &DoctorLegendWindow::closed, this, [this] {
        m_occupancy->setChecked(false);
    });
}

SchedulePage::Mode SchedulePage::mode() const
{
    for (int index = 0; index < m_modes.size(); ++index)
        if (m_modes.at(index)->isChecked())
            return Mode(index);
    return Select;
}

void SchedulePage::setMode(Mode mode)
{
    m_modes[mode]->setChecked(true);
    m_multiNote->setEnabled(mode == Notes);
    m_week.cancelMove();
}

void SchedulePage::setPatientToBook(int id)
{
    if (id != m_picker->patientId() || m_picker->currentIndex() < 0)
        m_picker->setPatient(id);
}

void SchedulePage::choosePatient(int id)
{
    m_picker->choose(id);
}

int SchedulePage::patientToBook() const
{
    return m_picker->patientId();
}

void SchedulePage::activate(int registerPatient)
{
    m_occupancy->setChecked(false);
    setMode(Select);
    setPatientToBook(registerPatient);
    if (!isDrawn())
        drawWeek(QDate::currentDate());
    loadWeek();
    selectPresentSlot(QTime::currentTime());
    m_grid->setFocus();
}

void SchedulePage::drawWeek(const QDate &day)
{
    m_week.draw(config::SettingsSnapshot::current().day, day);
    showWeek();
}

void SchedulePage::applyDaySettings()
{
    if (!isDrawn() || !save())
        return;
    drawWeek(m_week.week().monday());
    loadWeek();
}

bool SchedulePage::loadWeek()
{
    if (!isDrawn())
        return false;
    if (m_week.isModified() && !save())
        return false;
    QString error;
    const int doctor = currentDoctor();
    const QList<Appointment> rows = m_appointments.week(doctor, m_week.week(), m_week.day().start, m_week.day().end, &error);
    if (!error.isEmpty()) {
        m_needsReload = true;
        Messages::error(error, this);
        return false;
    }
    m_week.load(rows);
    m_weekDoctor = doctor;
    m_needsReload = false;
    showWeek();
    return true;
}

bool SchedulePage::pickWeek(const QDate &day)
{
    if (m_week.isModified() && !save())
        return false;
    // A change of hours or slot length reaches the grid here.
    drawWeek(day);
    return loadWeek();
}

void SchedulePage::showWeek()
{
    m_model->refresh();
    m_model->setTodayColumn(m_week.week().columnOf(QDate::currentDate()));
    m_grid->setWeekNumber(m_week.isDrawn() ? m_week.week().number() : 0);
    m_save->setEnabled(m_week.isModified());
    layoutGrid();
    // Another week, another doctor, bookings read back: the occupancy shown is of this week.
    if (m_occupancy->isChecked())
        refreshOccupancy();
}

void SchedulePage::layoutGrid()
{
    if (!isDrawn())
        return;
    QHeaderView *columns = m_grid->horizontalHeader();
    QHeaderView *rows = m_grid->verticalHeader();
    rows->setFixedWidth(std::max(TimeColumnWidth, rows->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 12));
    const int width = (m_grid->viewport()->width() - 2) / 7;
    // On a small screen the standard widths would push Sunday out of sight: the days share what
    // there is instead.
    const bool narrow = 6 * DayColumnWidth + SundayColumnWidth > m_grid->viewport()->width() - 2;
    for (int column = 0; column < 7; ++column) {
        const int standard = column == 6 ? SundayColumnWidth : DayColumnWidth;
        m_grid->setColumnWidth(column, narrow ? width : std::max(width, standard));
    }
    const int standardHeight = rows->defaultSectionSize();
    const int height = (m_grid->viewport()->height() - 8) / std::max(1, m_week.slotCount());
    for (int row = 0; row < m_week.slotCount(); ++row)
        m_grid->setRowHeight(row, std::max(height, standardHeight));
    columns->setFixedHeight(std::max(36, columns->sizeHint().height()));
}

void SchedulePage::selectPresentSlot(const QTime &now)
{
    if (!isDrawn() || m_week.slotCount() == 0)
        return;
    const int row = m_week.presentRow(now);
    const int today = m_week.week().columnOf(QDate::currentDate());
    const QModelIndex present = m_model->index(row - 1, (today ? today : 1) - 1);
    // Two rows of room below the present slot.
    m_grid->scrollTo(m_model->index(std::min(row + 1, m_week.slotCount() - 1), present.column()));
    m_grid->setCurrentIndex(present);
}

void SchedulePage::setModified()
{
    m_model->refresh();
    m_save->setEnabled(m_week.isModified());
}

QPoint SchedulePage::currentCell() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? QPoint(WeekGridModel::columnOf(index), WeekGridModel::rowOf(index)) : QPoint();
}

bool SchedulePage::ask(AppointmentWeek::Outcome outcome)
{
    using Outcome = AppointmentWeek::Outcome;
    switch (outcome) {
    case Outcome::Done:
        return true;
    case Outcome::Nothing:
        return false;
    case Outcome::NoDoctor:
        Messages::error(AppointmentWeek::NoDoctorMessage, this);
        return false;
    case Outcome::NoPatient:
        Messages::error(AppointmentWeek::NoPatientMessage, this);
        return false;
    case Outcome::AskOverBooking:
        return Messages::confirm(AppointmentWeek::OverBookingQuestion, this);
    case Outcome::AskOverNote:
        return Messages::confirm(AppointmentWeek::OverNoteQuestion, this);
    }
    return false;
}

void SchedulePage::pressCell(QPoint cell)
{
    if (mode() != Move || m_week.hasPendingMove() || !m_week.isCell(cell.x(), cell.y()) || m_week.slot(cell.x(), cell.y()).free)
        return; // an empty cell picks up nothing
    if (currentDoctor() < 1) {
        Messages::error(AppointmentWeek::NoDoctorMessage, this);
        return;
    }
    if (ensureCurrent())
        m_week.pickUp(cell.x(), cell.y());
}

void SchedulePage::releaseCell(QPoint cell)
{
    if (mode() != Move || !m_week.hasPendingMove())
        return;
    const AppointmentWeek::Outcome outcome = m_week.checkDrop(cell.x(), cell.y());
    if (outcome == AppointmentWeek::Outcome::Nothing) {
        m_week.cancelMove(); // released where it started, on a header or outside the days
        return;
    }
    const Busy busy(this);
    if (!ask(outcome))
        return; // "Nie": the pick-up waits for the next release
    m_week.drop(cell.x(), cell.y());
    setModified();
}

void SchedulePage::clickCell(QPoint cell)
{
    if (!m_week.isCell(cell.x(), cell.y()) || mode() == Select || mode() == Move)
        return;
    if (!ensureCurrent())
        return;
    switch (mode()) {
    case Book:
        book(cell);
        break;
    case Notes:
        writeNote(cell);
        break;
    case Delete:
        if (m_week.remove(cell.x(), cell.y()))
            setModified();
        break;
    case Select:
    case Move:
        break;
    }
}

void SchedulePage::book(QPoint cell)
{
    const Busy busy(this);
    const int doctor = currentDoctor();
    const AppointmentWeek::Patient patient = m_appointments.patient(patientToBook());
    if (!ask(m_week.checkBooking(cell.x(), cell.y(), patient, doctor)))
        return;
    m_week.book(cell.x(), cell.y(), patient, doctor, QDateTime::currentDateTime());
    setModified();
}

void SchedulePage::writeNote(QPoint cell)
{
    const Busy busy(this);
    const int doctor = currentDoctor();
    if (!ask(m_week.checkNote(cell.x(), cell.y(), doctor)))
        return;
    QString text = m_multiNote->text();
    if (text.trimmed().isEmpty()) {
        const std::optional<QString> answer = Messages::inputText(QStringLiteral("Dodaj notatkę"), QStringLiteral("Tekst notatki:"),
                                                                  m_week.slot(cell.x(), cell.y()).note, this,
                                                                  AppointmentText::NoteLength);
        if (!answer)
            return;
        text = *answer;
    }
    if (m_week.writeNote(cell.x(), cell.y(), text, doctor))
        setModified();
}

void SchedulePage::doubleClickCell(QPoint cell)
{
    if (!m_week.isCell(cell.x(), cell.y()))
        return;
    const AppointmentSlot &slot = m_week.slot(cell.x(), cell.y());
    if (!slot.free && slot.patient > 0)
        emit openCardRequested(slot.patient);
}

QMenu *SchedulePage::cellMenu(QPoint cell)
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("Pokaż Kartę Pacjenta"), this, &SchedulePage::showPatientCard);
        QMenu *notes = m_menu->addMenu(QStringLiteral("Notatka"));
        notes->addAction(QStringLiteral("Dodaj"), this, &SchedulePage::editNote);
        notes->addAction(QStringLiteral("Popraw"), this, &SchedulePage::editNote);
        notes->addAction(QStringLiteral("Usuń"), this, &SchedulePage::deleteNote);
    }
    m_menuCell = cell;
    const bool valid = m_week.isCell(cell.x(), cell.y());
    const AppointmentSlot *slot = valid ? &m_week.slot(cell.x(), cell.y()) : nullptr;
    const bool booked = slot && !slot->free && slot->patient > 0;
    const bool hasNote = booked && !slot->note.trimmed().isEmpty();
    const QList<QAction *> items = m_menu->actions();
    items.at(0)->setEnabled(booked);
    items.at(1)->setEnabled(booked);
    const QList<QAction *> noteItems = items.at(1)->menu()->actions();
    noteItems.at(0)->setEnabled(booked && !hasNote);
    noteItems.at(1)->setEnabled(hasNote);
    noteItems.at(2)->setEnabled(hasNote);
    return m_menu;
}

void SchedulePage::showPatientCard()
{
    doubleClickCell(m_menuCell);
}

void SchedulePage::editNote()
{
    const QPoint cell = m_menuCell;
    if (!m_week.isCell(cell.x(), cell.y()))
        return;
    const Busy busy(this);
    const int patient = m_week.slot(cell.x(), cell.y()).patient;
    const std::optional<QString> answer = Messages::inputText(QStringLiteral("Wprowadź/Zmień notatkę:"), QStringLiteral("Notatka"),
                                                              m_week.slot(cell.x(), cell.y()).note, this,
                                                                  AppointmentText::NoteLength);
    if (!answer || answer->trimmed().isEmpty())
        return;
    if (m_week.setBookingNote(cell.x(), cell.y(), *answer, m_appointments.patient(patient), QDateTime::currentDateTime()))
        setModified();
}

void SchedulePage::deleteNote()
{
    const QPoint cell = m_menuCell;
    if (!m_week.isCell(cell.x(), cell.y()))
        return;
    const Busy busy(this);
    if (!Messages::confirm(QStringLiteral("Czy usunąć notatkę do terminu ?"), this))
        return;
    const int patient = m_week.slot(cell.x(), cell.y()).patient;
    if (m_week.setBookingNote(cell.x(), cell.y(), QString(), m_appointments.patient(patient), QDateTime::currentDateTime()))
        setModified();
}

bool SchedulePage::save()
{
    if (!m_week.isModified())
        return true;
    const Busy busy(this);
    // The refresh this save sends reaches this page too: the week is read back here instead.
    const QScopedValueRollback<bool> saving(m_saving, true);
    WaitWindow wait(window());
    wait.setLines(QStringLiteral("Zapisywanie terminarza"), QString());
    wait.showCentred();
    QString error;
    QList<AppointmentSlot> changedElsewhere;
    const bool todayTouched = m_week.changesDay(QDate::currentDate());
    const AppointmentStore::SaveResult result = m_appointments.save(m_week.changes(), &error, &changedElsewhere);
    QString readError;
    const QList<Appointment> rows = result == AppointmentStore::SaveResult::Failed
                                        ? QList<Appointment>()
                                        : m_appointments.week(m_weekDoctor, m_week.week(), m_week.day().start,
                                                              m_week.day().end, &readError);
    wait.hide();
    const QPoint current = currentCell();
    switch (result) {
    case AppointmentStore::SaveResult::Failed:
        Messages::error(error, this); // the week stays as it is, unsaved
        return false;
    case AppointmentStore::SaveResult::ChangedElsewhere:
        // The slots changed elsewhere now show the other workstation's version; the other
        // changes stay, to be saved again.
        if (readError.isEmpty()) {
            m_week.reloadKeepingChanges(rows, changedElsewhere);
            showWeek();
        }
        Messages::error(error, this);
        return false;
    case AppointmentStore::SaveResult::Saved:
        break;
    }
    // Read back: fresh row numbers and stamps, and what other workstations saved meanwhile.
    m_week.load(rows);
    m_needsReload = !readError.isEmpty();
    showWeek();
    if (!current.isNull() && !m_needsReload)
        m_grid->setCurrentIndex(m_model->index(current.y() - 1, current.x() - 1));
    if (m_needsReload)
        Messages::error(readError, this);
    emit refreshRequested(QStringLiteral("TERMINY"));
    if (todayTouched)
        emit todaySaved();
    return true;
}

void SchedulePage::openWeekPicker()
{
    const Busy busy(this);
    WeekPickerWindow picker(window());
    const std::optional<QDate> day = picker.choose(isDrawn() ? m_week.week().monday() : QDate::currentDate());
    if (day)
        pickWeek(*day);
}

void SchedulePage::showOccupancy()
{
    setOccupancyShown(m_occupancy->isChecked());
}

void SchedulePage::setOccupancyShown(bool on)
{
    if (!on) {
        m_model->setOccupancy(false);
        if (m_legend)
            m_legend->hide();
        emit occupancyClosed();
        return;
    }
    if (m_legend) {
        m_legend->reload();
        m_legend->show();
    }
    refreshOccupancy();
}

void SchedulePage::refreshOccupancy()
{
    QHash<QPoint, QColor> colors;
    if (isDrawn()) {
        QList<int> lids;
        for (const Doctor &doctor : DoctorRepository(m_store).all())
            lids << doctor.lid;
        const ColorTable table = ColorTable::loadGivingColorsTo(lids);
        const QHash<QPoint, quint32> values =
            Occupancy::colors(m_week, m_appointments.occupancy(m_week.week(), m_week.day().start, m_week.day().end), table);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            colors.insert(value.key(), colorOf(value.value()));
    }
    m_model->setOccupancy(true, colors);
}

} // namespace vortan::schedule
