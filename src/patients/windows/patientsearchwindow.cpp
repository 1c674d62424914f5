/*
 * Gathers search criteria in a non-modal dialog: eight text fields, plus a number-system combo
 * with a number field. criteria() copies them into a SearchCriteria. startSearch hides the Szukaj
 * button, shows an endless progress bar in its place and emits searchRequested. The window then
 * counts as busy until searchFinished swaps the two back. isSearching reads that state from the
 * button itself. An event filter on the ten input widgets turns Enter into a move to the next
 * widget in the tab order, so Enter never presses a dialog button.
 */
#include "patientsearchwindow.h"

#include "core/widgets/formfields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vortan::patients {

namespace {

// The systems whose patient number the number field may hold; the list's first, empty entry
// means none, and then the number is not searched for.
const QList<std::pair<QString, PatientNumberSystem>> &systems()
{
    // Built once on first call. The order gives the combo entries after its leading empty one, and
    // each entry's item data is the enum value as an int, which criteria() converts back.
    static const QList<std::pair<QString, PatientNumberSystem>> list{
        {QStringLiteral("RSV"), PatientNumberSystem::Rsv},
        {QStringLiteral("Gendex"), PatientNumberSystem::Gendex},
        {QStringLiteral("Trophy / Kodak"), PatientNumberSystem::TrophyKodak},
        {QStringLiteral("Mediadent"), PatientNumberSystem::Mediadent},
        {QStringLiteral("Dr.Suni"), PatientNumberSystem::DrSuni},
    };
    return list;
}


bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the event type was checked to be a key press just above.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

PatientSearchWindow::PatientSearchWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSearchForm"));
    setWindowTitle(QStringLiteral("Wyszukaj Pacjentów"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    auto *form = new QFormLayout;
    m_surname = addLabelledField(form, QStringLiteral("Nazwisko"), this);
    m_firstName = addLabelledField(form, QStringLiteral("Imię"), this);
    m_address = addLabelledField(form, QStringLiteral("Adres"), this);
    m_town = addLabelledField(form, QStringLiteral("Miasto"), this);
    m_telephone = addLabelledField(form, QStringLiteral("Telefon"), this);
    m_email = addLabelledField(form, QStringLiteral("Adres e-mail"), this);
    m_pesel = addLabelledField(form, QStringLiteral("PESEL"), this);
    m_nip = addLabelledField(form, QStringLiteral("NIP"), this);

    const QString numberLabel = QStringLiteral("Numer Pacjenta zapisany z Systemu:");
    m_system = new QComboBox(this);
    // The empty first entry has no item data, so currentData() is invalid for it and criteria()
    // leaves the system unset.
    m_system->addItem(QString());
    for (const auto &[name, system] : systems())
        m_system->addItem(name, int(system));
    m_system->setAccessibleName(QStringLiteral("Numer Pacjenta zapisany z Systemu"));
    m_number = new QLineEdit(this);
    m_number->setAccessibleName(QStringLiteral("Numer Pacjenta"));
    auto *numberCaption = new QLabel(numberLabel, this);
    numberCaption->setBuddy(m_system);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_system);
    // Stretch 1 lets the number field take the width left after the combo box.
    numberRow->addWidget(m_number, 1);
    form->addRow(numberCaption, numberRow);

    m_search = new QPushButton(QStringLiteral("Szukaj"), this);
    m_close = new QPushButton(QStringLiteral("Zamknij"), this);
    for (QPushButton *button : {m_search, m_close}) {
        button->setAccessibleName(button->text());
        // With autoDefault off, neither button becomes the dialog's default, so Enter in a field
        // does not press Szukaj or Zamknij; the event filter handles Enter instead.
        button->setAutoDefault(false);
    }
    connect(m_search, &QPushButton::clicked, this, &PatientSearchWindow::startSearch);
    // close() hides the dialog; the page keeps the same object and shows it again with the fields
    // as the user left them.
    connect(m_close, &QPushButton::clicked, this, &PatientSearchWindow::close);

    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0); // runs without an end while the page searches
    m_busy->setTextVisible(false);
    m_busy->setAccessibleName(QStringLiteral("Wyszukiwanie"));
    // Hidden until a search starts; it sits between the two buttons and stands in for Szukaj while
    // busy.
    m_busy->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_search);
    buttons->addWidget(m_busy, 1);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Enter goes from field to field, in the order they are shown.
    const QList<QWidget *> order{m_surname, m_firstName, m_address, m_town, m_telephone, m_email,
                                 m_pesel, m_nip, m_system, m_number, m_search, m_close};
    // Chains each widget to the next, so Tab and focusNextChild follow the order listed above.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // Only the first ten entries (the fields, the combo box and the number) are filtered; Enter on
    // a focused Szukaj or Zamknij button still reaches the button.
    for (QWidget *field : order.first(10))
        field->installEventFilter(this);
}

SearchCriteria PatientSearchWindow::criteria() const
{
    SearchCriteria criteria;
    criteria.surname = m_surname->text();
    criteria.firstName = m_firstName->text();
    criteria.address = m_address->text();
    criteria.town = m_town->text();
    criteria.telephone = m_telephone->text();
    criteria.email = m_email->text();
    criteria.pesel = m_pesel->text();
    criteria.nip = m_nip->text();
    criteria.number = m_number->text();
    // Only the entries added with data give a valid variant; for the empty one criteria.system
    // keeps its default.
    if (const QVariant system = m_system->currentData(); system.isValid())
        criteria.system = PatientNumberSystem(system.toInt());
    return criteria;
}

bool PatientSearchWindow::isSearching() const
{
    // The button is hidden exactly between startSearch and searchFinished, so its state serves as
    // the busy flag; isHidden, unlike isVisible, does not depend on the dialog itself being shown.
    return m_search->isHidden();
}

void PatientSearchWindow::startSearch()
{
    // A second start while busy is ignored, so one request gets one searchRequested.
    if (isSearching())
        return;
    m_search->hide();
    m_busy->show();
    // The page answers by calling searchFinished once it has shown the result or reported a
    // failure.
    emit searchRequested(criteria());
}

void PatientSearchWindow::searchFinished()
{
    m_busy->hide();
    m_search->show();
}

void PatientSearchWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the base class has shown the dialog, every showing starts the user at the surname
    // field.
    m_surname->setFocus(Qt::OtherFocusReason);
}

bool PatientSearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so the dialog never handles this Enter; focusNextChild
    // follows the tab order set in the constructor, so from the number field it reaches Szukaj.
    if (isEnter(event) && watched->isWidgetType()) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vortan::patients
