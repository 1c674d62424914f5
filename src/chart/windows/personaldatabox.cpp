#include "personaldatabox.h"

#include "chart/pesel.h"
#include "chart/personalrules.h"

#include "core/dates.h"
#include "core/widgets/messages.h"
#include "store/columnlimit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace vortan::chart {

namespace {

// Label and column, in the order Enter moves through them.
struct FieldDef
{
    const char *label;
    const char *column;
};
const FieldDef Fields[] = {
    {"Nazwisko", "NAZWISKO"},          {"Imię", "IMIE"},           {"Urodzony", "URODZONY"},
    {"PESEL", "PESEL"},                {"telefon 1", "TELEFON1"},  {"telefon 2", "TELEFON2"},
    {"Kod", "KOD"},                    {"Miasto", "MIASTO"},       {"Adres", "ADRES"},
    {"Zawód wykonywany", "ZAWOD"},     {"Adres e-mail", "EMAIL"},  {"NIP", "NIP"},
    {"Ważne:", "PODPIS"},
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

PersonalDataBox::PersonalDataBox(QWidget *parent) : QGroupBox(QStringLiteral("Dane Pacjenta"), parent)
{
    setObjectName(QStringLiteral("PacjentBox"));
    setToolTip(QStringLiteral("Dane Pacjenta"));
    auto *grid = new QGridLayout(this);
    int index = 0;
    for (const FieldDef &def : Fields) {
        const int row = index / 3, column = (index % 3) * 2;
        QLineEdit *edit = addField(grid, row, column, text(def.label), QString::fromLatin1(def.column));
        m_enterOrder << edit;
        ++index;
    }
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    grid->addWidget(field(QStringLiteral("Ważne:")), 4, 1, 1, 5); // the note takes the whole row
    QLineEdit *born = field(QStringLiteral("Urodzony"));
    born->setInputMask(QStringLiteral("99.99.9999;_"));
    born->setToolTip(QStringLiteral("Format daty: DD.MM.RRRR"));
    auto *calendar = new QToolButton(this);
    calendar->setText(QStringLiteral("..."));
    calendar->setAccessibleName(QStringLiteral("Wybierz datę"));
    connect(calendar, &QToolButton::clicked, this, &PersonalDataBox::chooseBirthDate);
    grid->addWidget(calendar, 0, 6);
    field(QStringLiteral("PESEL"))->setToolTip(QStringLiteral("Podaj PESEL aby określić DATĘ urodzin i PŁEĆ"));
    field(QStringLiteral("Ważne:"))->setToolTip(QStringLiteral("Tu wpisz tekst przypominania o istotnych sprawach tego Pacjenta"));
    capitaliseOnChange(field(QStringLiteral("Nazwisko")));
    capitaliseOnChange(field(QStringLiteral("Imię")));
    capitaliseOnChange(field(QStringLiteral("Miasto")));
    connect(field(QStringLiteral("Kod")), &QLineEdit::textEdited, this, &PersonalDataBox::moveToCityAfterPostalCode);
    field(QStringLiteral("Kod"))->setInputMask(QStringLiteral("99-999;_"));

    const int next = (index + 2) / 3 + 1;
    m_number = new QLineEdit(this);
    m_number->setReadOnly(true);
    m_number->setEnabled(false);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_number->setAccessibleName(QStringLiteral("Numer"));
    grid->addWidget(new QLabel(QStringLiteral("Numer"), this), next, 0);
    grid->addWidget(m_number, next, 1);

    m_sexBox = new QToolButton(this);
    m_sexBox->setAccessibleName(QStringLiteral("Płeć"));
    m_sexBox->setToolTip(QStringLiteral("Kliknij aby zmienić: M - mężczyzna; K - kobieta"));
    m_sexBox->setMinimumWidth(28);
    m_sexMenu = new QMenu(this);
    QAction *male = m_sexMenu->addAction(QStringLiteral("Mężczyzna"));
    m_sexMenu->addSeparator();
    QAction *female = m_sexMenu->addAction(QStringLiteral("Kobieta"));
    male->setCheckable(true);
    female->setCheckable(true);
    connect(m_sexMenu, &QMenu::aboutToShow, this, [this, male, female] {
        male->setChecked(m_sex == QLatin1String("M"));
        female->setChecked(m_sex == QLatin1String("K"));
    });
    connect(male, &QAction::triggered, this, [this] { setSex(QStringLiteral("M")); emit modified(); });
    connect(female, &QAction::triggered, this, [this] { setSex(QStringLiteral("K")); emit modified(); });
    // The menu belongs to the box, so assistive tools see its two items as well.
    m_sexBox->setMenu(m_sexMenu);
    m_sexBox->setPopupMode(QToolButton::InstantPopup);
    grid->addWidget(new QLabel(QStringLiteral("Płeć"), this), next, 2);
    grid->addWidget(m_sexBox, next, 3);

    m_insured = new QCheckBox(QStringLiteral("Ubezpieczony"), this);
    m_insured->setFocusPolicy(Qt::NoFocus);
    m_notReminded = new QCheckBox(QStringLiteral("Wykreślony z przypominania"), this);
    m_notReminded->setToolTip(QStringLiteral("Pacjent nie chce się dłużej u nas leczyć"));
    m_statement = new QCheckBox(QStringLiteral("Oświadczenie"), this);
    m_statement->setToolTip(QStringLiteral("Pacjent podpisał Oświadczenie"));
    // toggled, not clicked: a box ticked by the keyboard or by assistive technology counts too.
    for (QCheckBox *box : {m_insured, m_notReminded, m_statement})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                emit modified();
        });
    m_referral = new QCheckBox(QStringLiteral("Pacjent z polecenia"), this);
    m_referral->setObjectName(QStringLiteral("Polecony"));
    connect(m_referral, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            emit referralClicked(checked);
    });
    // Two by two: four in a row do not fit beside the fields of a 1280-pixel screen.
    auto *flags = new QGridLayout;
    flags->addWidget(m_referral, 0, 0);
    flags->addWidget(m_insured, 0, 1);
    flags->addWidget(m_notReminded, 1, 0);
    flags->addWidget(m_statement, 1, 1);
    grid->addLayout(flags, next, 4, 1, 3);

    m_notes = new QPlainTextEdit(this);
    m_notes->setReadOnly(true);
    m_notes->setAccessibleName(QStringLiteral("Uwagi"));
    m_notes->setToolTip(QStringLiteral("Uwagi - kliknij aby edytować"));
    m_notes->setMaximumHeight(60);
    m_notes->installEventFilter(this);
    m_notes->viewport()->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Uwagi"), this), next + 1, 0);
    grid->addWidget(m_notes, next + 1, 1, 1, 5);

    m_photoLabel = new QLabel(this);
    m_photoLabel->setObjectName(QStringLiteral("PacjentZdjecie"));
    m_photoLabel->setAccessibleName(QStringLiteral("Zdjęcie"));
    m_photoLabel->setFixedSize(90, 100);
    m_photoLabel->setFrameShape(QFrame::Box);
    m_photoLabel->setScaledContents(true);
    m_photoLabel->installEventFilter(this);
    auto *photoCaption = new QLabel(QStringLiteral("Zdjęcie"), this);
    photoCaption->setObjectName(QStringLiteral("ZdjecieLabel"));
    photoCaption->setAlignment(Qt::AlignCenter);
    photoCaption->installEventFilter(this);
    m_photoCaption = photoCaption;
    grid->addWidget(photoCaption, 0, 7);
    grid->addWidget(m_photoLabel, 1, 7, 4, 1);
}

