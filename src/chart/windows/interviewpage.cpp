#include "interviewpage.h"

#include "interviewmodel.h"

#include "core/widgets/messages.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::chart {

InterviewPage::InterviewPage(QWidget *parent) : QWidget(parent), m_model(new InterviewModel(this)), m_grid(new QTableView(this))
{
    auto *heading = new QLabel(QStringLiteral(" Wywiad chorobowy"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("Wywiad chorobowy"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(28);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(InterviewModel::Question, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(InterviewModel::Remarks, QHeaderView::Stretch);
    m_grid->setColumnWidth(InterviewModel::Yes, 48);
    m_grid->setColumnWidth(InterviewModel::No, 48);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Printing is offered where a window takes the printout (setPrintable).
    m_printAction = new QAction(QStringLiteral("Drukuj"), m_grid);
    m_printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_printAction->setShortcutContext(Qt::WidgetShortcut);
    m_printAction->setEnabled(false);
    connect(m_printAction, &QAction::triggered, this, [this] { emit printRequested(false); });
    m_grid->addAction(m_printAction);
    auto *clear = new QAction(QStringLiteral("Usuń"), m_grid);
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    clear->setShortcutContext(Qt::WidgetShortcut);
    connect(clear, &QAction::triggered, this, &InterviewPage::clearSelectedAnswer);
    m_grid->addAction(clear);
    connect(m_model, &InterviewModel::edited, this, &InterviewPage::modified);

    m_printButton = new QPushButton(QStringLiteral("Drukuj"), this);
    m_printButton->setToolTip(QStringLiteral("Zapisuje i drukuje wywiad chorobowy"));
    m_printButton->setEnabled(false);
    connect(m_printButton, &QPushButton::clicked, this, [this] { emit printRequested(true); });
    auto *top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(m_printButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
}

bool InterviewPage::open(store::RecordStore *store, int patientId, const QVariant &patientSex, int doctor)
{
    QString error;
    std::optional<InterviewSheet> sheet = InterviewSheet::load(store, patientId, patientSex, doctor, &error);
    if (!sheet) {
        close();
        Messages::error(QStringLiteral("Błąd odczytu tabeli WYWIAD\n") + error, this);
        return false;
    }
    m_model->setSheet(*sheet);
    m_open = true;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, InterviewModel::Question));
    if (sheet->sexUnknown() && !sheet->rows().isEmpty())
        Messages::information(QStringLiteral("Nie została określona PŁEĆ Pacjenta.\nZostaną wyświetlone wszystkie pytania."), this);
    return true;
}

void InterviewPage::setPrintable(bool printable)
{
    m_printAction->setEnabled(printable);
    m_printButton->setEnabled(printable);
}

void InterviewPage::close()
{
    m_model->setSheet({});
    m_open = false;
}

const InterviewSheet &InterviewPage::sheet() const
{
    return m_model->sheet();
}

void InterviewPage::setSheet(const InterviewSheet &sheet)
{
    const QModelIndex current = m_grid->currentIndex();
    m_model->setSheet(sheet);
    if (current.isValid())
        m_grid->setCurrentIndex(m_model->index(current.row(), current.column()));
}

void InterviewPage::clearSelectedAnswer()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !Messages::confirm(QStringLiteral("Czy usunąć ten rekord ?"), this))
        return;
    m_model->clearRow(current.row());
}

} // namespace vortan::chart
