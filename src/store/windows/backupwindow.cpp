/*
 * Backs up the practice database into a chosen folder and restores it from there. prepare() reads
 * and completes the configuration row, creates the backup folder if the user agrees and lists the
 * archives in it. makeBackup() and backUpAtProgramEnd() both go through startBackup(), which runs
 * Backup::make on a worker thread. backupFinished() gets the result through m_watcher on the GUI
 * thread. m_working is set from the start of a backup until its result has been shown; while it is
 * set the buttons are disabled and closing is refused. restoreSelected() runs in the foreground,
 * and closes and reopens the store when the live folder is the target.
 */
#include "backupwindow.h"

#include "config/backupsettings.h"
#include "config/cfgstore.h"
#include "core/widgets/messages.h"
#include "store/datastore.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace vortan::store {

namespace {

// Folders and names are shown but never typed in; they change only through the choose buttons and
// the setters.
QLineEdit *readOnlyField()
{
    auto *field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

// The field takes all the spare width (stretch 1) and the buttons keep their size. The zero
// margins make the row line up with the other rows of the form.
QWidget *withButtons(QLineEdit *field, const QList<QPushButton *> &buttons)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    for (QPushButton *button : buttons)
        layout->addWidget(button);
    return row;
}

// The button's only text is "...", so the accessible name and the tooltip are the only way to tell
// what it chooses.
QPushButton *chooseButton(const QString &accessibleName)
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace

BackupWindow::BackupWindow(DataStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TBackupForm"));
    setWindowTitle(QStringLiteral("Kopia zapasowa - VORTAN DEMO"));

    m_folder = readOnlyField();
    m_archiveName = readOnlyField();
    m_archives = new QListWidget;
    m_archives->setObjectName(QStringLiteral("ArchiveList"));
    m_archives->setAccessibleName(QStringLiteral("Zapisane Kopie Zapasowe"));
    m_restoreFolder = readOnlyField();
    // Stays hidden until prepare() finds that the database location is a server.
    m_serverNote = new QLabel(QStringLiteral("Baza danych jest na serwerze: kopię zapasową wykonuje się na komputerze "
                                             "serwera poleceniem vortan-admin backup."));
    m_serverNote->setWordWrap(true);
    m_serverNote->hide();

    QPushButton *chooseFolder = chooseButton(QStringLiteral("Wybierz folder do zapisu Kopii Zapasowych"));
    QPushButton *chooseRestore = chooseButton(QStringLiteral("Wybierz folder zapisanych Kopii Zapasowych"));
    auto *databaseFolderButton = new QPushButton(QStringLiteral("Ustaw na folder baz danych"));
    databaseFolderButton->setToolTip(QStringLiteral("Umożliwia zastąpienie aktualnych danych archiwlanymi"));
    m_backupButton = new QPushButton(QStringLiteral(" Wykonaj kopię zapasową z dzisiejszą datą"));
    m_restoreButton = new QPushButton(QStringLiteral(" Odtwórz dane z poniższej kopii zapasowej"));
    auto *closeButton = new QPushButton(QStringLiteral("Zamknij"));
    // Every button, Close included, goes into this list so that setWorking() can disable them all
    // together while an archive is being written.
    m_buttons = {chooseFolder, chooseRestore, databaseFolderButton, m_backupButton, m_restoreButton, closeButton};

    auto *form = new QFormLayout;
    auto *folderLabel = new QLabel(QStringLiteral("Folder zapisywania Kopii Zapasowych"));
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, withButtons(m_folder, {chooseFolder}));
    auto *nameLabel = new QLabel(QStringLiteral("Nazwa pliku tworzonej Kopii Zapasowej"));
    nameLabel->setBuddy(m_archiveName);
    form->addRow(nameLabel, m_archiveName);
    // The label is made here but placed in the separate restore form below the archive list, so
    // that the restore controls sit under the list.
    auto *restoreLabel = new QLabel(QStringLiteral("Folder odtwarzania Kopii Zapasowych"));
    restoreLabel->setBuddy(m_restoreFolder);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_backupButton);
    layout->addWidget(m_serverNote);
    layout->addWidget(m_archives, 1);
    auto *restoreForm = new QFormLayout;
    restoreForm->addRow(restoreLabel, withButtons(m_restoreFolder, {chooseRestore, databaseFolderButton}));
    layout->addLayout(restoreForm);
    layout->addWidget(m_restoreButton);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    for (QLineEdit *field : {m_folder, m_archiveName, m_restoreFolder})
        field->setMinimumWidth(360);

    connect(chooseFolder, &QPushButton::clicked, this, &BackupWindow::chooseBackupFolder);
    connect(chooseRestore, &QPushButton::clicked, this, &BackupWindow::chooseRestoreFolder);
    connect(databaseFolderButton, &QPushButton::clicked, this, &BackupWindow::restoreIntoDatabaseFolder);
    connect(m_backupButton, &QPushButton::clicked, this, &BackupWindow::makeBackup);
    connect(m_restoreButton, &QPushButton::clicked, this, &BackupWindow::restoreSelected);
    connect(closeButton, &QPushButton::clicked, this, &BackupWindow::close);
    // The watcher signals on the GUI thread, so backupFinished() may touch widgets even though the
    // backup itself ran elsewhere.
    connect(&m_watcher, &QFutureWatcher<Backup::Result>::finished, this, &BackupWindow::backupFinished);
}