QLineEdit *PersonalDataBox::addField(QGridLayout *grid, int row, int column, const QString &label,
                                     const QString &tableColumn)
{
    auto *edit = new QLineEdit(this);
    store::limitToColumn(edit, QStringLiteral("PACJENCI"), tableColumn);
    edit->setMinimumWidth(100);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(edit);
    edit->setAccessibleName(QString(label).remove(QLatin1Char(':')));
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
    edit->installEventFilter(this);
    // Any change, not only typing: assistive technology sets the text directly.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            emit modified();
    });
    m_fields.insert(label, edit);
    return edit;
}

QLineEdit *PersonalDataBox::field(const QString &label) const
{
    return m_fields.value(label);
}

void PersonalDataBox::capitaliseOnChange(QLineEdit *edit)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &typed) {
        if (typed.isEmpty())
            return;
        QString result = capitaliseFirst(typed);
        if (!m_keepCase && (edit == field(QStringLiteral("Nazwisko")) || edit == field(QStringLiteral("Imię"))))
            result = result.toUpper();
        if (result != typed) {
            edit->setText(result);
            edit->setCursorPosition(result.size());
        }
    });
}

void PersonalDataBox::setSex(const QString &sex)
{
    m_sex = sex;
    m_sexBox->setText(sex);
}

