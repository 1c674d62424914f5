/*
 * The doctors dialog: a table of doctors, with an edit panel for one doctor's data and colours and
 * a password panel beside it, both hidden until used. Records go through the repository and
 * colours through a ColorTable that is reloaded from its file before saving. The CurrentDoctor
 * singleton is kept matching the saved record of the current user. While the edit panel shows, the
 * list and the add, edit and delete buttons are disabled. Closing runs through closeEvent, which
 * first leaves the edit panel with an offer to save, then asks whether the selected doctor becomes
 * the current user.
 */
#include "doctorswindow.h"

#include "windowscolor.h"

#include "store/datastore.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "schedule/currentdoctor.h"
#include "schedule/passwordscrambler.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vortan::schedule {

namespace {

const QString ListTitle = QStringLiteral("Lista Lekarzy");
const QString NoRights = QStringLiteral("Brak uprawnień do tej operacji.");


} // namespace

DoctorsWindow::DoctorsWindow(store::DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_repository(store)
{
    setObjectName(QStringLiteral("TLekarzeForm"));
    setWindowTitle(ListTitle);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("LekarzeGrid"));
    m_list->setAccessibleName(ListTitle);
    m_list->setModel(&m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // editDoctor takes no arguments and works from the row selection, not from the clicked index.
    connect(m_list, &QTableView::doubleClicked, this, &DoctorsWindow::editDoctor);

    m_add = new QPushButton(QStringLiteral("Dopisz"), this);
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_close = new QPushButton(QStringLiteral("ZAMKNIJ"), this);
    // Turning auto-default off keeps Enter, typed in a field, from pressing one of these buttons.
    for (QPushButton *button : {m_add, m_edit, m_delete, m_close}) {
        button->setAccessibleName(button->text().trimmed());
        button->setAutoDefault(false);
    }
    connect(m_add, &QPushButton::clicked, this, &DoctorsWindow::addDoctor);
    connect(m_edit, &QPushButton::clicked, this, &DoctorsWindow::editDoctor);
    connect(m_delete, &QPushButton::clicked, this, &DoctorsWindow::deleteDoctor);
    // The close button goes through close(), so closeEvent's save offer and choice of user run as
    // for any other way of closing.
    connect(m_close, &QPushButton::clicked, this, &DoctorsWindow::chooseDoctorAndClose);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_add, m_edit, m_delete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);
    m_list->setMinimumHeight(80);
    // The password panel stands beside the doctor's data, so that both fit a 800 x 600 screen.
    auto *panels = new QHBoxLayout;
    panels->addWidget(buildEditPanel(), 3);
    panels->addWidget(buildPasswordPanel(), 2);
    layout->addLayout(panels);
    resize(520, 460);

    m_grow.setInterval(30);
    // Each 30 ms tick grows the window by a fifth. Step n gives n/5 of the target, which is 520 ×
    // 460 capped by the screen, so step 1 is 104 × 92 and step 5 the full size. After that the
    // timer stops and the window is pulled onto the screen.
    connect(&m_grow, &QTimer::timeout, this, [this] {
        ++m_growStep;
        const QSize full = QSize(520, 460).boundedTo(availableSpace());
        resize(full.width() * m_growStep / 5, full.height() * m_growStep / 5);
        if (m_growStep >= 5) {
            m_grow.stop();
            keepOnScreen();
        }
    });
}

