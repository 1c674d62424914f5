#include "attachmentspage.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/windowspath.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vortan::imaging {

void AttachmentListModel::setEntries(const QList<AttachmentEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int AttachmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AttachmentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant AttachmentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const AttachmentEntry &entry = m_entries.at(index.row());
    switch (index.column()) {
    case 0: return QString(QString::number(index.row() + 1) + u'.');
    case 1: return entry.name;
    case 2: return AttachmentFolder::sizeText(entry.size);
    case 3:
    case 4: return AttachmentFolder::dateText(entry.written); // both are the last write, as listed
    }
    return {};
}

QVariant AttachmentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"LP.", "NAZWA ZAŁĄCZNIKA", "Rozmiar", "Data utworzenia", "Data modyfikacji"};
    return section >= 0 && section < 5 ? QVariant(QString::fromUtf8(titles[section])) : QVariant();
}

namespace {

// The scanner chosen on this workstation, by its place in the list and its name.
IniFile scannerChoice()
{
    return IniFile::inFolder(ProgramFolder::path(), QStringLiteral("TWAIN.INI"));
}

} // namespace

AttachmentsPage::AttachmentsPage(QWidget *parent)
    : QWidget(parent),
      m_chooseFile([](QWidget *owner) {
          return QFileDialog::getOpenFileName(owner, QStringLiteral("Otwórz i dodaj załącznik"));
      }),
      m_open([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_model(new AttachmentListModel(this)),
      m_list(new QTableView(this)),
      m_sources(new QComboBox(this)),
      m_scan(commandButton(QStringLiteral(" Skanuj"), QStringLiteral("Skanuj dokument z wybranego źródła"), this)),
      m_progress(new QProgressBar(this)),
      m_location(new QLabel(this)),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("ZalacznikiPage"));
    auto *add = commandButton(QStringLiteral(" Dopisz"), QStringLiteral("Dodaj nowy załącznik"), this);
    auto *remove = commandButton(QStringLiteral(" Usuń"), QStringLiteral("Usuń zaznaczony załącznik"), this);
    auto *sourceLabel = new QLabel(QStringLiteral("Źródło obrazu TWAIN:"), this);
    sourceLabel->setBuddy(m_sources);
    m_sources->setToolTip(QStringLiteral("Wybierz źródło obrazu TWAIN"));
    m_sources->setMinimumContentsLength(24);
    m_progress->setRange(0, 0); // the scanner tells nothing of its progress: a moving bar
    m_progress->setFormat(QStringLiteral("Skanowanie..."));
    m_progress->setTextVisible(true);
    m_progress->setAccessibleName(QStringLiteral("Skanowanie..."));
    m_progress->hide();
    m_scan->setEnabled(false);

    auto *locationLabel = new QLabel(QStringLiteral("Lokalizacja załączników:"), this);
    m_location->setObjectName(QStringLiteral("AttachmentsLocation"));
    m_location->setToolTip(QStringLiteral("Otwórz folder załączników tego Pacjenta..."));
    m_location->setTextFormat(Qt::RichText);
    m_location->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    locationLabel->setBuddy(m_location);

    m_list->setObjectName(QStringLiteral("AttachGrid"));
    m_list->setAccessibleName(QStringLiteral("Załączniki Pacjenta"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 48);
    m_list->setColumnWidth(1, 320);
    m_list->setColumnWidth(2, 100);
    m_list->setColumnWidth(3, 160);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu->addAction(QStringLiteral("Otwórz plik"), this, &AttachmentsPage::openAttachment);
    m_menu->addAction(QStringLiteral("Zmień nazwę pliku załącznika"), this, &AttachmentsPage::renameAttachment);

    auto *bar = new QHBoxLayout;
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addSpacing(16);
    bar->addWidget(sourceLabel);
    bar->addWidget(m_sources);
    bar->addWidget(m_scan);
    bar->addWidget(m_progress);
    bar->addStretch();
    auto *where = new QHBoxLayout;
    where->addWidget(locationLabel);
    where->addWidget(m_location, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(m_list, 1);
    layout->addLayout(where);

    connect(add, &QPushButton::clicked, this, &AttachmentsPage::addAttachment);
    connect(remove, &QPushButton::clicked, this, &AttachmentsPage::deleteAttachment);
    connect(m_scan, &QPushButton::clicked, this, &AttachmentsPage::scanPage);
    connect(m_sources, &QComboBox::activated, this, &AttachmentsPage::chooseSource);
    connect(m_location, &QLabel::linkActivated, this, &AttachmentsPage::openFolder);
    connect(m_list, &QTableView::doubleClicked, this, &AttachmentsPage::openAttachment);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (m_list->indexAt(position).isValid())
            m_menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    connect(&m_listing, &QFutureWatcherBase::finished, this, [this] {
        const auto [devices, error] = m_listing.result();
        showSources(devices, error);
    });
    connect(&m_scanning, &QFutureWatcherBase::finished, this, &AttachmentsPage::takeScan);
}

void AttachmentsPage::activate(int patientId)
{
    m_patientId = patientId;
    if (patientId > 0)
        refresh();
    else
        m_model->setEntries({});
    if (!m_sourcesListed)
        listSources();
}

void AttachmentsPage::refresh()
{
    if (m_root.trimmed().isEmpty()) {
        Messages::warning(AttachmentFolder::NoRootWarning, this);
        return;
    }
    if (WindowsPath::toLocal(m_root).isEmpty()) {
        Messages::warning(WindowsPath::unmappedDriveMessage(m_root), this);
        return;
    }
    const AttachmentFolder folder = this->folder();
    if (!folder.isUsable())
        return;
    m_location->setText(QStringLiteral("<a href=\"folder\">") + folder.path().toHtmlEscaped() + QStringLiteral("</a>"));
    if (!folder.ensureExists())
        Messages::information(QStringLiteral("Nie można utworzyć katalogu:\n") + folder.path(), this);
    m_model->setEntries(folder.entries());
}

QString AttachmentsPage::currentName() const
{
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return {};
    return m_model->entries().at(index.row()).name;
}

void AttachmentsPage::addAttachment()
{
    if (!folder().isUsable())
        return;
    const QString source = m_chooseFile ? m_chooseFile(this) : QString();
    if (source.isEmpty())
        return;
    if (folder().add(source) != AttachmentFolder::Result::Done) {
        Messages::error(QStringLiteral("Błąd kopiowania pliku:\n") + QFileInfo(source).absoluteFilePath(), this);
        return;
    }
    refresh();
}

void AttachmentsPage::deleteAttachment()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    if (!Messages::confirm(QStringLiteral("Czy usunąć wskazany załącznik ? \n") + name, this))
        return;
    if (!folder().remove(name)) {
        Messages::error(QStringLiteral("Brak dostępu do pliku - nie można usunąć."), this);
        return;
    }
    refresh();
}

void AttachmentsPage::openAttachment()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    BusyCursor busy;
    if (!m_open(QUrl::fromLocalFile(folder().filePath(name))))
        Messages::warning(QStringLiteral("Nie można otworzyć pliku:\n") + folder().filePath(name), this);
}

