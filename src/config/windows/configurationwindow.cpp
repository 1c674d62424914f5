#include "configurationwindow.h"

#include "config/cfgstore.h"
#include "config/mediadentdatabase.h"
#include "config/settingssnapshot.h"

#include "core/rtftext.h"
#include "core/flags.h"
#include "core/inifile.h"
#include "core/registry.h"
#include "core/windowspath.h"
#include "core/workstationsettings.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "core/widgets/pendingedits.h"
#include "store/columnlimit.h"
#include "store/recordstore.h"
#include "store/textblob.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vortan::config {

namespace {

// The invoice's footer text is kept as RTF, the form the invoice printout reads: the editor shows
// its paragraphs and writes back what the user formatted (bold, italic, underline, size, alignment).
QList<Rtf::Paragraph> paragraphsOf(const QTextDocument *document)
{
    QList<Rtf::Paragraph> paragraphs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        Rtf::Paragraph paragraph;
        paragraph.alignment = block.blockFormat().alignment();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            Rtf::Run run;
            run.text = fragment.text();
            run.bold = format.fontWeight() >= QFont::Bold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            run.pointSize = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0;
            paragraph.runs.append(run);
        }
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

void showParagraphs(QTextEdit *edit, const QList<Rtf::Paragraph> &paragraphs)
{
    edit->clear();
    QTextCursor cursor(edit->document());
    bool first = true;
    for (const Rtf::Paragraph &paragraph : paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        QTextBlockFormat block;
        block.setAlignment(paragraph.alignment);
        cursor.setBlockFormat(block);
        for (const Rtf::Run &run : paragraph.runs) {
            QTextCharFormat format;
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.italic);
            format.setFontUnderline(run.underline);
            if (run.pointSize > 0)
                format.setFontPointSize(run.pointSize);
            cursor.insertText(run.text, format);
        }
    }
}

using Item = WorkstationConfig::Item;

const QString RunKey = Registry::LocalMachine + QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString VixWinDatabaseKey = Registry::CurrentUser + QStringLiteral("Software\\Gendex\\VixWin32\\Database");
const QString QuickLinkProgram = QStringLiteral("C:\\VX_Qlink\\vx_qlink.exe");

QString accessible(QString label)
{
    label = label.trimmed();
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

QWidget *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    if (content->layout()) // never squeezed below what it needs: it scrolls instead
        content->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long texts wrap instead
    return area;
}

QLineEdit *readOnly(QLineEdit *field)
{
    field->setReadOnly(true);
    return field;
}

} // namespace

ConfigurationWindow::ConfigurationWindow(store::RecordStore *store, Parts parts, QWidget *parent)
    : QDialog(parent), m_store(store), m_parts(std::move(parts)), m_cfg(store)
{
    setObjectName(QStringLiteral("TKonfigForm"));
    setWindowTitle(QStringLiteral("Konfiguracja - VORTAN DEMO"));
    setModal(true);
    resize(780, 560);
    m_chooseFolder = [this](const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    m_chooseFile = [this](const QString &title, const QString &proposed, const QString &filter) {
        return QFileDialog::getOpenFileName(this, title, proposed, filter);
    };

    m_pages = new QTabWidget(this);
    m_pages->setAccessibleName(QStringLiteral("Strony konfiguracji"));
    m_pages->addTab(scrolled(buildGeneralPage()), QStringLiteral("Ogólna"));
    m_pages->addTab(buildSchedulePage(), QStringLiteral("Terminarz"));
    m_pages->addTab(scrolled(buildOwnerPage()), QStringLiteral("Dane Właściciela"));
    m_pages->addTab(scrolled(buildInvoicingPage()), QStringLiteral("Fakturowanie"));
    m_pages->addTab(buildQuestionsPage(), QStringLiteral("Pytania"));
    m_pages->addTab(buildMediadentPage(), QStringLiteral("MediaDent"));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 5 && !m_showing) {
            m_showing = true;
            m_mediadentSwitch->setChecked(m_workstation.value(Item::Mediadent) == QLatin1String("1"));
            m_showing = false;
            if (m_mediadentSwitch->isChecked())
                loadLinkLists();
        }
    });

    auto *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &ConfigurationWindow::closeWindow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// ---- building ----------------------------------------------------------------------------------

QCheckBox *ConfigurationWindow::flagBox(const QString &caption, const QString &column, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setAccessibleName(caption);
    m_fields.insert(column, box);
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
        if (!m_showing)
            m_cfg.set(column, Flag::of(on));
    });
    return box;
}

QLineEdit *ConfigurationWindow::textField(QFormLayout *form, const QString &label, const QString &column, QWidget *parent)
{
    QLineEdit *field = addLabelledField(form, label, parent);
    store::limitToColumn(field, QStringLiteral("Cfg"), column);
    m_fields.insert(column, field);
    connect(field, &QLineEdit::textChanged, this, [this, column](const QString &text) {
        if (!m_showing)
            m_cfg.set(column, text);
    });
    return field;
}

QLineEdit *ConfigurationWindow::pathField(QGridLayout *grid, int row, const QString &label, const QString &chooserHint,
                                          void (ConfigurationWindow::*choose)(), QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    auto *field = readOnly(new QLineEdit(parent));
    caption->setBuddy(field);
    field->setAccessibleName(accessible(label));
    auto *button = commandButton(QStringLiteral(". . ."), chooserHint, parent);
    button->setAccessibleName(chooserHint.isEmpty() ? QStringLiteral("Wybierz: ") + accessible(label) : chooserHint);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, choose);
    grid->addWidget(caption, row, 0, 1, 2);
    grid->addWidget(field, row + 1, 0);
    grid->addWidget(button, row + 1, 1);
    return field;
}