void PersonalDataBox::setPhoto(const QImage &photo)
{
    m_photo = photo;
    m_photoLabel->setPixmap(photo.isNull() ? QPixmap() : QPixmap::fromImage(photo));
}

void PersonalDataBox::setNotes(const QString &notes)
{
    m_notes->setPlainText(notes);
}

void PersonalDataBox::setReferral(int extId, const QString &hint)
{
    m_extId = extId;
    setReferralChecked(extId != 0);
    m_referral->setToolTip(hint);
}

void PersonalDataBox::setReferralChecked(bool checked)
{
    const bool loading = std::exchange(m_loading, true); // the program's own tick opens no chooser
    m_referral->setChecked(checked);
    m_loading = loading;
}

void PersonalDataBox::load(const CardData &data, const QImage &photo)
{
    m_loading = true;
    const QVariantMap &row = data.patient;
    for (const FieldDef &def : Fields) {
        const QVariant value = row.value(QString::fromLatin1(def.column));
        QString shown = value.typeId() == QMetaType::QDate ? DateText::of(value.toDate()) : value.toString();
        if (value.typeId() == QMetaType::QDateTime)
            shown = DateText::of(value.toDateTime().date());
        field(text(def.label))->setText(shown);
    }
    m_number->setText(data.isNew() ? QString() : QString::number(data.patientId()));
    setSex(row.value(QStringLiteral("PLEC")).toString().trimmed());
    m_insured->setChecked(row.value(QStringLiteral("UBEZPIECZONY")).toString() == QLatin1String("T"));
    m_notReminded->setChecked(row.value(QStringLiteral("STATUS")).toString() == QLatin1String("X"));
    m_statement->setChecked(row.value(QStringLiteral("TMP")).toString() == QLatin1String("O"));
    m_notes->setPlainText(row.value(QStringLiteral("UWAGI")).toString());
    m_loadedPesel = field(QStringLiteral("PESEL"))->text();
    setPhoto(photo);
    m_loading = false;
}

void PersonalDataBox::store(CardData &data) const
{
    QVariantMap &row = data.patient;
    const auto put = [&row](const QString &column, const QVariant &value) {
        const QVariant old = row.value(column);
        const bool bothEmpty = (old.isNull() || old.toString().isEmpty()) && (value.isNull() || value.toString().isEmpty());
        if (!bothEmpty && old != value)
            row.insert(column, value);
    };
    for (const FieldDef &def : Fields) {
        const QString column = QString::fromLatin1(def.column);
        const QString typed = field(text(def.label))->text().trimmed();
        if (column == QLatin1String("URODZONY")) {
            const QDate date = DateText::parse(typed);
            put(column, date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate)));
        } else if (column == QLatin1String("KOD")) {
            put(column, typed == QLatin1String("-") ? QString() : typed);
        } else {
            put(column, typed);
        }
    }
    if (m_extId != row.value(QStringLiteral("EXTID")).toInt()) // NULL and 0 both mean none
        row.insert(QStringLiteral("EXTID"), m_extId);
    put(QStringLiteral("PLEC"), m_sex.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m_sex));
    put(QStringLiteral("UBEZPIECZONY"), m_insured->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    put(QStringLiteral("STATUS"), m_notReminded->isChecked() ? QVariant(QStringLiteral("X")) : QVariant(QMetaType(QMetaType::QString)));
    put(QStringLiteral("TMP"), m_statement->isChecked() ? QVariant(QStringLiteral("O")) : QVariant(QMetaType(QMetaType::QString)));
}

void PersonalDataBox::takeSexFromFirstName()
{
    const QString name = field(QStringLiteral("Imię"))->text();
    if (name == m_nameWhenEntered)
        return; // a sex set by hand or from the PESEL stays while the name is not changed
    if (const std::optional<QChar> sex = sexFromFirstName(name); sex && QString(*sex) != m_sex) {
        setSex(QString(*sex));
        emit modified();
    }
}