QWidget *DoctorsWindow::buildEditPanel()
{
    m_editPanel = new QGroupBox(QStringLiteral("Dane Lekarza"), this);
    m_editPanel->setObjectName(QStringLiteral("EditPanel"));
    auto *form = new QFormLayout(m_editPanel);
    m_name = addLabelledField(form, QStringLiteral("Nazwisko i imię Lekarza"), m_editPanel, 40);
    m_firstName = addLabelledField(form, QStringLiteral("Imię:"), m_editPanel, 20);
    m_title = new QComboBox(m_editPanel);
    // The title list is editable, so a title that is not in the list can be typed, up to 15
    // characters.
    m_title->setEditable(true);
    m_title->addItems({QStringLiteral("lek. stom."), QStringLiteral("lek. med."), QStringLiteral("dr n. med."),
                       QStringLiteral("dr hab. n. med."), QStringLiteral("prof. dr hab.")});
    m_title->lineEdit()->setMaxLength(15);
    m_title->setAccessibleName(QStringLiteral("Tytuł"));
    form->addRow(QStringLiteral("Tytuł:"), m_title);
    m_licence = addLabelledField(form, QStringLiteral("Prawo wykonywania zawodu"), m_editPanel, 80);
    m_level = new QComboBox(m_editPanel);
    // The item index is the level itself: 0 blank, 1 Administrator, 2 Lekarz, 3 Personel.
    // editedDoctor stores the index and showEditPanel sets it back.
    m_level->addItems({QString(), QStringLiteral("Administrator"), QStringLiteral("Lekarz"), QStringLiteral("Personel")});
    m_level->setAccessibleName(QStringLiteral("Poziom"));
    form->addRow(QStringLiteral("Poziom:"), m_level);
    // activated fires only on a user's choice, so setting the index in showEditPanel does not run
    // changeLevel.
    connect(m_level, &QComboBox::activated, this, &DoctorsWindow::changeLevel);

    m_colorSample = new QLabel(QStringLiteral("Identyfikacja w terminarzu"), m_editPanel);
    m_colorSample->setObjectName(QStringLiteral("ColorSample"));
    m_colorSample->setAccessibleName(QStringLiteral("Identyfikacja w terminarzu"));
    m_colorSample->setAlignment(Qt::AlignCenter);
    m_colorSample->setMinimumHeight(24);
    m_colorSample->setAutoFillBackground(true);
    // Right-clicking the sample offers the two colour actions added below.
    m_colorSample->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *background = new QAction(QStringLiteral("Kolor tła"), m_colorSample);
    auto *text = new QAction(QStringLiteral("Kolor czcionki"), m_colorSample);
    connect(background, &QAction::triggered, this, &DoctorsWindow::chooseBackgroundColour);
    connect(text, &QAction::triggered, this, &DoctorsWindow::chooseTextColour);
    m_colorSample->addActions({background, text});
    form->addRow(QStringLiteral("Kolory:"), m_colorSample);

    m_passwordButton = new QPushButton(QStringLiteral("Nadaj hasło"), m_editPanel);
    m_passwordButton->setAutoDefault(false);
    connect(m_passwordButton, &QPushButton::clicked, this, &DoctorsWindow::openPasswordPanel);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), m_editPanel);
    close->setObjectName(QStringLiteral("EditZamknij"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &DoctorsWindow::leaveEditPanel);
    auto *row = new QHBoxLayout;
    row->addWidget(m_passwordButton);
    row->addStretch(1);
    row->addWidget(close);
    form->addRow(row);
    // The panel stays hidden until a doctor is added or edited.
    m_editPanel->hide();
    return m_editPanel;
}

QWidget *DoctorsWindow::buildPasswordPanel()
{
    m_passwordPanel = new QGroupBox(QStringLiteral("Hasło"), this);
    m_passwordPanel->setObjectName(QStringLiteral("PasswordPanel"));
    auto *form = new QFormLayout(m_passwordPanel);
    m_oldPassword = addLabelledField(form, QStringLiteral("Stare hasło:"), m_passwordPanel, PasswordScrambler::MaxLength);
    m_newPassword = addLabelledField(form, QStringLiteral("Nowe hasło:"), m_passwordPanel, PasswordScrambler::MaxLength);
    m_repeatPassword = addLabelledField(form, QStringLiteral("Powtórnie Nowe hasło:"), m_passwordPanel,
                                     PasswordScrambler::MaxLength);
    // All three fields are capped at the scrambler's length limit and echo as password dots.
    for (QLineEdit *field : {m_oldPassword, m_newPassword, m_repeatPassword})
        field->setEchoMode(QLineEdit::Password);
    form->addRow(new QLabel(QStringLiteral("Hasło może mieć najwyżej %1 znaków.").arg(PasswordScrambler::MaxLength),
                            m_passwordPanel));
    auto *save = new QPushButton(QStringLiteral("Zapisz"), m_passwordPanel);
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &DoctorsWindow::savePassword);
    form->addRow(save);
    // This panel is shown only by the edit panel's password button.
    m_passwordPanel->hide();
    return m_passwordPanel;
}

QSize DoctorsWindow::availableSpace() const
{
    // The parent's screen is used when there is a parent; without any screen the 800 × 600
    // fallback applies.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    return screen ? screen->availableGeometry().size() : QSize(800, 600);
}