QWidget *ConfigurationWindow::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QCheckBox *patientDelete = flagBox(
        QStringLiteral("Możliwe jest usunięcie Karty Pacjenta wraz ze wszystkimi wizytami i zdjęciami"),
        QStringLiteral("PACJENTDELETE"), page);
    patientDelete->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(patientDelete);
    layout->addWidget(flagBox(QStringLiteral("Wykonuj kopię zapasową ZAWSZE na zakończenie pracy"),
                              QStringLiteral("BACKUPAFTERCLOSE"), page));
    QCheckBox *confirm = flagBox(QStringLiteral("Zezwalaj na usuwanie danych bez pytania ! (opcja niebezpieczna)"),
                                 QStringLiteral("CONFIRMDELETE"), page);
    confirm->setToolTip(QStringLiteral("Jeśli ta opcja zostanie zaznaczona przy wciśnięciu przycusku USUŃ wybrany zapis "
                                       "zostanie usunięty bez pytania"));
    layout->addWidget(confirm);

    auto *grid = new QGridLayout;
    m_attachments = pathField(grid, 0, QStringLiteral("Zapisuj załączniki w:"),
                              QStringLiteral("Wybierz folder zapisu załączników"),
                              &ConfigurationWindow::chooseAttachmentsFolder, page);
    auto *modeLabel = new QLabel(QStringLiteral("Tryb współpracy z radiowizjografią :"), page);
    m_mode = new QComboBox(page);
    m_mode->addItems({QStringLiteral("- bez RVG -"), QStringLiteral("Trophy"), QStringLiteral("Gendex"),
                      QStringLiteral("RSV-Imaging"), QStringLiteral("Dr.Suni"), QStringLiteral("Kodak")});
    modeLabel->setBuddy(m_mode);
    m_mode->setAccessibleName(accessible(modeLabel->text()));
    connect(m_mode, &QComboBox::activated, this, &ConfigurationWindow::changeImagingMode);
    grid->addWidget(modeLabel, 2, 0, 1, 2);
    grid->addWidget(m_mode, 3, 0);
    layout->addLayout(grid);

    m_groups = {buildTrophyGroup(false), buildGendexGroup(), buildRsvGroup(), buildDrSuniGroup(), buildTrophyGroup(true)};
    for (QGroupBox *group : std::as_const(m_groups)) {
        group->setParent(page);
        group->hide();
        layout->addWidget(group);
    }
    layout->addStretch(1);
    return page;
}

QGroupBox *ConfigurationWindow::buildTrophyGroup(bool kodak)
{
    auto *group = new QGroupBox(kodak ? QStringLiteral("Kodak Imaging dla Windows") : QStringLiteral("Trophy Windows"));
    auto *grid = new QGridLayout(group);
    if (kodak) {
        m_kodakProgram = pathField(grid, 0, QStringLiteral("Ścieżka dostępu do programu Kodak Imaging dla Windows"),
                                   QStringLiteral("Wybierz folder programu KODAK"),
                                   &ConfigurationWindow::chooseKodakProgram, group);
        m_kodakData = pathField(grid, 2, QStringLiteral("Ścieżka dostępu do bazy danych i zdjeć programu Kodak Imaging Windows"),
                                QStringLiteral("Wybierz folder danych programu KODAK"),
                                &ConfigurationWindow::chooseKodakData, group);
    } else {
        m_trophyProgram = pathField(grid, 0, QStringLiteral("Ścieżka dostępu do programu Trophy Windows"),
                                    QStringLiteral("Wybierz folder programu Trophy Windows"),
                                    &ConfigurationWindow::chooseTrophyProgram, group);
        m_trophyData = pathField(grid, 2, QStringLiteral("Ścieżka dostępu do bazy danych i zdjeć programu Trophy Windows"),
                                 QStringLiteral("Wybierz folder danych programu Trophy Windows"),
                                 &ConfigurationWindow::chooseTrophyData, group);
    }
    return group;
}

QGroupBox *ConfigurationWindow::buildGendexGroup()
{
    auto *group = new QGroupBox(QStringLiteral("VixWin (Gendex)"));
    auto *layout = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    m_vixWin = readOnly(addLabelledField(form, QStringLiteral("VixVin"), group));
    m_vxData = readOnly(addLabelledField(form, QStringLiteral("VxData"), group));
    m_vxQLink = readOnly(addLabelledField(form, QStringLiteral("VX_Qlink"), group));
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("Zdjęcia muszą być zapisywane w katalogu VXImages"), group);
    note->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(note);
    auto *modes = new QGroupBox(QStringLiteral("Tryb współpracy"), group);
    auto *modesLayout = new QHBoxLayout(modes);
    m_cooperation = new QButtonGroup(this);
    int id = 0;
    for (const char *caption : {"VORTAN (DDE)", "Baza własna", "Baza własna 2"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), modes);
        m_cooperation->addButton(radio, id++);
        modesLayout->addWidget(radio);
    }
    // DDE is a Windows conversation between running programs: there is nothing to talk to here.
    m_cooperation->button(0)->setEnabled(false);
    m_cooperation->button(0)->setToolTip(QStringLiteral("Tryb DDE nie jest dostępny w tym systemie"));
    connect(m_cooperation, &QButtonGroup::idClicked, this, &ConfigurationWindow::changeCooperationMode);
    layout->addWidget(modes);
    m_autostart = new QCheckBox(QStringLiteral("VX QLink autostart"), group);
    m_autostart->setToolTip(QStringLiteral("Automatyczne uruchamianie VX QuickLink przy starcie systemu"));
    connect(m_autostart, &QCheckBox::toggled, this, &ConfigurationWindow::switchAutostart);
    layout->addWidget(m_autostart);

    m_preparation = new QWidget(group);
    auto *preparation = new QVBoxLayout(m_preparation);
    preparation->addWidget(new QLabel(QStringLiteral("UWAGA !"), m_preparation));
    auto *text = new QLabel(QStringLiteral("System obsługi radiowizjografii Gendex \"VixWin PRO\" nie jest przygotowany do "
                                           "współpracy z programem VORTAN. Aby możliwa była współpraca obu programów, "
                                           "należy wcisnąć przysik poniżej."),
                            m_preparation);
    text->setWordWrap(true);
    preparation->addWidget(text);
    // Installing VX QuickLink from the installation CD is a Windows set-up: not offered here.
    auto *prepare = commandButton(QStringLiteral("Przygotuj VixWin do współpracy"),
                                  QStringLiteral("Instalacja VX QuickLink nie jest dostępna w tym systemie"), m_preparation);
    prepare->setEnabled(false);
    preparation->addWidget(prepare);
    layout->addWidget(m_preparation);
    return group;
}