void PersonalDataBox::applyPesel()
{
    QLineEdit *pesel = field(QStringLiteral("PESEL"));
    const PeselCheck check = checkPesel(pesel->text(), QDate::currentDate());
    if (!check.message.isEmpty()) {
        Messages::error(check.message, this);
        if (check.selectionStart >= 0)
            showPeselSelection(check.selectionStart, check.selectionLength);
    }
    if (check.sex && shouldTakeSexFromPesel(m_sex, pesel->text() != m_loadedPesel) && QString(*check.sex) != m_sex) {
        setSex(QString(*check.sex));
        emit modified();
    }
    if (check.birthDate) {
        QLineEdit *born = field(QStringLiteral("Urodzony"));
        const QString date = DateText::of(*check.birthDate);
        if (born->text() != date) {
            born->setText(date);
            emit modified();
        }
    }
    const QString firstName = field(QStringLiteral("Imię"))->text();
    if (!m_sex.isEmpty() && check.outcome == PeselCheck::Outcome::Valid && nameDisagreesWithSex(firstName, m_sex.at(0)))
        Messages::warning(peselConsistencyWarning(), this);
}

void PersonalDataBox::checkBirthDate()
{
    const QString problem = birthDateProblem(field(QStringLiteral("Urodzony"))->text(), QDate::currentDate());
    if (!problem.isEmpty())
        Messages::error(problem, this);
}

void PersonalDataBox::showPeselSelection(int start, int length)
{
    QLineEdit *pesel = field(QStringLiteral("PESEL"));
    // The selection counts digits without blanks; place it on the text as typed.
    const QString typed = pesel->text();
    int digit = 0, from = -1, to = typed.size();
    for (int i = 0; i < typed.size(); ++i) {
        if (typed.at(i).isSpace())
            continue;
        if (digit == start)
            from = i;
        if (digit == start + length) {
            to = i;
            break;
        }
        ++digit;
    }
    pesel->setFocus();
    if (from >= 0)
        pesel->setSelection(from, to - from);
}

void PersonalDataBox::moveToCityAfterPostalCode(const QString &code)
{
    if (postalCodeComplete(code))
        field(QStringLiteral("Miasto"))->setFocus();
}

void PersonalDataBox::chooseBirthDate()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Wybierz datę"));
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setNavigationBarVisible(true);
    calendar->setMaximumDate(QDate::currentDate());
    calendar->setMinimumDate(QDate(1900, 1, 1));
    const QDate current = DateText::parse(field(QStringLiteral("Urodzony"))->text());
    if (current.isValid())
        calendar->setSelectedDate(current);
    auto *steps = new QHBoxLayout;
    const std::pair<const char *, std::pair<int, int>> moves[] = {
        {"poprzedni rok", {-1, 0}}, {"poprzedni miesiąc", {0, -1}}, {"następny miesiąc", {0, 1}}, {"następny rok", {1, 0}}};
    for (const auto &[caption, step] : moves) {
        auto *button = new QPushButton(QString::fromUtf8(caption), &dialog);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, calendar, [calendar, step] {
            const QDate moved = calendar->selectedDate().addYears(step.first).addMonths(step.second);
            calendar->setSelectedDate(moved);
            calendar->setCurrentPage(calendar->selectedDate().year(), calendar->selectedDate().month());
        });
        steps->addWidget(button);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(steps);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted) {
        const QString chosen = DateText::of(calendar->selectedDate());
        if (chosen != field(QStringLiteral("Urodzony"))->text()) {
            field(QStringLiteral("Urodzony"))->setText(chosen);
            emit modified();
        }
    }
}

bool PersonalDataBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int at = m_enterOrder.indexOf(qobject_cast<QLineEdit *>(watched));
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (at >= 0 && enter) {
            if (at + 1 < m_enterOrder.size())
                m_enterOrder.at(at + 1)->setFocus();
            else
                emit notesRequested();
            return true;
        }
        if (watched == m_notes && (enter || key->key() == Qt::Key_Space)) {
            emit notesRequested();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Only a deliberate action opens the notes (a click, Enter, Space): the focus comes
        // back to the box whenever the card is switched back to.
        if (watched == field(QStringLiteral("Imię")))
            m_nameWhenEntered = field(QStringLiteral("Imię"))->text();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == field(QStringLiteral("Imię")))
            takeSexFromFirstName();
        else if (watched == field(QStringLiteral("Urodzony")) && field(QStringLiteral("Urodzony"))->isModified()) {
            field(QStringLiteral("Urodzony"))->setModified(false);
            checkBirthDate();
        }
        else if (watched == field(QStringLiteral("PESEL")) && field(QStringLiteral("PESEL"))->isModified()) {
            field(QStringLiteral("PESEL"))->setModified(false);
            applyPesel();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_photoLabel || watched == m_photoCaption)
            emit photoClicked();
        else if (watched == m_notes->viewport())
            emit notesRequested();
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace vortan::chart
