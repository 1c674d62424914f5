/*
 * Shows the patient register: a name filter row, a two-column list of the "PacjenciQ" dataset, and
 * a preview panel stacked over a cover. Moving in the list calls followCurrentRow, which shows the
 * cover and restarts a 500 ms timer. When the timer fires, showSelectedPatient reads the
 * "Pacjenci" dataset for the row's ID into the preview and updates the caption, the current
 * patient and the action states. Filtering, sorting, searching, deletion and selectPatient all
 * re-read the list through openList, which also puts the list on its first row. m_searching and
 * the " Wyszukaj" action's caption are set and cleared together, marking whether a search result
 * is on screen.
 */
#include "patientspage.h"

#include "onscreenkeyboard.h"
#include "patientsearchwindow.h"

#include "config/settingssnapshot.h"
#include "core/dates.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"
#include "imaging/picturefile.h"
#include "patients/currentpatient.h"
#include "patients/patientregister.h"
#include "patients/sharedpatientlists.h"
#include "store/datastore.h"

#include <QAction>
#include <QMetaMethod>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vortan::patients {

namespace {

// Start of every caption the page emits, with or without a patient name after it.
const QString Title = QStringLiteral("VORTAN DEMO");
// Column positions in the "PacjenciQ" model: the ID first, then surname and first name; every
// other column is hidden after each refresh.
enum ListColumn { IdColumn, SurnameColumn, FirstNameColumn };

// Preview fields: label, column(s).
const QList<std::pair<const char *, const char *>> PreviewFields = {
    {"Adres", "ADRES"},
    {"Kod, Miasto", "KOD,MIASTO"},
    {"PESEL", "PESEL"},
    {"telefon", "TELEFON1"},
    {"telefon 2", "TELEFON2"},
    {"Urodzony", "URODZONY"},
    {"Zawód wykonywany", "ZAWOD"},
    {"Ostatni zapis", "STAMP"},
    {"Numer RVG Pacjenta", "ADDITIONAL"},
    {"Adres e-mail", "EMAIL"},
    {"NIP", "NIP"},
    {"Numer Pacjenta MediaDent", "RECID"},
    {"ID Pacjenta", "ID"},
};

// Dates go through DateText, timestamps get seconds, and anything else is shown as its plain
// string.
QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return DateText::of(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return value.toString();
}

} // namespace

PatientsPage::PatientsPage(store::DataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_searchTimer(new QTimer(this)), m_filterTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("PatientsPage"));
    // The selection and the name filter wait until the user has stopped moving and typing.
    m_searchTimer->setObjectName(QStringLiteral("SearchTimer"));
    m_filterTimer->setObjectName(QStringLiteral("FilterTimer"));
    for (QTimer *timer : {m_searchTimer, m_filterTimer}) {
        // Each keystroke restarts the filter timer. Typing "KOW" quickly therefore reads the list
        // once, 500 ms after the last key, and moving through the list reads the preview only
        // where the user stops.
        timer->setInterval(500);
        timer->setSingleShot(true);
    }
    connect(m_searchTimer, &QTimer::timeout, this, &PatientsPage::showSelectedPatient);
    connect(m_filterTimer, &QTimer::timeout, this, &PatientsPage::applyNameFilter);
    setUpSharedPatientLists(m_store);
    createActions();
    auto *left = new QVBoxLayout;
    left->addWidget(buildFilterRow());
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("PacjenciGrid"));
    m_list->setAccessibleName(QStringLiteral("Lista Pacjentów"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->installEventFilter(this);
    // The refreshed handler runs after every read of the list. A new statement may bring a new
    // model layout, so column hiding, headers and widths are redone each time.
    if (store::Dataset *list = m_store->dataset(QStringLiteral("PacjenciQ"))) {
        m_list->setModel(list->model());
        connect(list, &store::Dataset::refreshed, this, [this] {
            for (int column = 0; column < m_list->model()->columnCount(); ++column)
                m_list->setColumnHidden(column, column != SurnameColumn && column != FirstNameColumn);
            m_list->model()->setHeaderData(SurnameColumn, Qt::Horizontal, QStringLiteral("Nazwisko"));
            m_list->model()->setHeaderData(FirstNameColumn, Qt::Horizontal, QStringLiteral("Imię"));
            // UniqueConnection keeps repeated refreshes from connecting followCurrentRow more than
            // once to the same selection model.
            connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &PatientsPage::followCurrentRow, Qt::UniqueConnection);
            layoutColumns();
        });
        // The list is read here only when it is still closed and the store is open; in any other
        // case the handler runs once on what the model already holds.
        if (!list->isOpen() && m_store->isOpen())
            list->open(m_store->database());
        else
            emit list->refreshed(); // lay out what is already open
    }
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The first-name header sorts by first name then surname; any other header, in practice
        // the surname one, sorts by surname then first name.
        sortBy(section == FirstNameColumn ? SortKey::FirstNameSurname : SortKey::SurnameFirstName);
    });
    connect(m_list, &QTableView::doubleClicked, this, &PatientsPage::openPatient);
    left->addWidget(m_list, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(buildPreview(), 2);
}

