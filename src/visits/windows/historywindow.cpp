#include "historywindow.h"

#include "core/dates.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "reports/historyreport.h"
#include "reports/reportprinter.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::visits {

// The entries shown: "Przebieg Wizyty" (several lines), "Data", "Status".
class HistoryModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<reports::HistoryEntry> &entries)
    {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }
    const QList<reports::HistoryEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const reports::HistoryEntry &entry = m_entries.at(index.row());
        switch (index.column()) {
        case 0:
            return entry.course;
        case 1:
            return role == Qt::DisplayRole ? DateText::of(entry.date) : QVariant();
        default:
            return role == Qt::DisplayRole ? entry.status : QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *titles[] = {"Przebieg Wizyty", "Data", "Status"};
        return QString::fromUtf8(titles[section]);
    }

private:
    QList<reports::HistoryEntry> m_entries;
};

HistoryWindow::HistoryWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(new HistoryModel(this))
{
    setObjectName(QStringLiteral("THistoriaForm"));
    setWindowTitle(QStringLiteral("Historia Pacjenta"));
    resize(760, 520);

    m_list = new QTableView(this);
    m_list->setAccessibleName(QStringLiteral("Historia Pacjenta"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(48);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 50);

    m_stamp = new QLabel(this);
    QFont small = m_stamp->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_stamp->setFont(small);
    m_stamp->setAccessibleName(QStringLiteral("Zapis"));
    auto *countCaption = new QLabel(QStringLiteral("Liczba wyświetlonych zapisów w Historii Pacjenta:"), this);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setAccessibleName(QStringLiteral("Liczba wyświetlonych zapisów w Historii Pacjenta"));
    countCaption->setBuddy(m_count);

    auto *views = new QGroupBox(QStringLiteral("Ustawienia widoku"), this);
    m_all = new QRadioButton(QStringLiteral("Pokaż Wszystkie"), views);
    m_newOnly = new QRadioButton(QStringLiteral("Pokaż TYLKO Nowe"), views);
    m_oldOnly = new QRadioButton(QStringLiteral("Pokaż TYLKO Stare"), views);
    auto *group = new QButtonGroup(this);
    auto *viewLayout = new QVBoxLayout(views);
    for (QRadioButton *button : {m_all, m_newOnly, m_oldOnly}) {
        group->addButton(button);
        viewLayout->addWidget(button);
    }
    m_all->setChecked(true);
    connect(m_all, &QRadioButton::clicked, this, [this] { showView(PatientHistory::View::All); });
    connect(m_newOnly, &QRadioButton::clicked, this, [this] { showView(PatientHistory::View::NewOnly); });
    connect(m_oldOnly, &QRadioButton::clicked, this, [this] { showView(PatientHistory::View::OldOnly); });

    m_toggle = commandButton(QStringLiteral("Zmień Status Zapisu"), QString(), this);
    m_printNew = commandButton(QStringLiteral("Dodrukuj Nowe"), QStringLiteral("Drukuje tylko nowe wpisy na karcie z wpisami już wydrukowanymi"), this);
    m_printWhole = commandButton(QStringLiteral("Drukuj Całość"), QString(), this);
    m_close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    connect(m_toggle, &QPushButton::clicked, this, &HistoryWindow::toggleStatus);
    connect(m_printNew, &QPushButton::clicked, this, &HistoryWindow::printNew);
    connect(m_printWhole, &QPushButton::clicked, this, &HistoryWindow::printWhole);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistoryWindow::showCurrentStamp);

    auto *side = new QVBoxLayout;
    side->addWidget(views);
    for (QPushButton *button : {m_toggle, m_printNew, m_printWhole})
        side->addWidget(button);
    side->addStretch(1);
    side->addWidget(m_close);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(countCaption);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    countRow->addWidget(m_stamp);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(countRow);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    m_choosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Dodrukuj Nowe"));
        return dialog.exec() == QDialog::Accepted;
    };
}

bool HistoryWindow::openPatient(int patientId)
{
    m_patient = patientId;
    m_view = PatientHistory::View::All;
    m_all->setChecked(true);
    QString error;
    {
        BusyCursor busy;
        if (!reload(0, &error)) {
            // Nothing of a patient shown before stays on view.
            m_sheet = {};
            showEntries(0);
            for (QPushButton *button : {m_toggle, m_printNew, m_printWhole})
                button->setEnabled(false);
            Messages::error(error, this);
            return false;
        }
    }
    setWindowTitle(PatientHistory::windowTitle(m_sheet.patient));
    return true;
}