void DoctorsWindow::keepOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect space = screen->availableGeometry();
    // The panels need their room; never more than the screen has.
    const QSize wanted = size().expandedTo(minimumSizeHint()).boundedTo(space.size());
    if (wanted != size())
        resize(wanted);
    QRect frame = frameGeometry();
    // The upper bound never falls below the lower, as std::clamp needs lo ≤ hi. With space 0–799
    // and a frame 520 wide, the left edge stays within 0–280, and a frame wider than the space
    // sits at the space's left edge.
    frame.moveLeft(std::clamp(frame.left(), space.left(), std::max(space.left(), space.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), space.top(), std::max(space.top(), space.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

void DoctorsWindow::openGrowing()
{
    reload();
    m_growStep = 0;
    // Starting at the size of the growth's first step (104 × 92 when the screen holds 520 × 460)
    // makes the growth look continuous.
    resize(104, 92);
    show();
    raise();
    m_grow.start();
}

void DoctorsWindow::reload()
{
    QString error;
    const QList<Doctor> doctors = m_repository.all(&error);
    // A failed read is reported, and the list still takes whatever came back.
    if (!error.isEmpty())
        Messages::error(error, this);
    m_model.setDoctors(doctors);
    // Doctors without colours get their own here, so that the occupancy view tells them apart.
    QList<int> lids;
    for (const Doctor &doctor : doctors)
        lids << doctor.lid;
    m_colors = ColorTable::loadGivingColorsTo(lids);
    // The current user's row is preferred; otherwise the first row is selected, when there is one.
    if (!selectLid(CurrentDoctor::instance().lid()) && m_model.rowCount() > 0)
        m_list->selectRow(0);
    updateButtons();
}

bool DoctorsWindow::selectLid(int lid)
{
    const int row = m_model.rowOfLid(lid);
    // Returning false leaves the selection as it was.
    if (row < 0)
        return false;
    m_list->selectRow(row);
    return true;
}

std::optional<Doctor> DoctorsWindow::selectedDoctor() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // A copy of the row's doctor, so later changes to it leave the model alone.
    return m_model.doctors().at(rows.first().row());
}

void DoctorsWindow::updateButtons()
{
    const bool any = m_model.rowCount() > 0;
    const bool editing = m_editPanel->isVisible();
    // Edit and delete also need a row to act on.
    m_edit->setEnabled(any && !editing);
    m_delete->setEnabled(any && !editing);
    m_add->setEnabled(!editing);
    m_list->setEnabled(!editing);
}

void DoctorsWindow::addDoctor()
{
    // Anyone may add the first doctor of an empty practice; after that only an administrator.
    if (m_model.rowCount() > 0 && !Permissions::canAdd(CurrentDoctor::instance().level())) {
        Messages::warning(NoRights, this);
        return;
    }
    m_editing = Doctor();
    // A new record starts as Administrator with white background and text. Since m_colorsChanged
    // stays false unless a colour is picked, saveEdit then gives it the first unused colours.
    m_editing.level = Permissions::Administrator;
    m_isNew = true;
    m_background = m_text = ColorTable::White;
    showEditPanel(QStringLiteral("Nowy Lekarz - Lista Lekarzy"));
    m_name->setFocus();
}

void DoctorsWindow::editDoctor()
{
    std::optional<Doctor> doctor = selectedDoctor();
    if (!doctor)
        return;
    CurrentDoctor &current = CurrentDoctor::instance();
    // own decides which rule canEdit applies: the user's own record or someone else's.
    const bool own = doctor->lid == current.lid();
    int level = current.level();
    if (m_model.rowCount() == 1 && doctor->level == 0) {
        // The practice's only doctor without a level becomes its administrator.
        doctor->level = Permissions::Administrator;
        QString error;
        if (!m_repository.update(*doctor, &error)) {
            Messages::error(error, this);
            return;
        }
        // Re-reading gives the record as stored. When it is the current user's own, CurrentDoctor
        // takes the new level, so the permission check below sees it.
        doctor = m_repository.byLid(doctor->lid);
        if (own)
            current.set(doctor->lid, doctor->level);
        level = current.level();
    }
    if (!Permissions::canEdit(level, own)) {
        Messages::warning(NoRights, this);
        return;
    }
    m_editing = *doctor;
    m_isNew = false;
    // Colours come from the table loaded by the last reload.
    const ColorTable::Entry colors = m_colors.colorsOf(doctor->lid);
    m_background = colors.background;
    m_text = colors.text;
    showEditPanel(QStringLiteral("Edycja Lekarza - Lista Lekarzy"));
}

void DoctorsWindow::showEditPanel(const QString &title)
{
    m_name->setText(m_editing.name);
    m_firstName->setText(m_editing.firstName);
    m_title->setCurrentText(m_editing.title);
    m_licence->setText(m_editing.licence);
    // Levels outside 1–3 show as the blank item, index 0.
    m_level->setCurrentIndex(m_editing.level >= 1 && m_editing.level <= 3 ? m_editing.level : 0);
    // Only an administrator gives levels, so no one can raise his own.
    m_level->setEnabled(CurrentDoctor::instance().level() == Permissions::Administrator || m_model.rowCount() == 0);
    // Colour changes are tracked for each opening of the panel.
    m_colorsChanged = false;
    m_passwordPanel->hide();
    updateColorSample();
    updatePasswordButton();
    setWindowTitle(title);
    m_editPanel->show();
    // The panel adds height; keepOnScreen grows the window to fit and keeps it within the screen.
    keepOnScreen();
    updateButtons();
}

void DoctorsWindow::updatePasswordButton()
{
    m_passwordButton->setText(m_editing.hasPassword() ? QStringLiteral("Zmień hasło") : QStringLiteral("Nadaj hasło"));
    m_passwordButton->setAccessibleName(m_passwordButton->text());
    // Only the current user's own, already stored record may set a password.
    const bool own = !m_isNew && m_editing.lid == CurrentDoctor::instance().lid();
    const int chosen = m_level->currentIndex();
    // The combo's current choice counts, not the saved level, so picking Personel disables the
    // button at once.
    m_passwordButton->setEnabled(own && (chosen == Permissions::Administrator || chosen == Permissions::Doctor));
}

void DoctorsWindow::updateColorSample()
{
    QPalette palette = m_colorSample->palette();
    palette.setColor(QPalette::Window, colorOf(m_background));
    palette.setColor(QPalette::WindowText, colorOf(m_text));
    m_colorSample->setPalette(palette);
}

void DoctorsWindow::setEditedColors(quint32 background, quint32 text)
{
    // While the panel is open the flag only turns on: picking a colour and then the old one again
    // still counts as a change.
    m_colorsChanged = m_colorsChanged || background != m_background || text != m_text;
    m_background = background;
    m_text = text;
    updateColorSample();
}

void DoctorsWindow::chooseBackgroundColour()
{
    const QColor chosen = QColorDialog::getColor(colorOf(m_background), this, QStringLiteral("Kolor tła"));
    // An invalid colour means the dialog was cancelled, and nothing changes.
    if (chosen.isValid())
        setEditedColors(windowsColorOf(chosen), m_text);
}

void DoctorsWindow::chooseTextColour()
{
    const QColor chosen = QColorDialog::getColor(colorOf(m_text), this, QStringLiteral("Kolor czcionki"));
    if (chosen.isValid())
        setEditedColors(m_background, windowsColorOf(chosen));
}

void DoctorsWindow::changeLevel(int index)
{
    // Choosing Personel for a stored doctor with a password removes the password in the store at
    // once, before the edit itself is saved. A new doctor has none to remove.
    if (index == Permissions::Staff && m_editing.hasPassword() && !m_isNew) {
        QString error;
        if (!m_repository.setPassword(m_editing, QByteArray(), &error)) {
            Messages::error(error, this);
        } else {
            m_editing.password.clear();
            if (auto fresh = m_repository.byLid(m_editing.lid))
                m_editing.stamp = fresh->stamp;
            Messages::information(QStringLiteral("Dla tego poziomu użytkownika hasło nie ma możliwości ustawienia hasła.\r\n"
                                                 "Hasło zostało usunięte."),
                                  this);
        }
    }
    updatePasswordButton();
}

Doctor DoctorsWindow::editedDoctor() const
{
    // Fields not on the form, such as lid, password and stamp, come from m_editing; the level is
    // the combo's index.
    Doctor doctor = m_editing;
    doctor.name = m_name->text().trimmed();
    doctor.firstName = m_firstName->text().trimmed();
    doctor.title = m_title->currentText().trimmed();
    doctor.licence = m_licence->text().trimmed();
    doctor.level = m_level->currentIndex();
    return doctor;
}

bool DoctorsWindow::editChanged() const
{
    const Doctor edited = editedDoctor();
    // A new doctor counts as changed once a name is typed.
    if (m_isNew)
        return !edited.name.isEmpty();
    // Both sides are trimmed, so spaces alone are no change: a stored "Kowalski " against a typed
    // "Kowalski" compares equal.
    return edited.name != m_editing.name.trimmed() || edited.firstName != m_editing.firstName.trimmed()
        || edited.title != m_editing.title.trimmed() || edited.licence != m_editing.licence.trimmed()
        || edited.level != m_editing.level;
}

bool DoctorsWindow::saveEdit()
{
    Doctor doctor = editedDoctor();
    QString error;
    if (m_isNew) {
        // insert returns the stored record, whose lid the colour step below needs.
        const std::optional<Doctor> stored = m_repository.insert(doctor, &error);
        if (!stored) {
            Messages::error(error, this);
            return false;
        }
        doctor = *stored;
    } else if (editChanged() && !m_repository.update(doctor, &error)) {
        Messages::error(error, this);
        return false;
    }
    if (m_isNew || m_colorsChanged) {
        ColorTable fresh; // another window may have written the file meanwhile
        fresh.load();
        m_colors = fresh;
        // A new doctor whose colours were not chosen gets the first unused ones.
        const bool given = m_isNew && !m_colorsChanged && m_colors.giveColorsTo({doctor.lid});
        // When giving failed or colours were picked, the panel's colours are set. A full table
        // only brings a warning, and the file is saved whenever the colours went in, by either
        // route.
        if (!given && !m_colors.setColors(doctor.lid, m_background, m_text))
            Messages::warning(QStringLiteral("Tabela kolorów Lekarzy jest pełna (najwyżej %1 pozycji).\r\n"
                                             "Kolory tego Lekarza nie zostały zapisane.")
                                  .arg(ColorTable::Capacity),
                              this);
        else if (!m_colors.save())
            Messages::error(QStringLiteral("Nie można zapisać pliku kolorów Lekarzy:\r\n") + ColorTable::filePath(), this);
    }
    // The level in force follows the current doctor's own record, whoever changed it.
    CurrentDoctor &current = CurrentDoctor::instance();
    if (doctor.lid == current.lid())
        current.set(doctor.lid, doctor.level);
    else if (!current.isSet())
        current.set(doctor.lid, doctor.level); // the practice's first doctor
    return true;
}

void DoctorsWindow::leaveEditPanel()
{
    // With changes pending, declining the question drops what was typed and closes the panel.
    if ((editChanged() || m_colorsChanged) && Messages::confirm(QStringLiteral("Czy zapisać zmiany ?"), this)) {
        if (!saveEdit())
            return; // keep the panel and what was typed
    }
    closeEditPanel();
}

void DoctorsWindow::closeEditPanel()
{
    m_editPanel->hide();
    m_passwordPanel->hide();
    setWindowTitle(ListTitle);
    // After the list is re-read with the saved data and colours, the selection returns to the
    // current user's row.
    const int keep = CurrentDoctor::instance().lid();
    reload();
    selectLid(keep);
    updateButtons();
}

void DoctorsWindow::openPasswordPanel()
{
    m_oldPassword->clear();
    m_newPassword->clear();
    m_repeatPassword->clear();
    // The old password is asked for only when one is stored, and its form label is hidden along
    // with it.
    m_oldPassword->setVisible(m_editing.hasPassword());
    if (auto *label = qobject_cast<QFormLayout *>(m_passwordPanel->layout())->labelForField(m_oldPassword))
        label->setVisible(m_editing.hasPassword());
    m_passwordPanel->show();
    keepOnScreen();
    (m_editing.hasPassword() ? m_oldPassword : m_newPassword)->setFocus();
}

void DoctorsWindow::savePassword()
{
    // Checks run in order: the old password, then the two new entries, then whether the scrambler
    // can store every character. The first failure stops the save.
    if (m_editing.hasPassword() && !PasswordScrambler::matches(m_oldPassword->text(), m_editing.password)) {
        Messages::warning(QStringLiteral("Nieprawidłowe stare hasło."), this);
        m_oldPassword->clear();
        m_oldPassword->setFocus();
        return;
    }
    if (m_newPassword->text() != m_repeatPassword->text()) {
        Messages::warning(QStringLiteral("Różnica w podanym nowym haśle i jego powtórką."), this);
        m_newPassword->clear();
        m_repeatPassword->clear();
        m_newPassword->setFocus();
        return;
    }
    bool ok = false;
    const QByteArray scrambled = PasswordScrambler::scramble(m_newPassword->text(), &ok);
    if (!ok) {
        Messages::warning(QStringLiteral("Hasło zawiera znak, którego nie można zapisać."), this);
        return;
    }
    QString error;
    if (!m_repository.setPassword(m_editing, scrambled, &error)) {
        Messages::error(error, this);
        return;
    }
    // Keeping the scrambled value makes hasPassword true, so the button below reads "Zmień hasło".
    m_editing.password = scrambled;
    if (auto fresh = m_repository.byLid(m_editing.lid))
        m_editing.stamp = fresh->stamp;
    Messages::information(QStringLiteral("Hasło zostało zapisane."), this);
    m_passwordPanel->hide();
    updatePasswordButton();
}

void DoctorsWindow::deleteDoctor()
{
    const std::optional<Doctor> doctor = selectedDoctor();
    if (!doctor)
        return;
    // The only doctor cannot be removed, whatever the user's level.
    if (m_model.rowCount() == 1) {
        Messages::warning(QStringLiteral("Nie można skasować jedynego Lekarza - można poprawić jego dane."), this);
        return;
    }
    if (!Permissions::canDelete(CurrentDoctor::instance().level())) {
        Messages::warning(NoRights, this);
        return;
    }
    // There are two confirmations; the second warns that booked visits lose consistency.
    if (!Messages::confirm(QStringLiteral("Czy mam usunąć wybranego Lekarza ?"), this))
        return;
    if (Messages::ask(Messages::Kind::Warning,
                      QStringLiteral("Usunięcie Lekarza spowoduje niespójność danych o umówionych wizytach\r\n\r\n"
                                     "Czy mam usunąć tego Lekarza ?"),
                      Messages::Buttons::YesNo, this)
        != Messages::Answer::Yes)
        return;
    QString error;
    if (!m_repository.remove(*doctor, &error)) {
        Messages::error(error, this);
        return;
    }
    // If the re-read list is empty, no doctor stays current.
    reload();
    if (m_model.rowCount() == 0) {
        CurrentDoctor::instance().clear();
        Messages::warning(QStringLiteral("Nie ma wprowadzonych danych o Lekarzach."), this);
        return;
    }
    // Deleting the current user hands over to the first remaining row, and the signal passes on
    // the new lid.
    if (doctor->lid == CurrentDoctor::instance().lid()) {
        // The first remaining doctor takes over, with his own level.
        const Doctor &first = m_model.doctors().first();
        CurrentDoctor::instance().set(first.lid, first.level);
        emit currentDoctorChosen(first.lid);
        selectLid(first.lid);
    }
}

void DoctorsWindow::chooseDoctor()
{
    const std::optional<Doctor> doctor = selectedDoctor();
    CurrentDoctor &current = CurrentDoctor::instance();
    // There is nothing to ask when nothing is selected or the selection already is the current
    // user.
    if (!doctor || doctor->lid == current.lid())
        return;
    if (Messages::confirm(QStringLiteral("Czy zmienić bieżącego użytkownika ?"), this)) {
        current.set(doctor->lid, doctor->level);
        emit currentDoctorChosen(doctor->lid);
    } else {
        // Declining puts the selection back on the current user.
        selectLid(current.lid());
    }
}

void DoctorsWindow::chooseDoctorAndClose()
{
    // The choice of user happens in closeEvent, which close() triggers.
    close();
}

void DoctorsWindow::closeEvent(QCloseEvent *event)
{
    // An open edit panel is left first. If it is still visible, saving failed, and the window
    // stays open with the typed data.
    if (m_editPanel->isVisible()) {
        leaveEditPanel();
        if (m_editPanel->isVisible()) {
            event->ignore();
            return;
        }
    }
    // Confirming a different selected doctor makes him the current user before the dialog closes.
    chooseDoctor();
    m_grow.stop();
    event->accept();
    QDialog::closeEvent(event);
}

void DoctorsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close() rather than QDialog's own handling, so closeEvent's checks run
    // here too.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vortan::schedule