void PatientsPage::createActions()
{
    // Captions as shown on the buttons, with their leading spaces. Wywiad and Oświadczenie have no
    // handler here because they get lambdas below that pass the list's ID.
    const std::pair<const char *, void (PatientsPage::*)()> actions[] = {
        {" Dopisz", &PatientsPage::addPatient},
        {" Popraw", &PatientsPage::openPatient},
        {" Usuń", &PatientsPage::deletePatient},
        {" Wywiad", nullptr},
        {" Wyszukaj", &PatientsPage::searchOrCancelSearch},
        {"Oświadczenie", nullptr},
    };
    for (const auto &[caption, handler] : actions) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        // Found by this name: " Wyszukaj" changes its caption while a search result is shown.
        action->setObjectName(QString::fromUtf8(caption).trimmed());
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        m_actions << action;
    }
    connect(action(QStringLiteral("Wywiad")), &QAction::triggered, this, [this] { emit interviewRequested(listId()); });
    connect(action(QStringLiteral("Oświadczenie")), &QAction::triggered, this, [this] { emit statementRequested(listId()); });
    // Every action starts disabled until a patient is shown.
    setPatientButtons(false);
}

// Returns nullptr for a name that no action has.
QAction *PatientsPage::action(const QString &caption) const
{
    for (QAction *action : m_actions)
        if (action->objectName() == caption)
            return action;
    return nullptr;
}

QWidget *PatientsPage::buildFilterRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Creates one line edit with its "..." keyboard button; the edit is written back through the
    // reference into the given member.
    const auto field = [this, row, layout](const QString &label, QLineEdit *&edit) {
        edit = new QLineEdit(row);
        edit->setAccessibleName(label);
        edit->setPlaceholderText(label);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &text) {
            // Upper-cases unless m_keepCase is set. The caret is saved because setText moves it to
            // the end, and setText emits no textEdited, so this handler does not run again.
            if (!m_keepCase && text != text.toUpper()) {
                const int caret = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(caret);
            }
            m_filterTimer->start();
        });
        auto *keys = new QToolButton(row);
        keys->setText(QStringLiteral("..."));
        keys->setAccessibleName(QStringLiteral("Klawiatura: ") + label);
        connect(keys, &QToolButton::clicked, this, [this, edit] {
            // One keyboard is created on first use and shared by both fields; openFor moves it to
            // the field whose button was clicked.
            if (!m_keyboard)
                m_keyboard = new OnScreenKeyboard(this);
            m_keyboard->openFor(edit, QCursor::pos());
        });
        layout->addWidget(edit, 1);
        layout->addWidget(keys);
    };
    field(QStringLiteral("Nazwisko"), m_surname);
    field(QStringLiteral("Imię"), m_firstName);
    return row;
}