QGroupBox *ConfigurationWindow::buildRsvGroup()
{
    auto *group = new QGroupBox(QStringLiteral("RSV Visiodent"));
    auto *form = new QFormLayout(group);
    m_rsvDrive = addLabelledField(form, QStringLiteral("Dysk instalacji RSV:"), group, 1);
    m_rsvDrive->setMaximumWidth(40);
    connect(m_rsvDrive, &QLineEdit::textEdited, this, &ConfigurationWindow::changeRsvDrive);
    m_rsvExe = readOnly(addLabelledField(form, QStringLiteral("Ścieżka programu RSV-IMAGING"), group));
    m_rsvImages = readOnly(addLabelledField(form, QStringLiteral("Ścieżka zapisu zdjęć Pacjentów"), group));
    return group;
}

QGroupBox *ConfigurationWindow::buildDrSuniGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Dr. Suni"));
    auto *grid = new QGridLayout(group);
    auto *label = new QLabel(QStringLiteral("Ścieżka dostępu do instalacji programu Dr.Suni"), group);
    m_drSuni = readOnly(new QLineEdit(group));
    label->setBuddy(m_drSuni);
    m_drSuni->setAccessibleName(label->text());
    auto *choose = commandButton(QStringLiteral("Wskaż"), QString(), group);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &ConfigurationWindow::chooseDrSuni);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_drSuni, 1, 0);
    grid->addWidget(choose, 1, 1);
    return group;
}

QWidget *ConfigurationWindow::buildSchedulePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *slotRow = new QHBoxLayout;
    auto *before = new QLabel(QStringLiteral("Rozplanuj terminy co"), page);
    m_slot = new QComboBox(page);
    for (int minutes : DaySettings::SupportedLengths)
        m_slot->addItem(QString::number(minutes));
    before->setBuddy(m_slot);
    m_slot->setAccessibleName(QStringLiteral("Rozplanuj terminy co (minut)"));
    m_fields.insert(QStringLiteral("TIMESLICE"), m_slot);
    connect(m_slot, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_cfg.set(QStringLiteral("TIMESLICE"), text);
    });
    slotRow->addWidget(before);
    slotRow->addWidget(m_slot);
    slotRow->addWidget(new QLabel(QStringLiteral("minut"), page));
    slotRow->addStretch(1);
    layout->addLayout(slotRow);

    auto *hours = new QGroupBox(QStringLiteral("Godziny pracy"), page);
    auto *form = new QFormLayout(hours);
    const auto timeField = [&](const QString &label, const QString &column) {
        auto *edit = new QTimeEdit(hours);
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setMaximumWidth(100);
        edit->setAccessibleName(label);
        auto *caption = new QLabel(label, hours);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
        m_fields.insert(column, edit);
        connect(edit, &QTimeEdit::timeChanged, this, [this, column](const QTime &time) {
            if (!m_showing)
                m_cfg.set(column, time);
        });
        return edit;
    };
    m_start = timeField(QStringLiteral("Rozpocznij od"), QStringLiteral("STARTHOUR"));
    m_end = timeField(QStringLiteral("Zakończ na"), QStringLiteral("ENDHOUR"));
    layout->addWidget(hours);
    layout->addStretch(1);
    return page;
}

QWidget *ConfigurationWindow::buildOwnerPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    textField(form, QStringLiteral("Dane Rejestracyjne"), QStringLiteral("OWNER"), page);
    textField(form, QStringLiteral("Właściciel adres (2 linia na wydruku)"), QStringLiteral("OWNERL2"), page);
    textField(form, QStringLiteral("Właściciel adres (3 linia na wydruku)"), QStringLiteral("OWNERL3"), page);
    textField(form, QStringLiteral("Właściciel - miejsce wystawiania faktur/rachunków"), QStringLiteral("OWNERMIASTO"), page);
    textField(form, QStringLiteral("NIP:"), QStringLiteral("OWNERNIP"), page);
    textField(form, QStringLiteral("REGON:"), QStringLiteral("OWNERREGON"), page);
    form->addRow(flagBox(QStringLiteral("Płatnik VAT"), QStringLiteral("OWNERVATPAYER"), page));
    textField(form, QStringLiteral("Nr rachunku Bankowego:"), QStringLiteral("OWNERACCOUNT"), page);
    textField(form, QStringLiteral("w Banku:"), QStringLiteral("OWNERBANK"), page);
    return page;
}

