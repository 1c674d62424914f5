#include "startpage.h"

#include "core/widgets/messages.h"
#include "schedule/currentdoctor.h"
#include "store/datastore.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::schedule {

void DayListModel::setRows(const QList<DayListRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int DayListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant DayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const DayListRow &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0: return AppointmentText::timeText(row.time);
    case 1: return row.patient;
    case 2: return row.note;
    }
    return {};
}

QVariant DayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"Czas", "Pacjent", "Notatka"};
    return section >= 0 && section < 3 ? QVariant(QString::fromUtf8(titles[section])) : QVariant();
}

StartPage::StartPage(store::DataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_appointments(store), m_model(new DayListModel(this)), m_list(new QTableView(this))
{
    setObjectName(QStringLiteral("StartPage"));
    m_list->setObjectName(QStringLiteral("StartGrid"));
    m_list->setAccessibleName(QStringLiteral("Zaplanowane na dziś zadania"));
    m_list->setToolTip(QStringLiteral("Prawy przycisk - MENU"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setStyleSheet(QStringLiteral("QTableView::item:selected { background: silver; color: black; }"));
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);

    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        if (index.isValid())
            rowMenu(index.row())->popup(m_list->viewport()->mapToGlobal(position));
    });
    // Appointments changed here or on another workstation.
    if (store::Dataset *appointments = store->dataset(QStringLiteral("Terminy")))
        connect(appointments, &store::Dataset::refreshed, this, [this] {
            if (!m_times.isEmpty())
                loadToday();
        });
    m_alarm.setSingleShot(true);
    connect(&m_alarm, &QTimer::timeout, this, &StartPage::advanceSlotClock);
}

void StartPage::buildRows(const config::DaySettings &day)
{
    m_day = day;
    m_times = day.slotTimes();
    m_model->setRows(DayList::build(m_times, {}));
    // 36 pixels at the original small font; never narrower than the time itself.
    m_list->setColumnWidth(0, std::max(36, m_list->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 12));
    m_list->setColumnWidth(1, 220);
    m_list->setColumnWidth(2, 431);
}

void StartPage::loadToday()
{
    QString error;
    const QList<Appointment> today = m_appointments.day(CurrentDoctor::instance().lid(), QDate::currentDate(), &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    m_model->setRows(DayList::build(m_times, today));
    selectPresentSlot(QTime::currentTime());
}

void StartPage::selectPresentSlot(const QTime &now)
{
    const int present = DayList::presentIndex(m_times, now);
    if (present < 0)
        return;
    m_list->scrollTo(m_model->index(std::min(present + 2, m_model->rowCount() - 1), 0));
    m_list->selectRow(present);
    m_list->setVisible(true);
}

void StartPage::startClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next = DayList::nextSlotStart(m_day, now);
    // Timers run on milliseconds from now; a day's wait at most.
    m_alarm.start(int(std::clamp<qint64>(now.msecsTo(next), 1000, 24LL * 3600 * 1000)));
}

void StartPage::advanceSlotClock()
{
    startClock();
    emit clockDateChanged(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    selectPresentSlot(QTime::currentTime());
}

QMenu *StartPage::rowMenu(int row)
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("Pokaż Kartę Pacjenta"), this, &StartPage::showPatientCard);
    }
    m_menuRow = row;
    const bool openable = row >= 0 && row < m_model->rowCount() && m_model->rows().at(row).openablePatient() > 0;
    m_menu->actions().first()->setEnabled(openable);
    return m_menu;
}

void StartPage::showPatientCard()
{
    openRow(m_menuRow);
}

void StartPage::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (const int patient = m_model->rows().at(row).openablePatient(); patient > 0)
        emit openCardRequested(patient);
}

} // namespace vortan::schedule
