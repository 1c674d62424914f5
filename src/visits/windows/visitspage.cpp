#include "visitspage.h"

#include "visitmodels.h"
#include "visitwindow.h"

#include "config/settingssnapshot.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"
#include "store/datastore.h"
#include "visits/visitsheet.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::visits {

namespace {
const QString HintText = QStringLiteral("Wizyty wybranego Pacjenta");
}

VisitsPage::VisitsPage(store::DataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_listQuery(store->dataset(QStringLiteral("WizytyQ"))), m_repository(store),
      m_model(new VisitListModel(this))
{
    setObjectName(QStringLiteral("WizytyPage"));
    auto *layout = new QHBoxLayout(this);

    auto *side = new QVBoxLayout;
    auto *filter = new QGroupBox(this);
    auto *filterLayout = new QVBoxLayout(filter);
    // Shift+Ctrl and a click on this caption lists the visits left without a patient.
    m_filterCaption = new QLabel(QStringLiteral("Opcje filtrowania\nwizyt"), filter);
    m_filterCaption->installEventFilter(this);
    filterLayout->addWidget(m_filterCaption);

    m_onePatient = new QRadioButton(QStringLiteral("Wybrany Pacjent"), filter);
    m_allPatients = new QRadioButton(QStringLiteral("Wszyscy Pacjenci"), filter);
    auto *who = new QButtonGroup(this);
    who->addButton(m_onePatient);
    who->addButton(m_allPatients);
    m_onePatient->setChecked(true);
    filterLayout->addWidget(m_onePatient);
    filterLayout->addWidget(m_allPatients);
    filterLayout->addSpacing(8);

    m_anyDate = new QRadioButton(QStringLiteral("Dowolny Termin"), filter);
    m_oneDate = new QRadioButton(QStringLiteral("Wybrany Termin"), filter);
    auto *when = new QButtonGroup(this);
    when->addButton(m_anyDate);
    when->addButton(m_oneDate);
    m_anyDate->setChecked(true);
    filterLayout->addWidget(m_anyDate);
    filterLayout->addWidget(m_oneDate);

    m_date = new QDateEdit(QDate::currentDate(), filter);
    m_date->setObjectName(QStringLiteral("Termin"));
    m_date->setAccessibleName(QStringLiteral("Termin"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_date->installEventFilter(this);
    filterLayout->addWidget(m_date);
    side->addWidget(filter);

    m_add = new QPushButton(QStringLiteral("Dopisz"), this);
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_history = new QPushButton(QStringLiteral(" Historia"), this);
    m_history->setAccessibleName(QStringLiteral("Historia"));
    m_print = new QPushButton(QStringLiteral(" Drukuj"), this);
    m_print->setObjectName(QStringLiteral("WizytyPrintBtn"));
    m_print->setToolTip(QStringLiteral("Drukuj wizytę"));
    m_print->setAccessibleName(QStringLiteral("Drukuj"));
    for (QPushButton *button : {m_add, m_edit, m_delete, m_print, m_history})
        side->addWidget(button);
    side->addStretch(1);
    layout->addLayout(side);

    auto *listSide = new QVBoxLayout;
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("WizytyGrid"));
    m_list->setAccessibleName(QStringLiteral("Wizyty"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    listSide->addWidget(m_list, 1);
    m_hint = new QLabel(HintText, this);
    listSide->addWidget(m_hint);
    layout->addLayout(listSide, 1);

    for (QRadioButton *button : {m_onePatient, m_allPatients, m_anyDate})
        connect(button, &QRadioButton::clicked, this, &VisitsPage::runFilter);
    connect(m_oneDate, &QRadioButton::clicked, this, &VisitsPage::chooseSelectedDate);
    // Typing a day or picking it from the calendar narrows the list at once.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_oneDate->isChecked())
            runFilter();
    });
    connect(m_add, &QPushButton::clicked, this, &VisitsPage::addVisit);
    connect(m_edit, &QPushButton::clicked, this, &VisitsPage::editVisit);
    connect(m_delete, &QPushButton::clicked, this, &VisitsPage::deleteVisit);
    connect(m_history, &QPushButton::clicked, this, &VisitsPage::showHistory);
    connect(m_print, &QPushButton::clicked, this, &VisitsPage::printVisit);
    connect(m_list, &QTableView::doubleClicked, this, &VisitsPage::editVisit);

    m_window = new VisitWindow(store, this);
    connect(m_window, &VisitWindow::refreshRequested, this, &VisitsPage::refreshRequested);
    connect(m_window, &VisitWindow::printRequested, this, &VisitsPage::printRequested);
    // Re-read for a change made here or on another workstation.
    connect(m_listQuery, &store::Dataset::refreshed, this, &VisitsPage::showListRead);
    updateButtons();
}

void VisitsPage::printVisit()
{
    const int visit = currentVisit();
    if (m_model->rowCount() == 0 || visit <= 0) {
        Messages::information(VisitSheet::NothingToPrint, this);
        return;
    }
    emit printRequested(visit);
}

void VisitsPage::activate(int patient, int doctor)
{
    m_patient = patient;
    m_doctor = doctor;
    runFilter();
}

void VisitsPage::showHistory()
{
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        emit historyRequested(m_model->row(current.row()).patient);
}

int VisitsPage::currentVisit() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->row(current.row()).id : 0;
}

QString VisitsPage::listHint() const
{
    return m_hint->text();
}

void VisitsPage::runFilter()
{
    VisitFilter filter;
    filter.scope = m_onePatient->isChecked() ? VisitFilter::Scope::Patient : VisitFilter::Scope::All;
    filter.patient = m_patient;
    if (m_oneDate->isChecked())
        filter.date = m_date->date();
    readList(filter);
}

void VisitsPage::readList(const VisitFilter &filter)
{
    m_orphans = filter.scope == VisitFilter::Scope::Orphans;
    const VisitRepository::Statement statement = VisitRepository::listStatement(filter);
    if (statement.sql.isEmpty()) {
        m_listQuery->close();
        showRows({}, 0);
        return;
    }
    m_listQuery->setStatement(statement.sql, statement.values);
    if (!m_listQuery->open(m_store->database())) {
        Messages::error(m_listQuery->lastError(), this);
        showRows({}, 0);
    }
}

void VisitsPage::showListRead()
{
    showRows(VisitRepository::listRows(*m_listQuery->model()), currentVisit());
}

void VisitsPage::chooseSelectedDate()
{
    m_date->setDate(QDate::currentDate());
    m_date->setFocus();
    runFilter();
}

void VisitsPage::showOrphanVisits()
{
    if (!Messages::confirm(QStringLiteral("Czy pokazać nie związane z żadnym Pacjentem Wizyty ?"), this))
        return;
    m_list->clearSelection();
    m_list->setCurrentIndex({});
    readList({VisitFilter::Scope::Orphans, 0, std::nullopt});
}

void VisitsPage::showRows(const QList<VisitListRow> &rows, int keep)
{
    m_model->setRows(rows);
    const int row = keep ? m_model->rowOfVisit(keep) : -1;
    if (m_model->rowCount() > 0)
        m_list->selectRow(row >= 0 ? row : 0);
    updateButtons();
}

void VisitsPage::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_history->setEnabled(any);
    m_add->setEnabled(m_patient > 0);
    const QString hint = any ? HintText + QStringLiteral(" - Łącznie: ") + QString::number(m_model->rowCount()) : HintText;
    m_hint->setText(hint);
    m_list->setToolTip(hint);
}