QWidget *ConfigurationWindow::buildInvoicingPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    textField(form, QStringLiteral("Standardowa pozycja na fakturze w wersji skróconej:"), QStringLiteral("FAKTURAPOSITION"), page);

    const auto choiceList = [&](const QString &label, const QString &column) {
        auto *list = new QComboBox(page);
        auto *caption = new QLabel(label, page);
        caption->setBuddy(list);
        list->setAccessibleName(accessible(label));
        form->addRow(caption, list);
        m_fields.insert(column, list);
        connect(list, &QComboBox::activated, this, [this, list, column](int index) {
            if (!m_showing && index >= 0)
                m_cfg.set(column, list->itemData(index));
        });
        return list;
    };
    m_vatRate = choiceList(QStringLiteral("Preferowana stawka VAT:"), QStringLiteral("FAKTURAVATPREFERENCE"));
    m_numbering = choiceList(QStringLiteral("Sposób numerowania faktur:"), QStringLiteral("FAKTURANUMBERMODE"));
    m_numbering->addItem(QStringLiteral("Roczny"), QStringLiteral("R"));
    m_numbering->addItem(QStringLiteral("Miesięczny"), QStringLiteral("M"));
    form->addRow(flagBox(QStringLiteral("Zawsze pytaj o zawartość Faktury"), QStringLiteral("FAKTURAASKFORPREFS"), page));

    auto *preferred = new QGroupBox(QStringLiteral("Dla nowo tworzonych faktur przepisz"), page);
    auto *preferredLayout = new QVBoxLayout(preferred);
    m_preferred = new QButtonGroup(this);
    int id = 0;
    for (const char *caption : {"Dokładnie zawartość wizyty", "Standardową pozycję"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), preferred);
        m_preferred->addButton(radio, id++);
        preferredLayout->addWidget(radio);
    }
    m_fields.insert(QStringLiteral("FAKTURAPREFEREDPOS"), preferred);
    connect(m_preferred, &QButtonGroup::idToggled, this, [this](int choice, bool on) {
        if (!m_showing && on)
            m_cfg.set(QStringLiteral("FAKTURAPREFEREDPOS"), choice == 0 ? QStringLiteral("W") : QStringLiteral("S"));
    });
    form->addRow(preferred);
    form->addRow(flagBox(QStringLiteral("Drukuj LOGO na Fakturze"), QStringLiteral("FAKTURALOGOPRINT"), page));

    m_footer = new QTextEdit(page);
    m_footer->setAcceptRichText(true);
    m_footer->setToolTip(QStringLiteral("Tekst wypisany na dole faktury -  należy wkleić sformatowany tekst z innego edytora"));
    m_footer->setAccessibleName(QStringLiteral("Tekst wypisany na dole faktury"));
    m_footer->setFixedHeight(110);
    m_fields.insert(QStringLiteral("FAKTURAEXTRICH"), m_footer);
    connect(m_footer, &QTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_cfg.set(QStringLiteral("FAKTURAEXTRICH"), m_footer->toPlainText().isEmpty() ? QString() : Rtf::write(paragraphsOf(m_footer->document())));
    });
    form->addRow(m_footer);
    textField(form, QStringLiteral("Osoba wysstawiająca fakturę:"), QStringLiteral("OSOBAWYSTAWIAJACA"), page);

    auto *logoLabel = new QLabel(QStringLiteral("Logo o wymiarach: 210 x 60"), page);
    m_logo = new QToolButton(page);
    m_logo->setToolTip(QStringLiteral("Należy wkleić obraz o podanych wymiarach"));
    m_logo->setAccessibleName(QStringLiteral("Logo o wymiarach: 210 x 60"));
    m_logo->setIconSize(QSize(210, 60));
    m_logo->setFixedSize(218, 68);
    m_logo->setEnabled(bool(m_parts.editLogo));
    logoLabel->setBuddy(m_logo);
    m_fields.insert(QStringLiteral("OWNERLOGO"), m_logo);
    connect(m_logo, &QToolButton::clicked, this, &ConfigurationWindow::editLogo);
    form->addRow(logoLabel, m_logo);
    return page;
}

QWidget *ConfigurationWindow::buildQuestionsPage()
{
    if (m_parts.questionsPage)
        m_questions = m_parts.questionsPage(this);
    if (!m_questions) {
        auto *none = new QLabel(QStringLiteral("Pytania wywiadu nie są dostępne."));
        none->setEnabled(false);
        return none;
    }
    m_questionEdits = dynamic_cast<PendingEdits *>(m_questions);
    return m_questions;
}

