#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <QVariantMap>

#include "store/backup.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vortan::store {

class DataStore;

// "Kopia zapasowa": the day's archive of the practice database made in the backup folder, and an
// archive put back over the live database or into another folder. The copy is taken while the
// program and the other workstations go on working; the window stays responsive while it runs.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BackupWindow(DataStore *store, QWidget *parent = nullptr);

    // Reads the configuration row and the folder's archives; call before showing.
    void prepare();
    // The backup when the program ends: made without questions, the window closes itself.
    // Returns whether the archive was made.
    bool backUpAtProgramEnd();

    QString backupFolder() const;
    QStringList archives() const;
    void setBackupFolder(const QString &folder);
    void setRestoreFolder(const QString &folder);
    QListWidget *archiveList() const { return m_archives; }
    // From the start of a backup until its result has been shown.
    bool isWorking() const { return m_working; }

public slots:
    void makeBackup();
    void restoreSelected();
    void chooseBackupFolder();
    void chooseRestoreFolder();
    void restoreIntoDatabaseFolder();

signals:
    // The live database was replaced: every window reads its data again.
    void databaseRestored();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void listArchives();
    void startBackup(bool replace);
    void backupFinished();
    void setWorking(bool working);
    QString databaseFolder() const;

    DataStore *m_store;
    QVariantMap m_cfg;
    QLineEdit *m_folder;
    QLineEdit *m_archiveName;
    QListWidget *m_archives;
    QLineEdit *m_restoreFolder;
    QLabel *m_serverNote;
    QPushButton *m_backupButton;
    QPushButton *m_restoreButton;
    QList<QPushButton *> m_buttons;
    QFutureWatcher<Backup::Result> m_watcher;
    bool m_atProgramEnd = false;
    bool m_working = false;
};

} // namespace vortan::store
