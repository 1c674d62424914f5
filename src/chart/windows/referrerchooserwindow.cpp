#include "referrerchooserwindow.h"

#include "core/dates.h"
#include "core/widgets/messages.h"
#include "patients/polishupper.h"
#include "store/datastore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

const QStringList Columns = {QStringLiteral("Nazwisko"), QStringLiteral("Imie"), QStringLiteral("Urodzony"),
                             QStringLiteral("Adres"), QStringLiteral("Miasto"), QStringLiteral("ID")};
constexpr int IdColumn = 5;

store::Dataset *workQuery(store::DataStore *store)
{
    return store->dataset(QStringLiteral("WorkQ"));
}

} // namespace

ReferrerChooserWindow::ReferrerChooserWindow(store::DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_grid(new QTableView(this)), m_field(new QComboBox(this)), m_text(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TPolecenieForm"));
    setWindowTitle(QStringLiteral("Wybierz Pacjenta, który polecał nasze usługi"));
    m_grid->setObjectName(QStringLiteral("PolecGrid"));
    m_grid->setAccessibleName(QStringLiteral("Lista Pacjentów"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_field->setToolTip(QStringLiteral("Pole wyszukiwania"));
    m_field->addItems(Columns);
    m_text->setToolTip(QStringLiteral("Wpisz początek szukanego tekstu"));
    connect(m_text, &QLineEdit::textChanged, this, &ReferrerChooserWindow::selectMatching);
    connect(m_grid, &QTableView::doubleClicked, this, &ReferrerChooserWindow::chooseSelected);

    auto *search = new QFormLayout;
    auto *fieldLabel = new QLabel(QStringLiteral("Szukaj w polu"), this);
    fieldLabel->setBuddy(m_field);
    m_field->setAccessibleName(fieldLabel->text());
    auto *textLabel = new QLabel(QStringLiteral("Szukaj tekstu"), this);
    textLabel->setBuddy(m_text);
    m_text->setAccessibleName(textLabel->text());
    search->addRow(fieldLabel, m_field);
    search->addRow(textLabel, m_text);
    auto *choose = new QPushButton(QStringLiteral("Wybierz"), this);
    choose->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    connect(choose, &QPushButton::clicked, this, &ReferrerChooserWindow::chooseSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 480);
}

std::optional<int> ReferrerChooserWindow::choose(int ownId)
{
    m_ownId = ownId;
    store::Dataset *work = workQuery(m_store);
    work->setSql(QStringLiteral("select Nazwisko, Imie, Urodzony, Adres, Miasto, ID from PACJENCI\norder by NAZWISKO, IMIE"));
    if (!work->open(m_store->database())) {
        Messages::error(work->lastError(), this);
        return std::nullopt;
    }
    m_grid->setModel(work->model());
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_field->setCurrentIndex(0);
    m_text->clear();
    m_text->setFocus();
    if (work->model()->rowCount() > 0)
        m_grid->selectRow(0);
    const int result = exec();
    const int chosen = selectedId();
    m_grid->setModel(nullptr);
    work->close(); // in every case
    if (result != QDialog::Accepted)
        return std::nullopt;
    return chosen;
}

int ReferrerChooserWindow::selectedId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !m_grid->model())
        return 0;
    return m_grid->model()->index(current.row(), IdColumn).data().toInt();
}

void ReferrerChooserWindow::chooseSelected()
{
    const int id = selectedId();
    if (id == 0)
        return;
    if (id == m_ownId) {
        Messages::warning(QStringLiteral("Pacjent nie może polecić sam siebie."), this);
        return;
    }
    accept();
}

void ReferrerChooserWindow::selectMatching(const QString &text)
{
    QAbstractItemModel *model = m_grid->model();
    if (!model)
        return;
    const QString wanted = patients::polishUpper(text.trimmed());
    const int column = m_field->currentIndex();
    if (wanted.isEmpty() || column < 0) {
        if (model->rowCount() > 0)
            m_grid->selectRow(0);
        return;
    }
    for (int row = 0;; ++row) {
        if (row >= model->rowCount()) {
            if (!model->canFetchMore(QModelIndex()))
                return;
            model->fetchMore(QModelIndex());
            if (row >= model->rowCount())
                return;
        }
        const QVariant value = model->index(row, column).data();
        const QString shown = value.typeId() == QMetaType::QDate ? DateText::of(value.toDate()) : value.toString();
        if (patients::polishUpper(shown).startsWith(wanted)) {
            m_grid->selectRow(row);
            return;
        }
    }
}

} // namespace vortan::chart