QWidget *ConfigurationWindow::buildMediadentPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_mediadentSwitch = new QCheckBox(QStringLiteral("Włącz obsługę programu MEDIADENT"), page);
    connect(m_mediadentSwitch, &QCheckBox::toggled, this, &ConfigurationWindow::switchMediadent);
    layout->addWidget(m_mediadentSwitch);

    m_mediadentPanel = new QWidget(page);
    auto *grid = new QGridLayout(m_mediadentPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *folders = new QGridLayout;
    m_mediadentData = pathField(folders, 0, QStringLiteral("Lokalizacja MdData.ini"),
                                QStringLiteral("Wskaż lokalizację pliku MdData.ini"),
                                &ConfigurationWindow::chooseMediadentData, m_mediadentPanel);
    m_mediadentImages = pathField(folders, 2, QStringLiteral("Katalog obrazów:"),
                                  QStringLiteral("Wybierz folder obrazów Pacjentów Mediadent"),
                                  &ConfigurationWindow::chooseMediadentImages, m_mediadentPanel);
    m_mediadentImages->setToolTip(QStringLiteral("Tu znajduje się ścieżka dostępu do katalogu z obrazami Pacjentów "
                                                 "wykonanymi w systemie Mediadent"));
    grid->addLayout(folders, 0, 0, 1, 3);
    connect(m_mediadentData, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_workstation.set(Item::MediadentData, text);
    });
    connect(m_mediadentImages, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_workstation.set(Item::MediadentImages, text);
    });

    const QString linkHint = QStringLiteral("Zaznacz aby powiązać");
    const auto columnList = [&](const QString &caption, const QString &hint, int column) {
        auto *label = new QLabel(caption, m_mediadentPanel);
        auto *list = new QListWidget(m_mediadentPanel);
        list->setToolTip(hint);
        list->setAccessibleName(caption);
        label->setBuddy(list);
        grid->addWidget(label, 1, column);
        grid->addWidget(list, 2, column);
        connect(list, &QListWidget::itemSelectionChanged, this, &ConfigurationWindow::updateLinkButton);
        return list;
    };
    m_vortanColumns = columnList(QStringLiteral("VORTAN - PACJENCI"), linkHint, 0);
    // The preview of Mediadent's patients comes with its bridge; until then the hint does not offer it.
    m_mediadentColumns = columnList(QStringLiteral("MediaDent - PACJENCI"), linkHint, 1);
    auto *linkColumn = new QVBoxLayout;
    m_linkButton = commandButton(QStringLiteral("Powiąż zaznaczone pola"), linkHint, m_mediadentPanel);
    m_linkButton->setAutoDefault(false);
    m_linkButton->setEnabled(false);
    connect(m_linkButton, &QPushButton::clicked, this, &ConfigurationWindow::linkSelectedColumns);
    linkColumn->addWidget(m_linkButton);
    m_linkList = new QListWidget(m_mediadentPanel);
    m_linkList->setAccessibleName(QStringLiteral("Pola powiązane"));
    m_linkList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *remove = new QAction(QStringLiteral("Usuń"), m_linkList);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &ConfigurationWindow::deleteSelectedLink);
    m_linkList->addAction(remove);
    linkColumn->addWidget(m_linkList, 1);
    auto *save = commandButton(QStringLiteral("Pola powiązane"), QString(), m_mediadentPanel);
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &ConfigurationWindow::saveLinks);
    linkColumn->addWidget(save);
    grid->addLayout(linkColumn, 1, 2, 2, 1);

    auto *bottom = new QHBoxLayout;
    m_mediadentLog = new QCheckBox(QStringLiteral("Zapisuj LOG"), m_mediadentPanel);
    connect(m_mediadentLog, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_workstation.set(Item::MediadentLog, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    bottom->addWidget(m_mediadentLog);
    bottom->addStretch(1);
    // The exchange with Mediadent's own database needs its bridge, which this program does not have yet.
    for (const char *caption : {"Import VORTAN <=- MEDIADENT", "Export VORTAN -=> MEDIADENT"}) {
        auto *button = commandButton(QString::fromUtf8(caption), QString(), m_mediadentPanel);
        button->setEnabled(false);
        bottom->addWidget(button);
    }
    grid->addLayout(bottom, 3, 0, 1, 3);
    layout->addWidget(m_mediadentPanel, 1);
    m_mediadentPanel->hide();
    layout->addStretch(0);

    m_mediadentDatabase = new MediadentDatabase(this);
    connect(m_mediadentDatabase, &MediadentDatabase::columnsRead, this, &ConfigurationWindow::showMediadentColumns);
    return page;
}

// ---- opening -----------------------------------------------------------------------------------

bool ConfigurationWindow::prepare()
{
    QString error;
    if (!m_cfg.load(&error)) {
        Messages::error(error, parentWidget());
        return false;
    }
    m_workstation.read();
    showCfg();
    showWorkstation();
    m_pages->setCurrentIndex(0);
    return true;
}

void ConfigurationWindow::showConfiguration()
{
    if (prepare())
        exec();
}

void ConfigurationWindow::showCfg()
{
    m_showing = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QVariant value = m_cfg.value(it.key());
        if (auto *box = qobject_cast<QCheckBox *>(it.value()))
            box->setChecked(it.key() == QLatin1String("CONFIRMDELETE") ? Flag::isNotNo(value) : Flag::isYes(value));
        else if (auto *field = qobject_cast<QLineEdit *>(it.value()))
            field->setText(value.toString());
    }
    // The stored slot length ("60" included); a length outside the list shows no choice.
    m_slot->setCurrentIndex(m_slot->findText(m_cfg.value(QStringLiteral("TIMESLICE")).toString().trimmed()));
    const DaySettings day = SettingsSnapshot::current().day;
    m_start->setTime(day.start);
    m_end->setTime(day.end);

    m_vatRate->clear();
    m_vatRate->addItem(QString(), QString());
    for (const QString &rate : m_cfg.vatRates())
        m_vatRate->addItem(rate, rate);
    const QString rate = m_cfg.value(QStringLiteral("FAKTURAVATPREFERENCE")).toString().trimmed();
    if (m_vatRate->findData(rate) < 0)
        m_vatRate->addItem(rate, rate); // shown as stored, even when the table no longer has it
    m_vatRate->setCurrentIndex(m_vatRate->findData(rate));
    m_numbering->setCurrentIndex(m_numbering->findData(m_cfg.value(QStringLiteral("FAKTURANUMBERMODE")).toString().trimmed()));
    const QString preferred = m_cfg.value(QStringLiteral("FAKTURAPREFEREDPOS")).toString().trimmed();
    m_preferred->setExclusive(false);
    for (QAbstractButton *radio : m_preferred->buttons())
        radio->setChecked(false);
    m_preferred->setExclusive(true);
    if (preferred == QLatin1String("W") || preferred == QLatin1String("S"))
        m_preferred->button(preferred == QLatin1String("W") ? 0 : 1)->setChecked(true);

    const QString footer = store::textOf(m_cfg.value(QStringLiteral("FAKTURAEXTRICH")));
    showParagraphs(m_footer, Rtf::read(footer));
    m_logoPicture = QImage::fromData(m_cfg.value(QStringLiteral("OWNERLOGO")).toByteArray());
    showLogo();
    m_showing = false;
}

void ConfigurationWindow::showLogo()
{
    m_logo->setIcon(m_logoPicture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(m_logoPicture)));
    m_logo->setText(m_logoPicture.isNull() ? QStringLiteral("(brak)") : QString());
}

void ConfigurationWindow::showWorkstation()
{
    m_showing = true;
    const int position = WorkstationConfig::modePosition(m_workstation.value(Item::ImagingMode));
    m_mode->setCurrentIndex(position);
    m_attachments->setText(m_workstation.value(Item::Attachments));
    m_trophyProgram->setText(m_workstation.value(Item::TrophyProgram));
    m_trophyData->setText(m_workstation.value(Item::TrophyData));
    m_kodakProgram->setText(m_workstation.value(Item::KodakProgram));
    m_kodakData->setText(m_workstation.value(Item::KodakData));
    const QString exe = m_workstation.value(Item::RsvExe).isEmpty() ? WorkstationConfig::DefaultRsvExe
                                                                     : m_workstation.value(Item::RsvExe);
    const QString images = m_workstation.value(Item::RsvImages).isEmpty() ? WorkstationConfig::DefaultRsvImages
                                                                           : m_workstation.value(Item::RsvImages);
    m_rsvExe->setText(exe);
    m_rsvImages->setText(images);
    m_rsvDrive->setText(exe.left(1).toUpper());
    m_drSuni->setText(m_workstation.value(Item::DrSuni));
    m_mediadentSwitch->setChecked(m_workstation.value(Item::Mediadent) == QLatin1String("1"));
    m_mediadentPanel->setVisible(m_mediadentSwitch->isChecked());
    m_mediadentData->setText(m_workstation.value(Item::MediadentData));
    m_mediadentImages->setText(m_workstation.value(Item::MediadentImages));
    m_mediadentLog->setChecked(m_workstation.value(Item::MediadentLog) == QLatin1String("1"));
    m_showing = false;
    showGroupOf(position);
}

