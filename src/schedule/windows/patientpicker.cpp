/*
 * Shows every patient of the shared dataset "Pacjenci2Q" as one line of a combo box, through a
 * proxy that builds the line from the record. The dataset is opened only when first needed:
 * setPatient, choose, showPopup and goToTyped all go through ensureOpen first. Keys typed on the
 * box or on its open list reach typeAhead, which builds up m_typed until the typing-pause timer
 * clears it, and goToTyped moves to the first matching surname. A pick from the list sets
 * m_patient and emits patientChosen; a right click emits quickAddRequested instead of opening the
 * list.
 */
#include "patientpicker.h"

#include "patients/sharedpatientlists.h"
#include "patients/surnamelookup.h"
#include "store/datastore.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QIdentityProxyModel>
#include <QListView>
#include <QMouseEvent>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace vortan::schedule {

namespace {

// One line per patient: "NAZWISKO IMIĘ dd.mm.yyyy".
QString lineOf(const QString &surname, const QString &firstName, const QDate &born)
{
    // Both names are trimmed so spaces around the stored values don't reach the line; an invalid
    // or empty birth date just leaves the date off.
    QString line = surname.trimmed() + QLatin1Char(' ') + firstName.trimmed();
    if (born.isValid())
        line += QLatin1Char(' ') + born.toString(QStringLiteral("dd.MM.yyyy"));
    return line;
}

// Passes every role and column through unchanged except the column-0 display text, which it
// rebuilds from the row's NAZWISKO, IMIE and URODZONY fields.
class PickerLines : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() != 0)
            return QIdentityProxyModel::data(index, role);
        // The static_cast relies on the source being the dataset's QSqlQueryModel, as set in the
        // constructor.
        const QSqlQueryModel *list = static_cast<const QSqlQueryModel *>(sourceModel());
        const QSqlRecord record = list->record(mapToSource(index).row());
        return lineOf(record.value(QStringLiteral("NAZWISKO")).toString(), record.value(QStringLiteral("IMIE")).toString(),
                      record.value(QStringLiteral("URODZONY")).toDate());
    }
};

} // namespace

// m_list can be null when the store has no such dataset; every later use checks it before touching
// it.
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
    // The filter lets typeAhead see keys that go to the open popup rather than to the combo box
    // itself.
    view()->installEventFilter(this); // typing while the list is open
    m_typingPause = new QTimer(this);
    m_typingPause->setObjectName(QStringLiteral("TypingPause"));
    m_typingPause->setSingleShot(true);
    // After one keyboard-input interval with no key, m_typed is cleared, so the next key starts a
    // new search.
    m_typingPause->setInterval(QApplication::keyboardInputInterval());
    connect(m_typingPause, &QTimer::timeout, this, [this] { m_typed.clear(); });
    if (m_list) {
        auto *lines = new PickerLines(this);
        lines->setSourceModel(m_list->model());
        setModel(lines);
    }
    // The proxy keeps rows one to one, so the combo row is also the dataset row; a record without
    // a positive ID is ignored and m_patient stays as it was.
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
    if (m_list->isOpen())
        return true;
    patients::setUpSharedPatientLists(m_store);
    // The shared lists are set up before the first open; nothing is opened while the store itself
    // is closed.
    return m_store->isOpen() && m_list->open(m_store->database());
}

void PatientPicker::setPatient(int id)
{
    // Negative ids count as 0; a row of -1 clears the box, and the id is dropped, e.g.
    // setPatient(57) with no such row leaves index -1 and patientId() 0.
    m_patient = id > 0 ? id : 0;
    const int row = ensureOpen() && m_patient ? patients::PatientRows::of(m_list)->rowOf(m_patient) : -1;
    setCurrentIndex(row);
    if (row < 0)
        m_patient = 0; // not in the register (any more)
}

void PatientPicker::choose(int id)
{
    if (id <= 0)
        return;
    // A patient missing from the rows read is taken as newly added: the list is refreshed once
    // before he is shown, and patientChosen is emitted only when he is then found.
    if (ensureOpen() && patients::PatientRows::of(m_list)->rowOf(id) < 0)
        m_list->refresh(); // added since the list was read
    setPatient(id);
    if (m_patient)
        emit patientChosen(m_patient);
}

void PatientPicker::showPopup()
{
    if (ensureOpen())
        QComboBox::showPopup();
}

bool PatientPicker::typeAhead(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Backspace with nothing typed falls to the else branch, where its control character is not
    // printable, so the combo box handles it as usual.
    if (event->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
        m_typed.chop(1);
    } else {
        const QString text = event->text();
        // A blank starts nothing (it opens the list), but may stand inside a surname.
        if (text.isEmpty() || !text.at(0).isPrint() || (text.at(0).isSpace() && m_typed.isEmpty()))
            return false;
        m_typed += text;
    }
    // Every accepted key restarts the pause, so a search lasts as long as the keys keep coming.
    m_typingPause->start();
    goToTyped();
    return true;
}

void PatientPicker::goToTyped()
{
    if (m_typed.isEmpty() || !ensureOpen())
        return;
    const QSqlQueryModel *list = m_list->model();
    const int row = patients::firstRowWithSurnameStartingWith(list, list->record().indexOf(QStringLiteral("NAZWISKO")),
                                                              m_store->database(), m_typed);
    if (row < 0)
        return; // nothing begins so: the patient shown stays
    // Emitting activated when the list is closed runs the same handler as a pick by mouse, which
    // sets m_patient and emits patientChosen.
    if (view()->isVisible()) {
        // The list is open: the line is marked, Enter or a click takes it.
        const QModelIndex index = model()->index(row, modelColumn());
        view()->setCurrentIndex(index);
        view()->scrollTo(index, QAbstractItemView::PositionAtTop);
        return;
    }
    setCurrentIndex(row);
    emit activated(row);
}

void PatientPicker::keyPressEvent(QKeyEvent *event)
{
    if (!typeAhead(event))
        QComboBox::keyPressEvent(event);
}

bool PatientPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress && typeAhead(static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void PatientPicker::mousePressEvent(QMouseEvent *event)
{
    // The current patient, or 0 when none is shown, goes with the request, and the list is not
    // opened.
    if (event->button() == Qt::RightButton) {
        emit quickAddRequested(m_patient);
        return;
    }
    QComboBox::mousePressEvent(event);
}

} // namespace vortan::schedule