// Trailing slashes are removed but one character is always kept: "/data/vortan//" becomes
// "/data/vortan", and "/" stays "/".
QString BackupWindow::databaseFolder() const
{
    QString folder = m_store->location().folder();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString BackupWindow::backupFolder() const
{
    return m_folder->text();
}

// The archive list always shows the backup folder, so it is rebuilt whenever that folder changes.
void BackupWindow::setBackupFolder(const QString &folder)
{
    m_folder->setText(folder);
    listArchives();
}

// Only the target of a restore changes here. The archives are still read from the backup folder,
// so the list is not rebuilt.
void BackupWindow::setRestoreFolder(const QString &folder)
{
    m_restoreFolder->setText(folder);
}

QStringList BackupWindow::archives() const
{
    QStringList names;
    for (int row = 0; row < m_archives->count(); ++row)
        names << m_archives->item(row)->text();
    return names;
}

// The order matters. The row is completed and written before the folder is shown, and the folder
// is created before it is listed. A failed complete() is reported, but the window still opens. A
// row that cannot be read becomes an empty map.
void BackupWindow::prepare()
{
    config::CfgStore cfg(m_store);
    QString error;
    if (!cfg.complete(&error))
        Messages::error(error, this);
    m_cfg = cfg.read().value_or(QVariantMap());
    const QString folder = config::BackupSettings::folderFrom(m_cfg.value(QStringLiteral("BACKUPPATH")));
    const QVariantMap filled = config::BackupSettings::completion(m_cfg, folder, QDate::currentDate());
    // The write passes the STAMP that was read. The row is read again only when the write
    // succeeds, so that m_cfg matches what is stored. Otherwise the values read earlier are kept.
    if (!filled.isEmpty() && cfg.write(filled, m_cfg.value(QStringLiteral("STAMP"))) == config::CfgStore::WriteResult::Written)
        m_cfg = cfg.read().value_or(m_cfg);

    m_folder->setText(folder);
    m_archiveName->setText(Backup::archiveName(QDate::currentDate()));
    m_serverNote->setVisible(m_store->location().isServer());
    // The user is asked only when the folder is missing. If the answer is No, the window goes on
    // with the missing folder, and listArchives() then shows an empty list.
    if (!QFileInfo(folder).isDir()
        && Messages::ask(Messages::Kind::Confirmation,
                         QStringLiteral("Nie istnieje katalog danych zapasowych.\n\nCzy mam go teraz utworzyć ?"),
                         Messages::Buttons::YesNo, this)
               == Messages::Answer::Yes
        && !QDir().mkpath(folder))
        Messages::error(QStringLiteral("Nie można utworzyć katalogu: ") + folder, this);
    listArchives();
    m_restoreFolder->setText(databaseFolder());
}

// Lists only the .zip files whose names Backup::isArchiveName accepts, sorted by name. A folder
// that does not exist gives an empty list.
void BackupWindow::listArchives()
{
    m_archives->clear();
    const QDir folder(m_folder->text());
    if (!folder.exists())
        return;
    for (const QString &name : folder.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name))
        if (Backup::isArchiveName(name))
            m_archives->addItem(name);
}