bool HistoryWindow::reload(int keepEntry, QString *error)
{
    const std::optional<reports::HistorySheet> sheet = PatientHistory(m_store).read(m_patient, error);
    if (!sheet)
        return false;
    m_sheet = *sheet;
    showEntries(keepEntry);
    // The buttons follow the patient's whole history, as at opening.
    const bool any = !m_sheet.entries.isEmpty();
    m_printWhole->setEnabled(any);
    m_printNew->setEnabled(PatientHistory::canPrintNew(m_sheet.entries));
    m_toggle->setEnabled(any);
    for (QRadioButton *button : {m_all, m_newOnly, m_oldOnly})
        button->setEnabled(any);
    return true;
}

void HistoryWindow::showEntries(int keepEntry)
{
    m_model->setEntries(PatientHistory::filtered(m_sheet.entries, m_view));
    m_count->setText(QString::number(m_model->rowCount()));
    int row = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->entries().at(i).id == keepEntry)
            row = i;
    if (m_model->rowCount() > 0)
        m_list->selectRow(row);
    showCurrentStamp();
}

void HistoryWindow::showCurrentStamp()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        m_stamp->clear();
        return;
    }
    const reports::HistoryEntry &entry = m_model->entries().at(current.row());
    m_stamp->setText(entry.writer + QLatin1Char(' ') + entry.stamp.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

int HistoryWindow::currentEntry() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->entries().at(current.row()).id : 0;
}

QList<reports::HistoryEntry> HistoryWindow::shownEntries() const
{
    return m_model->entries();
}

QString HistoryWindow::countText() const
{
    return m_count->text();
}

QPushButton *HistoryWindow::button(const QString &caption) const
{
    for (QPushButton *button : {m_toggle, m_printNew, m_printWhole, m_close})
        if (button->text() == caption)
            return button;
    return nullptr;
}

QRadioButton *HistoryWindow::viewButton(PatientHistory::View view) const
{
    return view == PatientHistory::View::All ? m_all : view == PatientHistory::View::NewOnly ? m_newOnly : m_oldOnly;
}

void HistoryWindow::showView(PatientHistory::View view)
{
    m_view = view;
    viewButton(view)->setChecked(true);
    showEntries(currentEntry());
}

void HistoryWindow::toggleStatus()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const reports::HistoryEntry entry = m_model->entries().at(current.row());
    const store::WriteResult written = PatientHistory(m_store).toggleStatus(entry);
    if (written.status == store::WriteResult::Status::ChangedElsewhere)
        Messages::warning(written.message, this);
    else if (!written.ok())
        Messages::error(QStringLiteral("Błąd zapisu tabeli WIZYTY\n") + written.message, this);
    else
        emit refreshRequested(QStringLiteral("WIZYTY"));
    QString error;
    if (!reload(entry.id, &error))
        Messages::error(error, this);
}

void HistoryWindow::printWhole()
{
    reports::HistorySheet sheet = m_sheet;
    sheet.entries = m_model->entries();
    emit previewRequested(reports::historyReport(sheet, reports::HistoryPrintMode::Whole, QDate::currentDate()));
}

void HistoryWindow::printNew()
{
    // Laid out over the whole history whatever the view, so each new entry lands on the line a
    // whole print gives it and never over an entry already on the card.
    const reports::HistorySheet &sheet = m_sheet;
    if (PatientHistory::filtered(sheet.entries, PatientHistory::View::NewOnly).isEmpty()) {
        Messages::information(QStringLiteral("Brak nowych wpisów do wydrukowania."), this);
        return;
    }
    const reports::RenderedReport report = reports::historyReport(sheet, reports::HistoryPrintMode::NewOnly, QDate::currentDate());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    if (!m_choosePrinter || !m_choosePrinter(printer))
        return;
    QString error;
    {
        BusyCursor busy;
        if (!reports::printReport(report, printer, &error)) {
            // Nothing reached the card: every entry stays new.
            Messages::error(error, this);
            return;
        }
    }
    if (!Messages::confirm(QStringLiteral("Czy zmienić status wpisów NOWYCH na STARE ?"), this))
        return;
    const int keep = currentEntry();
    const store::WriteResult written = PatientHistory(m_store).markPrinted(sheet.entries);
    if (written.status == store::WriteResult::Status::ChangedElsewhere)
        Messages::warning(written.message, this);
    else if (!written.ok())
        Messages::error(QStringLiteral("Błąd zapisu tabeli WIZYTY\n") + written.message, this);
    else
        emit refreshRequested(QStringLiteral("WIZYTY"));
    if (!reload(keep, &error))
        Messages::error(error, this);
}

} // namespace vortan::visits