void ConfigurationWindow::showGroupOf(int position)
{
    for (int i = 0; i < m_groups.size(); ++i)
        m_groups.at(i)->setVisible(i + 1 == position);
    if (position == 2)
        showGendex();
}

void ConfigurationWindow::showGendex()
{
    m_showing = true;
    const int mode = WorkstationConfig::vixWinCooperationMode();
    m_cooperation->setExclusive(false);
    for (QAbstractButton *radio : m_cooperation->buttons())
        radio->setChecked(false);
    m_cooperation->setExclusive(true);
    if (mode >= 0)
        m_cooperation->button(mode)->setChecked(true);
    const std::optional<QString> autostart = Registry::string(RunKey, QStringLiteral("VX_QuickLink"));
    m_autostart->setEnabled(Registry::keyExists(RunKey));
    m_autostart->setChecked(autostart && !autostart->isEmpty());
    const bool gendex = WorkstationSettings::fileExists(Setting::VixWinFolder);
    m_preparation->setVisible(!gendex);
    m_vixWin->setText(WorkstationSettings::text(gendex ? Setting::VixWinFolder : Setting::LegacyVixWinFolder));
    m_vxData->setText(WorkstationSettings::text(gendex ? Setting::VixWinData : Setting::LegacyVixWinData));
    m_vxQLink->setText(WorkstationSettings::text(gendex ? Setting::VxQuickLink : Setting::LegacyVxQuickLink));
    m_showing = false;
}

// ---- workstation settings ----------------------------------------------------------------------

void ConfigurationWindow::writeWorkstation(const QList<Item> &items)
{
    const QStringList failures = m_workstation.write(items);
    if (!failures.isEmpty())
        Messages::error(failures.join(QLatin1Char('\n')), this);
}

void ConfigurationWindow::changeImagingMode(int position)
{
    showGroupOf(position);
    // Stored at once, as the picked program takes over the patient page at once.
    m_workstation.set(Item::ImagingMode, QString::number(position));
    if (!m_workstation.isChanged(Item::ImagingMode))
        return;
    writeWorkstation({Item::ImagingMode});
    emit imagingModeChanged(m_workstation.value(Item::ImagingMode));
}

QString ConfigurationWindow::chooseFolder(const QString &title, const QString &start)
{
    return m_chooseFolder ? m_chooseFolder(title, WindowsPath::toLocal(start)) : QString();
}

void ConfigurationWindow::checkFolder(QLineEdit *field, Item item, QString (*check)(const QString &))
{
    const QString problem = check ? check(field->text()) : QString();
    if (!problem.isEmpty()) {
        Messages::error(problem, this);
        field->clear();
    }
    m_workstation.set(item, field->text().trimmed());
}

void ConfigurationWindow::chooseTrophyProgram()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder programu Trophy Windows"), m_trophyProgram->text());
    if (!folder.isEmpty())
        m_trophyProgram->setText(folder);
    checkFolder(m_trophyProgram, Item::TrophyProgram, &FolderChecks::trophyProgram);
}

void ConfigurationWindow::chooseTrophyData()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder danych programu Trophy Windows"), m_trophyData->text());
    if (!folder.isEmpty())
        m_trophyData->setText(folder);
    checkFolder(m_trophyData, Item::TrophyData, &FolderChecks::trophyData);
}

void ConfigurationWindow::chooseKodakProgram()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder programu KODAK"), m_kodakProgram->text());
    if (!folder.isEmpty())
        m_kodakProgram->setText(folder);
    checkFolder(m_kodakProgram, Item::KodakProgram, &FolderChecks::kodakProgram);
}

void ConfigurationWindow::chooseKodakData()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder danych programu KODAK"), m_kodakData->text());
    if (!folder.isEmpty()) {
        m_kodakData->setText(folder);
        checkFolder(m_kodakData, Item::KodakData, nullptr);
    }
}

void ConfigurationWindow::chooseAttachmentsFolder()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder zapisu załączników"), m_attachments->text());
    if (folder.isEmpty() && !m_attachments->text().trimmed().isEmpty())
        return; // cancelled: the folder shown stays as it was
    const QString previous = m_attachments->text();
    m_attachments->setText(folder);
    if (!checkAttachments())
        m_attachments->setText(previous);
    else
        m_workstation.set(Item::Attachments, m_attachments->text().trimmed());
}

bool ConfigurationWindow::checkAttachments()
{
    const QString folder = m_attachments->text();
    using A = FolderChecks::Attachments;
    switch (FolderChecks::attachments(folder)) {
    case A::Usable:
        return true;
    case A::Empty:
        Messages::error(FolderChecks::AttachmentsInvalidMessage, this);
        return false;
    case A::Missing:
        if (!Messages::confirm(FolderChecks::attachmentsMissingQuestion(folder), this))
            return false;
        if (!FolderChecks::createFolder(folder)) {
            Messages::error(FolderChecks::AttachmentsInvalidMessage, this);
            return false;
        }
        return FolderChecks::attachments(folder) == A::Usable;
    case A::NotWritable:
        Messages::error(FolderChecks::attachmentsNotWritableMessage(folder), this);
        return false;
    }
    return false;
}