QWidget *PatientsPage::buildPreview()
{
    m_previewStack = new QStackedWidget(this);
    auto *preview = new QWidget(m_previewStack);
    auto *form = new QFormLayout(preview);
    // The column names are not needed to build the form; showPatient reads them.
    for (const auto &[label, column] : PreviewFields) {
        auto *field = new QLineEdit(preview);
        field->setReadOnly(true);
        const QString name = QString::fromUtf8(label);
        field->setAccessibleName(name);
        form->addRow(name, field);
        m_fields.insert(name, field);
        Q_UNUSED(column);
    }
    // m_fields.value gives nullptr for an unknown label, so these labels must match PreviewFields
    // exactly.
    m_fields.value(QStringLiteral("Numer Pacjenta MediaDent"))->setToolTip(QStringLiteral("Numer Pacjenta MediaDent"));
    m_fields.value(QStringLiteral("ID Pacjenta"))->setToolTip(QStringLiteral("ID Pacjenta"));
    // The filter on the e-mail field turns a mouse release on it into writeEmail.
    m_fields.value(QStringLiteral("Adres e-mail"))->installEventFilter(this);
    m_insured = new QCheckBox(QStringLiteral("Ubezpieczony"), preview);
    // The checkbox only displays the stored value: mouse events pass through it and it takes no
    // focus, so the user cannot toggle it.
    m_insured->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_insured->setFocusPolicy(Qt::NoFocus);
    form->addRow(m_insured);
    m_notes = new QPlainTextEdit(preview);
    m_notes->setReadOnly(true);
    m_notes->setAccessibleName(QStringLiteral("Uwagi"));
    m_notes->setMaximumHeight(80);
    form->addRow(QStringLiteral("Uwagi"), m_notes);
    m_photo = new QLabel(preview);
    m_photo->setAccessibleName(QStringLiteral("Zdjęcie"));
    m_photo->setFixedSize(120, 150);
    m_photo->setScaledContents(true);
    form->addRow(m_photo);
    m_noStatement = new QLabel(QStringLiteral("Brak podpisanego oświadczenia"), preview);
    m_noStatement->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    form->addRow(m_noStatement);

    auto *cover = new QWidget(m_previewStack);
    cover->setObjectName(QStringLiteral("CoverPanel"));
    m_previewStack->addWidget(preview);
    m_previewStack->addWidget(cover);
    // The cover (index 1) is shown from the start until a patient has been read.
    m_previewStack->setCurrentIndex(1);
    return m_previewStack;
}

bool PatientsPage::coverShown() const
{
    // Index 1 is the cover, added second in buildPreview.
    return m_previewStack->currentIndex() == 1;
}

bool PatientsPage::noStatementShown() const
{
    // isHidden, unlike isVisible, answers the same whether or not the page itself is on screen.
    return !m_noStatement->isHidden();
}

QString PatientsPage::previewText(const QString &label) const
{
    if (label == QLatin1String("Uwagi"))
        return m_notes->toPlainText();
    if (label == QLatin1String("Ubezpieczony"))
        return m_insured->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    const QLineEdit *field = m_fields.value(label);
    return field ? field->text() : QString();
}

void PatientsPage::setImagingMode(const QString &mode)
{
    // Only mode "2" keeps the typed case in the name fields; any other value upper-cases them.
    m_keepCase = mode == QLatin1String("2");
}

void PatientsPage::activate()
{
    // The preview is refreshed through the timer, so it appears 500 ms after the page becomes
    // active.
    m_searchTimer->start();
    m_list->setFocus();
    layoutColumns();
}

void PatientsPage::layoutColumns()
{
    const int width = m_list->viewport()->width();
    // Example: a 500 px viewport gives 300 and 200; the second width is the remainder, so a 333 px
    // viewport gives 199 and 134 and the two always fill the viewport.
    m_list->setColumnWidth(SurnameColumn, width * 60 / 100);
    m_list->setColumnWidth(FirstNameColumn, width - width * 60 / 100);
}

void PatientsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

int PatientsPage::listId() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return 0;
    // The ID is read from column 0 of the current row, whichever column is current; 0 means no row
    // and is treated as "no patient" throughout the page.
    return m_list->model()->index(current.row(), IdColumn).data().toInt();
}

bool PatientsPage::openList(const PatientListQuery &query)
{
    store::Dataset *list = m_store->dataset(QStringLiteral("PacjenciQ"));
    if (!list)
        return false;
    // The busy cursor lasts until the function returns, covering the read.
    BusyCursor busy;
    list->setStatement(query.sql, query.values);
    const bool opened = list->open(m_store->database());
    // The surname column is chosen because the ID column is hidden.
    if (m_list->model()->rowCount() > 0)
        m_list->setCurrentIndex(m_list->model()->index(0, SurnameColumn));
    // Called directly as well, since an unchanged or empty current index emits no
    // currentRowChanged; the cover and the timer then follow every read.
    followCurrentRow();
    return opened;
}