// An empty result means the dialog was cancelled, and the current folder is kept.
void BackupWindow::chooseBackupFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Wybierz folder do zapisu Kopii Zapasowych"),
                                                             m_folder->text());
    if (!folder.isEmpty())
        setBackupFolder(folder);
}

void BackupWindow::chooseRestoreFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Wybierz folder zapisanych Kopii Zapasowych"),
                                                             m_restoreFolder->text());
    if (!folder.isEmpty())
        setRestoreFolder(folder);
}

void BackupWindow::restoreIntoDatabaseFolder()
{
    setRestoreFolder(databaseFolder());
}

void BackupWindow::makeBackup()
{
    // The copy is taken through the database engine while everybody goes on working, so no
    // database has to be closed for it.
    const QString archive = QDir(m_folder->text()).filePath(Backup::archiveName(QDate::currentDate()));
    // The archive is named after today's date. If a file of that name exists, it is replaced only
    // after the user agrees, and answering No starts nothing.
    bool replace = false;
    if (QFileInfo::exists(archive)) {
        if (Messages::ask(Messages::Kind::Confirmation,
                          QStringLiteral("Archiwum o podanej nazwie już istnieje.\n\nCzy mam je zastąpić ?"),
                          Messages::Buttons::YesNo, this)
            != Messages::Answer::Yes)
            return;
        replace = true;
    }
    startBackup(replace);
}

// Everything the worker needs is copied into the lambda first, so the other thread never touches
// the widgets or m_store. The date is taken once, so the archive is made for the same day that was
// checked. Working is set before the thread starts.
void BackupWindow::startBackup(bool replace)
{
    setWorking(true);
    const DatabaseLocation database = m_store->location();
    const QString folder = m_folder->text();
    const QDate day = QDate::currentDate();
    m_watcher.setFuture(QtConcurrent::run([database, folder, day, replace] {
        return Backup::make(database, folder, day, replace);
    }));
}

// The list is refreshed even after a failure, because a failed make may still have changed the
// folder. The heading is added only when the message does not already start with it, so it never
// appears twice.
void BackupWindow::backupFinished()
{
    const Backup::Result result = m_watcher.result();
    listArchives();
    if (!result.ok) {
        Messages::error(result.message.startsWith(QLatin1String("Nie można utworzyć Archiwum."))
                            ? result.message
                            : QStringLiteral("Nie można utworzyć Archiwum.\n") + result.message,
                        this);
    } else if (!m_atProgramEnd) {
        // At program end only failures are shown, so that closing the program asks nothing after a
        // successful backup.
        Messages::information(QStringLiteral("Kopia Zapasowa została wykonana poprawnie."), this);
    }
    // Working is cleared before done(), so that the dialog ends with its buttons enabled and
    // closing allowed again.
    setWorking(false);
    if (m_atProgramEnd)
        done(result.ok ? Accepted : Rejected);
}

// Starts the backup before exec(), replacing any archive of today's name without asking. exec()
// then returns only when backupFinished() calls done(), with Accepted exactly when the archive was
// made. Meanwhile closeEvent() refuses to close the window.
bool BackupWindow::backUpAtProgramEnd()
{
    m_atProgramEnd = true;
    prepare();
    startBackup(true);
    return exec() == Accepted;
}