void ConfigurationWindow::chooseDrSuni()
{
    const QString file = m_chooseFile ? m_chooseFile(QStringLiteral("Wskaż aplikację Dr.Suni"), QStringLiteral("DrSuni.exe"),
                                                     QStringLiteral("Dr.Suni (drsuni.exe DrSuni.exe DRSUNI.EXE)"))
                                      : QString();
    if (file.isEmpty())
        return;
    m_drSuni->setText(file);
    m_workstation.set(Item::DrSuni, file);
    writeWorkstation({Item::DrSuni});
}

void ConfigurationWindow::changeRsvDrive(const QString &drive)
{
    const QString upper = drive.toUpper();
    if (upper != drive)
        m_rsvDrive->setText(upper);
    if (upper.trimmed().size() != 1)
        return;
    m_rsvExe->setText(WorkstationConfig::withDrive(m_rsvExe->text(), upper));
    m_rsvImages->setText(WorkstationConfig::withDrive(m_rsvImages->text(), upper));
    m_workstation.set(Item::RsvExe, m_rsvExe->text());
    m_workstation.set(Item::RsvImages, m_rsvImages->text());
}

void ConfigurationWindow::changeCooperationMode(int mode)
{
    if (m_showing || mode < 1)
        return;
    const QString value = QString::number(mode);
    // VixWin itself keeps the mode in its registry key and its own vixwin.ini; they change with it.
    if (Registry::keyExists(VixWinDatabaseKey)) {
        const double number = 1.0;
        const QByteArray bytes(reinterpret_cast<const char *>(&number), sizeof number);
        if (!Registry::setBinary(VixWinDatabaseKey, QStringLiteral("DDEReadOnly"), bytes)
            || !Registry::setBinary(VixWinDatabaseKey, QStringLiteral("DBMode"), bytes))
            Messages::error(QStringLiteral("Nie można zapisać ustawień programu VixWin."), this);
    }
    const QString vixWinFolder = WindowsPath::toLocal(m_vixWin->text().trimmed());
    if (!vixWinFolder.isEmpty()) {
        IniFile vixwin = IniFile::inFolder(vixWinFolder, QStringLiteral("vixwin.ini"));
        if (vixwin.exists() && !vixwin.setValue(QStringLiteral("System"), QStringLiteral("Database"), QStringLiteral("1")))
            Messages::error(QStringLiteral("Nie można zapisać pliku ") + vixwin.path(), this);
    }
    // A gendex.ini made now takes over from the folders still kept in VORTAN.INI: written
    // first with the folders shown, so the VixWin bridge never finds them empty.
    if (!WorkstationSettings::fileExists(Setting::VixWinFolder)) {
        const struct
        {
            Setting setting;
            QLineEdit *field;
        } folders[] = {{Setting::VixWinFolder, m_vixWin}, {Setting::VixWinData, m_vxData},
                       {Setting::VxQuickLink, m_vxQLink}};
        for (const auto &folder : folders) {
            if (!folder.field->text().trimmed().isEmpty()
                && !WorkstationSettings::setText(folder.setting, folder.field->text().trimmed())) {
                Messages::error(QStringLiteral("Nie można zapisać pliku gendex.ini."), this);
                return;
            }
        }
    }
    m_workstation.set(Item::VixWinDbMode, value);
    writeWorkstation({Item::VixWinDbMode});
}

void ConfigurationWindow::switchAutostart(bool on)
{
    if (m_showing || !Registry::keyExists(RunKey))
        return;
    if (!Registry::setString(RunKey, QStringLiteral("VX_QuickLink"), on ? QuickLinkProgram : QString())) {
        Messages::error(QStringLiteral("Nie można zapisać ustawienia autostartu VX QuickLink."), this);
        m_showing = true; // the box goes back without writing again
        m_autostart->setChecked(!on);
        m_showing = false;
    }
}

// ---- Mediadent ---------------------------------------------------------------------------------

void ConfigurationWindow::switchMediadent(bool on)
{
    if (m_showing)
        return;
    m_workstation.set(Item::Mediadent, on ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_workstation.isChanged(Item::Mediadent)) {
        writeWorkstation({Item::Mediadent});
        emit mediadentSwitched(on);
    }
    m_mediadentPanel->setVisible(on);
    if (on)
        showMediadentPanel();
}

void ConfigurationWindow::showMediadentPanel()
{
    if (m_mediadentData->text().trimmed().isEmpty()) {
        const QString usual = QStringLiteral("C:\\Program Files\\ImageLevel\\Mediadent Data\\");
        const QString local = WindowsPath::toLocal(usual + QStringLiteral("MdDAta.ini"));
        if (!local.isEmpty() && QFileInfo::exists(local))
            m_mediadentData->setText(usual);
    }
    if (m_mediadentData->text().trimmed().isEmpty())
        Messages::warning(QStringLiteral("Proszę uzupełnić ścieżkę dostępu do ustawień programu MediaDent."), this);
    loadLinkLists();
    m_mediadentData->setFocus();
}

void ConfigurationWindow::loadLinkLists()
{
    if (!m_mediadentSwitch->isChecked())
        return;
    BusyCursor busy;
    m_vortanColumns->clear();
    m_mediadentColumns->clear();
    m_linkList->clear();
    if (m_mediadentData->text().trimmed().isEmpty()) {
        Messages::error(QStringLiteral("Błąd w dostępie do danych MediaDent."), this);
        return;
    }
    const QSqlRecord patients = m_store->database().record(QStringLiteral("PACJENCI"));
    for (int i = 0; i < patients.count(); ++i)
        m_vortanColumns->addItem(patients.fieldName(i).toUpper());
    MediadentLinks &links = MediadentLinks::shared();
    if (links.isEmpty() && QFileInfo::exists(MediadentLinks::filePath())) {
        QString error;
        if (!links.load(MediadentLinks::filePath(), &error))
            Messages::error(error, this);
    }
    showLinks();
    m_mediadentDatabase->start(m_mediadentData->text());
}

void ConfigurationWindow::showMediadentColumns(const QStringList &columns, const QString &error)
{
    m_mediadentColumns->clear();
    if (!error.isEmpty()) {
        Messages::error(error, this);
        return;
    }
    m_mediadentColumns->addItems(columns);
}