void AttachmentsPage::renameAttachment()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> typed = Messages::inputText(QStringLiteral("Podaj nazwę skanowanego pliku"),
                                                             QStringLiteral("Nazwa pliku bez rozszerzenia:"), name, this);
    if (!typed || *typed == name)
        return;
    QString error;
    auto result = folder().rename(name, *typed, false, &error);
    if (result == AttachmentFolder::Result::Exists) {
        if (!Messages::confirm(QStringLiteral("Plik o nazwie ") + *typed + QStringLiteral(" już istnieje.\nCzy go zastąpić ?"),
                               this))
            return;
        result = folder().rename(name, *typed, true, &error);
    }
    if (result != AttachmentFolder::Result::Done) {
        Messages::error(error.isEmpty() ? QStringLiteral("Nazwa nie została zmieniona.")
                                        : QStringLiteral("Nazwa nie została zmieniona.\n") + error,
                        this);
        return;
    }
    refresh();
}

void AttachmentsPage::openFolder()
{
    if (folder().ensureExists() && !m_open(QUrl::fromLocalFile(folder().path())))
        Messages::warning(QStringLiteral("Nie można otworzyć folderu:\n") + folder().path(), this);
}

void AttachmentsPage::listSources()
{
    m_sourcesListed = true;
    m_sources->clear();
    m_sources->setPlaceholderText(QStringLiteral("Szukanie skanerów..."));
    m_listing.setFuture(QtConcurrent::run([] {
        QString error;
        auto devices = Scanner::devices(&error);
        return std::make_pair(devices, error);
    }));
}

