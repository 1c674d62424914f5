#include "quickaddwindow.h"

#include "patients/patientlistquery.h"
#include "patients/polishupper.h"
#include "patients/sharedpatientlists.h"
#include "patients/surnamelookup.h"

#include "core/dates.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "store/columnlimit.h"
#include "store/schema.h"
#include "store/datastore.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QValidator>
#include <QVBoxLayout>

namespace vortan::patients {

namespace {

const QString Surname = QStringLiteral("NAZWISKO");
const QString FirstName = QStringLiteral("IMIE");
const QString Born = QStringLiteral("URODZONY");

// The shared patient list as this window's grid shows it: surname, first name and date of birth,
// in the list's own order (the grid never sorts the shared list behind the register's back).
class PatientGridModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString column = fieldName(sourceColumnOf(section));
            if (column == Surname)
                return QStringLiteral("Nazwisko");
            if (column == FirstName)
                return QStringLiteral("Imię");
            if (column == Born)
                return QStringLiteral("Data urodzin");
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QSortFilterProxyModel::data(index, role);
        if (role == Qt::DisplayRole && index.isValid() && fieldName(mapToSource(index).column()) == Born)
            return DateText::of(value.toDate());
        return value;
    }

protected:
    // By the field's name, never by its header: the register titles the shared list's columns.
    bool filterAcceptsColumn(int sourceColumnNumber, const QModelIndex &) const override
    {
        return shown(fieldName(sourceColumnNumber));
    }

private:
    static bool shown(const QString &column) { return column == Surname || column == FirstName || column == Born; }

    // Also without rows, where an index could not be mapped.
    int sourceColumnOf(int section) const
    {
        int seen = -1;
        for (int column = 0; sourceModel() && column < sourceModel()->columnCount(); ++column)
            if (shown(fieldName(column)) && ++seen == section)
                return column;
        return -1;
    }

    QString fieldName(int sourceColumnNumber) const
    {
        const auto *model = qobject_cast<const QSqlQueryModel *>(sourceModel());
        return model ? model->record().fieldName(sourceColumnNumber).toUpper() : QString();
    }
};

// Shows and keeps what is typed in capitals, the way the names are stored.
class CapitalsValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = polishUpper(input);
        return Acceptable;
    }
};

} // namespace

QuickAddWindow::QuickAddWindow(store::DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_dataset(store->dataset(QStringLiteral("PacjenciQ"))), m_register(store, store->imagesFolder())
{
    setObjectName(QStringLiteral("TPacjentForm"));
    setUpSharedPatientLists(store);
    if (!m_dataset->isOpen() && store->isOpen())
        m_dataset->open(store->database());
    setWindowTitle(QStringLiteral("Wyszukiwanie / Dopisywanie Pacjentów"));

    m_columns = new PatientGridModel(this);
    m_columns->setSourceModel(patients());
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("PacjenciGrid"));
    m_list->setAccessibleName(QStringLiteral("Lista Pacjentów"));
    m_list->setModel(m_columns);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionsClickable(false);

    auto *search = new QGroupBox(QStringLiteral("Wyszukaj Pacjenta"), this);
    auto *searchForm = new QFormLayout(search);
    m_searchSurname = addLabelledField(searchForm, QStringLiteral("Nazwisko"), search);
    m_searchFirstName = addLabelledField(searchForm, QStringLiteral("Imię"), search);
    connect(m_searchSurname, &QLineEdit::textChanged, this,
            [this](const QString &text) { goToFirstStartingWith(Surname, text); });
    connect(m_searchFirstName, &QLineEdit::textChanged, this,
            [this](const QString &text) { goToFirstStartingWith(FirstName, text); });

    auto *added = new QGroupBox(QStringLiteral("Nowy Pacjent"), this);
    auto *addedForm = new QFormLayout(added);
    m_surname = addLabelledField(addedForm, QStringLiteral("Nazwisko"), added);
    m_firstName = addLabelledField(addedForm, QStringLiteral("Imię"), added);
    m_birthDate = addLabelledField(addedForm, QStringLiteral("Data urodzenia"), added);
    store::limitToColumn(m_surname, QStringLiteral("PACJENCI"), Surname);
    store::limitToColumn(m_firstName, QStringLiteral("PACJENCI"), FirstName);
    store::limitToColumn(m_searchSurname, QStringLiteral("PACJENCI"), Surname);
    store::limitToColumn(m_searchFirstName, QStringLiteral("PACJENCI"), FirstName);
    for (QLineEdit *field : {m_surname, m_firstName})
        field->setValidator(new CapitalsValidator(field));
    m_birthDate->setInputMask(QStringLiteral("99.99.9999"));

    m_add = new QPushButton(QStringLiteral("Załóż nową Kartę Pacjenta"), added);
    m_add->setAccessibleName(m_add->text());
    // Enter on the button (where Enter in the date field leads) adds the patient.
    m_add->setAutoDefault(true);
    connect(m_add, &QPushButton::clicked, this, &QuickAddWindow::addPatient);
    addedForm->addRow(m_add);

    auto *fields = new QVBoxLayout;
    fields->addWidget(search);
    fields->addWidget(added);
    fields->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(fields);
    resize(640, 420);

    const QList<QWidget *> order{m_searchSurname, m_searchFirstName, m_surname, m_firstName, m_birthDate, m_add, m_list};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    for (QLineEdit *field : {m_searchSurname, m_searchFirstName, m_surname, m_firstName, m_birthDate})
        field->installEventFilter(this);
}