void VisitsPage::addVisit()
{
    if (m_patient <= 0)
        return;
    bool started = false;
    {
        BusyCursor busy;
        started = m_window->startNew(m_patient, m_doctor);
    }
    openWindow(started);
}

void VisitsPage::editVisit()
{
    if (m_model->rowCount() == 0) {
        runFilter();
        return;
    }
    const int visit = currentVisit();
    if (!visit) {
        Messages::warning(QStringLiteral("Nie można znaleźć wybranej wizyty."), this);
        return;
    }
    openWindow(m_window->startEdit(visit, m_doctor));
}

void VisitsPage::openWindow(bool ok)
{
    if (!ok)
        return;
    m_window->setImagesFolder(m_store->imagesFolder());
    m_window->exec();
    const int visit = m_window->visitId();
    runFilter();
    const int row = m_model->rowOfVisit(visit);
    if (row >= 0)
        m_list->selectRow(row);
}

void VisitsPage::deleteVisit()
{
    if (!config::SettingsSnapshot::current().deleteWithoutAsking
        && !Messages::confirm(QStringLiteral("Czy mam usunąć wybraną wizytę ?"), this))
        return;
    const int visit = currentVisit();
    if (!visit)
        return;
    QString error;
    if (!m_repository.remove(visit, &error))
        Messages::error(error, this);
    else
        emit refreshRequested(QStringLiteral("WIZYTY"));
    runFilter();
}

bool VisitsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filterCaption && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & both) == both)
            showOrphanVisits();
        return true;
    }
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runFilter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vortan::visits
