#include "patientpicker.h"

#include "patients/windows/quickaddwindow.h"
#include "store/datastore.h"

#include <QIdentityProxyModel>
#include <QListView>
#include <QMouseEvent>
#include <QSqlQueryModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::schedule {

namespace {

// One line per patient: "NAZWISKO IMIĘ dd.mm.yyyy".
QString lineOf(const QString &surname, const QString &firstName, const QDate &born)
{
    QString line = surname.trimmed() + QLatin1Char(' ') + firstName.trimmed();
    if (born.isValid())
        line += QLatin1Char(' ') + born.toString(QStringLiteral("dd.MM.yyyy"));
    return line;
}

class PickerLines : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() != 0)
            return QIdentityProxyModel::data(index, role);
        const QSqlQueryModel *list = static_cast<const QSqlQueryModel *>(sourceModel());
        const QSqlRecord record = list->record(mapToSource(index).row());
        return lineOf(record.value(QStringLiteral("NAZWISKO")).toString(), record.value(QStringLiteral("IMIE")).toString(),
                      record.value(QStringLiteral("URODZONY")).toDate());
    }
};

} // namespace

PatientPicker::PatientPicker(store::DataStore *store, QWidget *parent)
    : QComboBox(parent), m_store(store), m_list(store->dataset(QStringLiteral("Pacjenci2Q")))
{
    setObjectName(QStringLiteral("PacjentCombo"));
    setAccessibleName(QStringLiteral("Pacjent do zapisania"));
    setToolTip(QStringLiteral("Kliknij prawym przyciskiem aby wyszukać/dopisać nowego"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
    setMaxVisibleItems(20);
    if (auto *view = qobject_cast<QListView *>(this->view()))
    {
        view->setUniformItemSizes(true); // a long list scrolls without measuring every line
        view->setMinimumWidth(320);      // the list shows whole names however narrow the box
    }
    // A patient named without his row read yet looks like any other.
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, colours.color(QPalette::Text));
    setPalette(colours);
    if (m_list) {
        auto *lines = new PickerLines(this);
        lines->setSourceModel(m_list->model());
        setModel(lines);
    }
    connect(this, &QComboBox::activated, this, [this](int row) {
        const int id = m_list ? m_list->model()->record(row).value(QStringLiteral("ID")).toInt() : 0;
        if (id <= 0)
            return;
        m_patient = id;
        emit patientChosen(id);
    });
    // A refresh of the list (another workstation, a new patient) keeps the patient shown.
    if (m_list)
        connect(m_list, &store::Dataset::refreshed, this, [this] { setPatient(m_patient); });
}

bool PatientPicker::ensureOpen()
{
    // The second patient list is read when the appointment book first needs it.
    if (!m_list)
        return false;
    return m_list->isOpen() || (m_store->isOpen() && m_list->open(m_store->database()));
}

int PatientPicker::rowOf(int id)
{
    // Only among the rows read so far: reading a large register up to a patient far down would
    // hold the window up.
    QSqlQueryModel *list = m_list->model();
    const int idColumn = list->record().indexOf(QStringLiteral("ID"));
    for (int row = 0; idColumn >= 0 && row < list->rowCount(); ++row)
        if (list->index(row, idColumn).data().toInt() == id)
            return row;
    return -1;
}

void PatientPicker::setPatient(int id)
{
    m_patient = id > 0 ? id : 0;
    setPlaceholderText(QString());
    if (!ensureOpen() || m_patient == 0) {
        setCurrentIndex(-1);
        return;
    }
    const int row = rowOf(m_patient);
    setCurrentIndex(row);
    if (row >= 0)
        return;
    // Not read yet (or not in the list at all): the box names him all the same.
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select NAZWISKO, IMIE, URODZONY from PACJENCI where ID = ?"));
    query.addBindValue(m_patient);
    if (!query.exec() || !query.next()) {
        m_patient = 0;
        return;
    }
    setPlaceholderText(lineOf(query.value(0).toString(), query.value(1).toString(), query.value(2).toDate()));
}

void PatientPicker::showPopup()
{
    if (ensureOpen())
        QComboBox::showPopup();
}

void PatientPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        openQuickAdd();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void PatientPicker::openQuickAdd()
{
    patients::QuickAddWindow form(m_store, window());
    int added = 0;
    connect(&form, &patients::QuickAddWindow::patientAdded, &form, [&added](int id) { added = id; });
    if (m_patient)
        form.selectPatient(m_patient);
    form.exec();
    const int chosen = added ? added : form.selectedPatientId();
    if (added && m_list && m_list->isOpen())
        m_list->refresh();
    if (chosen <= 0)
        return;
    setPatient(chosen);
    emit patientChosen(chosen);
}

} // namespace vortan::schedule