void PatientsPage::followCurrentRow()
{
    m_searchTimer->stop();
    const int id = listId();
    // Coming back to the patient already in the preview shows it at once. Any other row hides the
    // preview behind the cover until the timer reads it, so the preview never names a patient
    // other than the selected one.
    if (id != 0 && id == m_lastShown) {
        m_previewStack->setCurrentIndex(0);
    } else {
        m_previewStack->setCurrentIndex(1);
        m_searchTimer->start();
    }
}

void PatientsPage::setPatientButtons(bool enabled)
{
    for (const char *caption : {"Popraw", "Usuń"})
        if (QAction *a = action(QString::fromUtf8(caption)))
            a->setEnabled(enabled);
    // The interview and the statements are offered once a window answers them.
    action(QStringLiteral("Wywiad"))
        ->setEnabled(enabled && isSignalConnected(QMetaMethod::fromSignal(&PatientsPage::interviewRequested)));
    action(QStringLiteral("Oświadczenie"))
        ->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&PatientsPage::statementRequested)));
}

void PatientsPage::showSelectedPatient()
{
    m_searchTimer->stop();
    m_previewStack->setCurrentIndex(1);
    // A list without a model counts as empty.
    const int rows = m_list->model() ? m_list->model()->rowCount() : 0;
    if (rows == 0) {
        emit captionChanged(Title + QStringLiteral(" - Obsługa gabinetu stomatologicznego"));
        setPatientButtons(false);
        m_list->setToolTip(QStringLiteral("Pusta tabela"));
        // Reset so that no later row is taken for the patient already in the preview.
        m_lastShown = 0;
        CurrentPatient::instance().set(0);
        return;
    }
    m_list->setToolTip(QString());
    if (!m_list->currentIndex().isValid()) {
        // The list was read again (a deletion, a refresh) and lost its row: back to the first one.
        m_list->setCurrentIndex(m_list->model()->index(0, SurnameColumn));
        // setCurrentIndex has just restarted the timer through followCurrentRow; stopping it
        // avoids a second read, since the patient is shown right below.
        m_searchTimer->stop();
    }
    const int id = listId();
    if (id == 0)
        return;
    showPatient(id);
}

void PatientsPage::showPatient(int id)
{
    store::Dataset *patient = m_store->dataset(QStringLiteral("Pacjenci"));
    // The detail dataset is re-read for the one ID; the cover is still up until the read succeeds.
    patient->setParameters({{QStringLiteral("ID"), id}});
    if (!patient->open(m_store->database()) || patient->model()->rowCount() == 0)
        return; // the cover stays
    const QSqlRecord row = patient->model()->record(0);
    for (const auto &[label, columns] : PreviewFields) {
        QStringList parts;
        // A field may join several columns. With "KOD,MIASTO", "00-001" and "Warszawa" give
        // "00-001, Warszawa", and an empty code gives just "Warszawa" with no stray comma.
        for (const QString &column : QString::fromUtf8(columns).split(QLatin1Char(',')))
            parts << textOf(row.value(column)).trimmed();
        parts.removeAll(QString());
        m_fields.value(QString::fromUtf8(label))->setText(parts.join(QStringLiteral(", ")));
    }
    m_insured->setChecked(row.value(QStringLiteral("UBEZPIECZONY")).toString() == QLatin1String("T"));
    const QVariant notes = row.value(QStringLiteral("UWAGI"));
    // UWAGI may arrive as a byte array, which is decoded as UTF-8; otherwise it is taken as text.
    m_notes->setPlainText(notes.typeId() == QMetaType::QByteArray ? QString::fromUtf8(notes.toByteArray())
                                                                    : notes.toString());
    m_photo->clear();
    const QString photo = imaging::PictureFile::resolve(row.value(QStringLiteral("ZDJECIE")).toString(),
                                                        m_store->imagesFolder());
    // An empty resolved path or a failed read leaves the photo cleared above.
    if (!photo.isEmpty())
        if (const std::optional<QImage> picture = imaging::PictureFile::read(photo))
            m_photo->setPixmap(QPixmap::fromImage(*picture));
    // The warning is shown when TMP holds nothing but blanks.
    m_noStatement->setVisible(row.value(QStringLiteral("TMP")).toString().trimmed().isEmpty());
    m_lastShown = id;
    m_previewStack->setCurrentIndex(0);
    setPatientButtons(true);
    const QModelIndex current = m_list->currentIndex();
    // The caption uses the names from the list row, not from the detail record.
    const QString surname = m_list->model()->index(current.row(), SurnameColumn).data().toString();
    const QString firstName = m_list->model()->index(current.row(), FirstNameColumn).data().toString();
    emit captionChanged(Title + QStringLiteral(" - ") + surname + QStringLiteral(", ") + firstName);
    CurrentPatient::instance().set(id);
}