void ConfigurationWindow::showLinks()
{
    m_linkList->clear();
    for (const MediadentLinks::Link &link : MediadentLinks::shared().links())
        m_linkList->addItem(MediadentLinks::lineOf(link));
}

void ConfigurationWindow::updateLinkButton()
{
    m_linkButton->setEnabled(m_vortanColumns->currentItem() && m_vortanColumns->currentItem()->isSelected()
                             && m_mediadentColumns->currentItem() && m_mediadentColumns->currentItem()->isSelected());
}

void ConfigurationWindow::linkSelectedColumns()
{
    if (!m_vortanColumns->currentItem() || !m_mediadentColumns->currentItem())
        return;
    if (!MediadentLinks::shared().add(m_vortanColumns->currentItem()->text(), m_mediadentColumns->currentItem()->text()))
        Messages::warning(MediadentLinks::FullMessage, this);
    showLinks();
}

void ConfigurationWindow::deleteSelectedLink()
{
    const int row = m_linkList->currentRow();
    if (Messages::confirm(QStringLiteral("Czy skasować wybrane połączenie pól ?"), this) && row >= 0
        && m_linkList->currentItem() && m_linkList->currentItem()->isSelected())
        MediadentLinks::shared().remove(row);
    showLinks();
}

void ConfigurationWindow::saveLinks()
{
    if (Messages::ask(Messages::Kind::Warning, QStringLiteral("Czy napewno zapisać pola powiązane Mediadent?"),
                      Messages::Buttons::YesNo, this)
        != Messages::Answer::Yes)
        return;
    QString error;
    if (!MediadentLinks::shared().save(MediadentLinks::filePath(), &error))
        Messages::error(error, this);
}

void ConfigurationWindow::chooseMediadentData()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder danych konfiguracyjnych Mediadent"), m_mediadentData->text());
    if (!folder.isEmpty())
        m_mediadentData->setText(folder);
}

void ConfigurationWindow::chooseMediadentImages()
{
    const QString folder = chooseFolder(QStringLiteral("Wybierz folder obrazów Pacjentów Mediadent"), m_mediadentImages->text());
    if (!folder.isEmpty())
        m_mediadentImages->setText(folder);
}

// ---- logo --------------------------------------------------------------------------------------

void ConfigurationWindow::editLogo()
{
    if (!m_parts.editLogo)
        return;
    const std::optional<QImage> logo = m_parts.editLogo(m_logoPicture, this);
    if (!logo)
        return;
    m_logoPicture = *logo;
    m_cfg.set(QStringLiteral("OWNERLOGO"), m_logoPicture.isNull() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                                 : QVariant(ConfigFields::pictureBytes(m_logoPicture)));
    showLogo();
}

// ---- closing -----------------------------------------------------------------------------------

void ConfigurationWindow::reject()
{
    closeWindow();
}

bool ConfigurationWindow::closeWindow()
{
    const bool questionsPending = m_questionEdits && m_questionEdits->hasPendingEdits();
    bool cfgWritten = false;
    bool dayChanged = false;
    if (m_cfg.isModified() || questionsPending) {
        const Messages::Answer answer = Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"),
                                                      Messages::Buttons::YesNoCancel, this);
        if (answer == Messages::Answer::Cancel)
            return false;
        if (answer == Messages::Answer::Yes) {
            const CfgEditor::SaveResult saved = m_cfg.save();
            switch (saved.outcome) {
            case CfgEditor::Saved::Refused:
            case CfgEditor::Saved::Failed:
                Messages::error(saved.message, this);
                return false;
            case CfgEditor::Saved::ChangedElsewhere:
                Messages::warning(saved.message, this);
                return false;
            case CfgEditor::Saved::Written:
                cfgWritten = true;
                dayChanged = saved.dayChanged;
                break;
            case CfgEditor::Saved::Nothing:
                break;
            }
            if (questionsPending && !m_questionEdits->settlePendingEdits(true))
                return false;
        } else {
            m_cfg.discard();
            if (questionsPending)
                m_questionEdits->settlePendingEdits(false);
        }
    }
    // Every value of the row takes effect now, not at the next start of the program.
    const SettingsSnapshot fresh = CfgStore(m_store).snapshot();
    SettingsSnapshot::setCurrent(SettingsSnapshot::current().afterConfiguration(fresh, dayChanged));
    applyWorkstationOnClosing();
    emit configurationClosed(cfgWritten, dayChanged);
    QDialog::reject();
    return true;
}

void ConfigurationWindow::applyWorkstationOnClosing()
{
    // A two-line file is written only whole and sound: a folder that fails its check leaves the
    // file as it was rather than blanking a line of it.
    const auto keepValid = [this](Item program, Item data, QString (*checkProgram)(const QString &),
                                  QString (*checkData)(const QString &)) {
        if (!m_workstation.isChanged(program) && !m_workstation.isChanged(data))
            return;
        if (!checkProgram(m_workstation.value(program)).isEmpty()
            || (checkData && !checkData(m_workstation.value(data)).isEmpty())) {
            m_workstation.set(program, m_workstation.stored(program));
            m_workstation.set(data, m_workstation.stored(data));
        }
    };
    keepValid(Item::TrophyProgram, Item::TrophyData, &FolderChecks::trophyProgram, &FolderChecks::trophyData);
    keepValid(Item::KodakProgram, Item::KodakData, &FolderChecks::kodakProgram, nullptr);
    if (m_workstation.value(Item::Attachments).trimmed().isEmpty())
        m_workstation.set(Item::Attachments, m_workstation.stored(Item::Attachments));
    const bool attachmentsChanged = m_workstation.isChanged(Item::Attachments);
    writeWorkstation({});
    if (attachmentsChanged && !m_workstation.isChanged(Item::Attachments))
        emit attachmentsFolderChanged(m_workstation.value(Item::Attachments));
}

} // namespace vortan::config