QSqlQueryModel *QuickAddWindow::patients() const
{
    return m_dataset->model();
}

int QuickAddWindow::selectedPatientId() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return 0;
    const int row = m_columns->mapToSource(current).row();
    const int idColumn = patients()->record().indexOf(QStringLiteral("ID"));
    return idColumn < 0 ? 0 : patients()->index(row, idColumn).data().toInt();
}

bool QuickAddWindow::selectPatient(int id)
{
    const int row = PatientRows::of(m_dataset)->rowOf(id);
    if (row < 0)
        return false;
    goToRow(row);
    return true;
}

int QuickAddWindow::firstRowStartingWith(const QString &column, const QString &text) const
{
    QSqlQueryModel *model = patients();
    const int columnNumber = model->record().indexOf(column);
    if (columnNumber < 0)
        return -1;
    // The list in its usual order is sorted by surname: that match is looked up by halves. Other
    // matches are looked for among the rows in memory.
    if (column == Surname && inUsualOrder(m_dataset->sql()))
        return firstRowWithSurnameStartingWith(model, columnNumber, m_store->database(), text);
    const QString prefix = polishUpper(text);
    for (int row = 0; row < model->rowCount(); ++row)
        if (polishUpper(model->index(row, columnNumber).data().toString()).startsWith(prefix))
            return row;
    return -1;
}

void QuickAddWindow::goToFirstStartingWith(const QString &column, const QString &text)
{
    if (text.isEmpty()) {
        goToRow(0);
        return;
    }
    // Both sides upper-cased alike, Polish letters included; no match leaves the list where it is.
    const int row = firstRowStartingWith(column, text);
    if (row >= 0)
        goToRow(row);
}

void QuickAddWindow::goToRow(int row)
{
    // Mapped through a column the grid shows: the others have no place in it.
    const QModelIndex source = patients()->index(row, patients()->record().indexOf(Surname));
    if (!source.isValid())
        return;
    const QModelIndex index = m_columns->mapFromSource(source);
    if (!index.isValid())
        return;
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void QuickAddWindow::addPatient()
{
    int id = 0;
    QString error;
    const auto result = m_register.quickAdd(m_surname->text(), m_firstName->text(),
                                            DateText::parse(m_birthDate->text()), &id, &error);
    switch (result) {
    case PatientRegister::QuickAddResult::MissingData:
        Messages::warning(PatientRegister::QuickAddMissingData, this);
        return;
    case PatientRegister::QuickAddResult::Duplicate:
        Messages::information(PatientRegister::QuickAddDuplicate, this);
        return;
    case PatientRegister::QuickAddResult::Failed:
        Messages::error(error, this);
        return;
    case PatientRegister::QuickAddResult::Added:
        break;
    }

    {
        BusyCursor busy;
        m_dataset->refresh();
        if (!selectPatient(id)) {
            // The list was narrowed by a filter or a search the new patient does not meet: the
            // whole register is shown again, as when the appointment book picks a patient.
            const PatientListQuery all = allPatients();
            m_dataset->setStatement(all.sql, all.values);
            m_dataset->refresh();
            selectPatient(id);
        }
    }
    emit patientAdded(id);
}

void QuickAddWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The register's filter or search result is not this window's: it opens on every patient.
    if (const PatientListQuery all = allPatients(); m_dataset->sql() != all.sql) {
        BusyCursor busy;
        m_dataset->setStatement(all.sql, all.values);
        m_dataset->refresh();
    }
    m_surname->clear();
    m_firstName->clear();
    m_birthDate->clear();
    m_searchSurname->setFocus(Qt::OtherFocusReason);
}

bool QuickAddWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vortan::patients