// Restores the archive selected in the list, which is always read from the backup folder, into the
// restore folder.
void BackupWindow::restoreSelected()
{
    QListWidgetItem *chosen = m_archives->currentItem();
    if (!chosen) {
        Messages::warning(QStringLiteral("Wybierz z listy Kopię Zapasową do odtworzenia."), this);
        return;
    }
    if (Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy NA PEWNO chcesz ODTWORZYĆ Kopię Zapasową ?"),
                      Messages::Buttons::YesNo, this)
        != Messages::Answer::Yes)
        return;
    const QString name = chosen->text();
    const QString archive = QDir(m_folder->text()).filePath(name);
    // The restore is "live" when both folders are equal after cleanPath, ignoring case. For
    // example, "C:/Vortan/" and "c:/vortan" count as the live folder. A live restore gets a
    // second, stronger warning.
    const bool live = QDir::cleanPath(m_restoreFolder->text()).compare(QDir::cleanPath(databaseFolder()),
                                                                       Qt::CaseInsensitive)
                      == 0;
    if (live
        && Messages::ask(Messages::Kind::Warning,
                         QStringLiteral("Jako folder odtwarzania Kopii Zapasowej wybrany został folder,\n"
                                        "w którym aktualnie zapisane są wszystkie bieżące dane Systemu.\n"
                                        "Spowoduje to zastąpienie WSZYSTKICH aktualnych danych, danymi z odtwarzanego archiwum\n\n"
                                        "Czy na pewno mam wykonać Odtwarzanie Kopii Zapasowej do podanego folderu ?"),
                         Messages::Buttons::YesNo, this)
               != Messages::Answer::Yes)
        return;

    Backup::Result result;
    if (live) {
        // The live file is replaced only while this workstation too has let go of it.
        const DatabaseLocation location = m_store->location();
        // The store is reopened even when the restore failed. If reopening fails, that is only
        // appended to the message and does not change result.ok.
        m_store->Close();
        result = Backup::restore(archive, location);
        if (m_store->Open() != DataStore::OpenResult::Opened)
            result.message += QStringLiteral("\nNie można ponownie otworzyć bazy danych.");
    } else {
        // The target folder is created first. The archive is then restored into it as a separate
        // embedded database, and the open store is not touched.
        QDir().mkpath(m_restoreFolder->text());
        result = Backup::restore(archive, DatabaseLocation::embeddedFolder(m_restoreFolder->text()));
    }
    if (!result.ok) {
        Messages::error(result.message, this);
        return;
    }
    // Only a successful live restore tells the other windows to read their data again. A restore
    // into another folder changes nothing that they show.
    if (live)
        emit databaseRestored();
    QString text = QStringLiteral("Kopia Zapasowa ") + name + QStringLiteral(" została ODTWORZONA.");
    // keptAside names the file where the data that was replaced was kept, if there was one.
    if (!result.keptAside.isEmpty())
        text += QStringLiteral("\nPoprzednie dane zachowano w pliku ") + result.keptAside;
    Messages::information(text, this);
}

// Disables every button in m_buttons and shows a busy cursor while working. isWorking() and
// closeEvent() rely on m_working.
void BackupWindow::setWorking(bool working)
{
    m_working = working;
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(!working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void BackupWindow::closeEvent(QCloseEvent *event)
{
    if (m_working) {
        // The worker cannot be stopped, so the window stays open until backupFinished() clears the
        // flag.
        event->ignore(); // the archive is being written: it ends on its own
        return;
    }
    // Stores the folder shown in the window back into the configuration row, checked against the
    // row's STAMP. Nothing is written when the row cannot be read or is empty, and only a Failed
    // write is reported.
    config::CfgStore cfg(m_store);
    if (const std::optional<QVariantMap> row = cfg.read(); row && !row->isEmpty()) {
        QString error;
        if (cfg.write(config::BackupSettings::onClosing(*row, m_folder->text()), row->value(QStringLiteral("STAMP")),
                      &error)
            == config::CfgStore::WriteResult::Failed)
            Messages::error(error, this);
    }
    QDialog::closeEvent(event);
}

} // namespace vortan::store