void AttachmentsPage::showSources(const std::optional<QList<Scanner::Device>> &devices, const QString &error)
{
    m_sources->clear();
    m_sources->setPlaceholderText(devices && !devices->isEmpty() ? QString() : QStringLiteral("Brak skanerów"));
    if (!devices) {
        m_sources->setToolTip(error);
        m_scan->setEnabled(false);
        emit sourcesListed();
        return;
    }
    for (const Scanner::Device &device : *devices)
        m_sources->addItem(device.label.isEmpty() ? device.name : device.label + QStringLiteral(" (") + device.name + u')',
                           device.name);
    // The remembered scanner only when it is still at its place under its name.
    m_sources->setCurrentIndex(-1);
    const IniFile choice = scannerChoice();
    if (choice.exists()) {
        const int index = choice.intValue(QStringLiteral("TWAIN"), QStringLiteral("SourceID"), -1);
        const QString name = choice.value(QStringLiteral("TWAIN"), QStringLiteral("SourceName"));
        if (index >= 0 && index < m_sources->count() && m_sources->itemData(index).toString() == name)
            m_sources->setCurrentIndex(index);
    }
    m_scan->setEnabled(m_sources->currentIndex() >= 0 && !m_scanning.isRunning());
    emit sourcesListed();
}

void AttachmentsPage::chooseSource(int index)
{
    IniFile choice = scannerChoice();
    choice.setValue(QStringLiteral("TWAIN"), QStringLiteral("SourceID"), QString::number(index));
    choice.setValue(QStringLiteral("TWAIN"), QStringLiteral("SourceName"),
                    index >= 0 ? m_sources->itemData(index).toString() : QString());
    m_scan->setEnabled(index >= 0 && !m_scanning.isRunning());
}

void AttachmentsPage::scanPage()
{
    if (m_scanning.isRunning() || m_sources->currentIndex() < 0)
        return;
    if (!folder().isUsable()) {
        if (m_root.trimmed().isEmpty())
            Messages::warning(AttachmentFolder::NoRootWarning, this);
        return;
    }
    const QString device = m_sources->currentData().toString();
    // The page goes to the patient it was scanned for, whoever is chosen meanwhile.
    m_scanFolder = folder();
    m_scan->setEnabled(false);
    m_progress->show();
    m_scanning.setFuture(QtConcurrent::run([device] {
        ScanResult result;
        result.page = Scanner::scan(device, &result.error);
        return result;
    }));
}

void AttachmentsPage::takeScan()
{
    m_progress->hide();
    m_scan->setEnabled(m_sources->currentIndex() >= 0);
    const ScanResult result = m_scanning.result();
    if (!result.page) {
        Messages::error(QStringLiteral("Skanowanie nie powiodło się:\n") + result.error, this);
        emit scanFinished();
        return;
    }
    for (;;) {
        const std::optional<QString> typed = Messages::inputText(QStringLiteral("Podaj nazwę skanowanego pliku"),
                                                                 QStringLiteral("Nazwa pliku bez rozszerzenia:"), QString(), this);
        if (!typed || typed->trimmed().isEmpty()) {
            Messages::warning(QStringLiteral("Plik nie został zapisany."), this);
            break;
        }
        QString error;
        auto saved = m_scanFolder.saveScan(*result.page, *typed, false, &error);
        if (saved == AttachmentFolder::Result::Exists
            && Messages::confirm(QStringLiteral("Plik o nazwie ") + AttachmentFolder::scanFileName(*typed)
                                     + QStringLiteral(" już istnieje.\nCzy go zastąpić ?"),
                                 this))
            saved = m_scanFolder.saveScan(*result.page, *typed, true, &error);
        if (saved == AttachmentFolder::Result::Done) {
            if (m_scanFolder.path() == folder().path())
                refresh();
            break;
        }
        // A refused name or a kept file: the name is asked again, the page is not lost.
        if (saved == AttachmentFolder::Result::Failed)
            Messages::error(QStringLiteral("Plik nie został zapisany.\n") + error, this);
    }
    emit scanFinished();
}

} // namespace vortan::imaging