void PatientsPage::applyNameFilter()
{
    m_filterTimer->stop();
    // Stopped first, so a direct call does not leave a pending second read.
    openList(nameFilter(m_surname->text(), m_firstName->text()));
}

void PatientsPage::sortBy(SortKey key)
{
    // Sorting shows the whole register: the name fields and a search result are cleared with it,
    // so what is shown never looks filtered when it is not.
    m_surname->clear();
    m_firstName->clear();
    if (m_searching) {
        m_searching = false;
        action(QStringLiteral("Wyszukaj"))->setText(QStringLiteral(" Wyszukaj"));
    }
    m_sort.click(key);
    openList(m_sort.query());
    const int column = key == SortKey::FirstNameSurname ? FirstNameColumn : SurnameColumn;
    m_list->horizontalHeader()->setSortIndicatorShown(true);
    // The indicator follows the direction m_sort reports after the click, on the column of the key
    // used.
    m_list->horizontalHeader()->setSortIndicator(column, m_sort.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool PatientsPage::selectPatient(int id)
{
    store::Dataset *list = m_store->dataset(QStringLiteral("PacjenciQ"));
    int row = PatientRows::of(list)->rowOf(id);
    // A second lookup is worth trying only when a filter or a search could have hidden the row.
    if (row < 0 && (m_searching || !m_surname->text().isEmpty() || !m_firstName->text().isEmpty())) {
        // Hidden by a filter or a search result: the whole register again.
        m_surname->clear();
        m_firstName->clear();
        m_searching = false;
        action(QStringLiteral("Wyszukaj"))->setText(QStringLiteral(" Wyszukaj"));
        // The full register is read, then the row is looked up again.
        openList(allPatients());
        row = PatientRows::of(list)->rowOf(id);
    }
    if (row < 0)
        return false;
    m_list->setCurrentIndex(m_list->model()->index(row, SurnameColumn));
    // The preview follows through the timer, 500 ms later.
    reselect();
    return true;
}

void PatientsPage::reselect()
{
    m_searchTimer->start();
}

void PatientsPage::addPatient()
{
    emit openCardRequested(0);
}

void PatientsPage::openPatient()
{
    const int id = listId();
    if (id == 0)
        return; // no row: 0 would open a new card
    // The pending preview read is dropped before the card is requested.
    m_searchTimer->stop();
    emit openCardRequested(id);
}

void PatientsPage::deletePatient()
{
    const int id = listId();
    if (id == 0)
        return;
    const config::SettingsSnapshot &settings = config::SettingsSnapshot::current();
    // Every question in turn must let deletion go on; an empty list deletes without asking.
    for (PatientRegister::DeleteQuestion question :
         PatientRegister::deleteQuestions(settings.deleteWithoutAsking, settings.patientDelete)) {
        // The Abandon question is shown as a warning, the others as confirmations.
        const bool warning = question == PatientRegister::DeleteQuestion::Abandon;
        const bool yes = Messages::ask(warning ? Messages::Kind::Warning : Messages::Kind::Confirmation,
                                       PatientRegister::questionText(question), Messages::Buttons::YesNo, this)
                      == Messages::Answer::Yes;
        if (!PatientRegister::goesOn(question, yes))
            return;
    }
    QString error;
    QStringList notRenamed;
    {
        // The inner block ends the busy cursor before the warning about unmoved files is shown.
        BusyCursor busy;
        PatientRegister patients(m_store, m_store->imagesFolder());
        patients.setAttachmentsFolder(m_attachmentsFolder);
        if (!patients.deletePatient(id, &error, &notRenamed)) {
            Messages::error(error, this);
            return;
        }
    }
    if (!notRenamed.isEmpty())
        Messages::warning(QStringLiteral("Pacjent został usunięty, ale nie udało się przenieść plików:\n")
                              + notRenamed.join(QLatin1Char('\n')),
                          this);
    m_lastShown = 0;
    setPatientButtons(false); // until the list stands on a patient again
    // After a search the full register is read again rather than the search being repeated;
    // otherwise the name filter is applied again.
    if (m_searching) {
        m_searching = false;
        action(QStringLiteral("Wyszukaj"))->setText(QStringLiteral(" Wyszukaj"));
        openList(allPatients());
    } else {
        openList(nameFilter(m_surname->text(), m_firstName->text()));
    }
    // Each name is passed to refreshRequested in turn, so other views can re-read what the
    // deletion touched.
    for (const char *prefix : {"PACJENCI", "KARTY", "WIZYTY", "FAKTURY", "WYWIAD"})
        emit refreshRequested(QString::fromLatin1(prefix));
    // The first row, shown at once: the caption and the buttons must not name the deleted patient.
    if (m_list->model()->rowCount() > 0)
        m_list->setCurrentIndex(m_list->model()->index(0, SurnameColumn));
    // Shown at once rather than through the timer.
    showSelectedPatient();
}

void PatientsPage::searchOrCancelSearch()
{
    if (m_searching) {
        cancelSearch();
        return;
    }
    // The window is created and connected only once; later calls show it again with its fields as
    // left.
    if (!m_searchForm) {
        m_searchForm = new PatientSearchWindow(this);
        connect(m_searchForm, &PatientSearchWindow::searchRequested, this, &PatientsPage::applySearch);
    }
    m_searchForm->show();
    m_searchForm->raise();
}

void PatientsPage::applySearch(const SearchCriteria &criteria)
{
    const PatientListQuery query = search(criteria);
    // On failure the full register replaces the result. A search that used no condition leaves
    // m_searching off, so the action keeps its " Wyszukaj" caption.
    if (!openList(query)) {
        Messages::error(QStringLiteral("Błąd wyszukiwania."), this);
        openList(allPatients());
    } else if (query.usedCondition) {
        m_searching = true;
        action(QStringLiteral("Wyszukaj"))->setText(QStringLiteral(" Anuluj\n wyszukiwanie"));
    }
    // The window is told even after a failure, so its Szukaj button comes back.
    if (m_searchForm)
        m_searchForm->searchFinished();
}

void PatientsPage::cancelSearch()
{
    // The ID is taken before the re-read, so the same patient can be found again in the full list.
    const int id = listId();
    m_searching = false;
    action(QStringLiteral("Wyszukaj"))->setText(QStringLiteral(" Wyszukaj"));
    openList(allPatients());
    if (id != 0)
        selectPatient(id);
}

void PatientsPage::writeEmail()
{
    const QString address = m_fields.value(QStringLiteral("Adres e-mail"))->text().trimmed();
    if (address.size() > 7)
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
}

bool PatientsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_list) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                openPatient();
                return true;
            }
            const QString text = key->text();
            // Only ASCII letters start the filter; returning true keeps the table from also acting
            // on the key.
            if (text.size() == 1 && text.at(0).isLetter() && text.at(0).unicode() < 128) {
                // A letter typed in the list starts a surname filter with it.
                m_surname->setText(m_keepCase ? text : text.toUpper());
                m_surname->setFocus();
                m_surname->setCursorPosition(m_surname->text().size());
                m_filterTimer->start();
                return true;
            }
        } else if ((watched == m_surname || watched == m_firstName)
                   && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter in a name field moves the focus on instead of being handled elsewhere.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_fields.value(QStringLiteral("Adres e-mail"))) {
        // Not consumed: the release still reaches the field through the base class.
        writeEmail();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vortan::patients
