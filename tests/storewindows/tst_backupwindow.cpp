#include "messagelog.h"
#include "openstore.h"

#include "store/backup.h"
#include "store/transaction.h"
#include "store/windows/backupwindow.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::BackupWindow;

namespace {

int vatRows(const QSqlDatabase &db)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    return query.exec(QStringLiteral("select count(*) from VAT")) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// The backup window driven as the practice uses it.
class TstBackupWindow : public QObject
{
    Q_OBJECT
private slots:
    void backupIsListedAndRestoredOverTheLiveDatabase();
    void restoreIntoAnotherFolderLeavesTheLiveDataAlone();
};

void TstBackupWindow::backupIsListedAndRestoredOverTheLiveDatabase()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    MessageLog messages;
    QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("w kopii")}}).ok());

    BackupWindow window(&practice.store);
    window.prepare();
    // A new practice has no backup folder yet: it is offered and made.
    QCOMPARE(messages.shown.value(0), QStringLiteral("Nie istnieje katalog danych zapasowych.\n\nCzy mam go teraz utworzyć ?"));
    QVERIFY(QFileInfo(window.backupFolder()).isDir());
    QVERIFY(window.archives().isEmpty());

    window.makeBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 60000);
    QCOMPARE(messages.takeLast(), QStringLiteral("Kopia Zapasowa została wykonana poprawnie."));
    const QString today = store::Backup::archiveName(QDate::currentDate());
    QCOMPARE(window.archives(), QStringList{today});

    // The same day again asks before replacing; "Nie" keeps the archive.
    messages.answerNo << QStringLiteral("Archiwum o podanej nazwie już istnieje.\n\nCzy mam je zastąpić ?");
    window.makeBackup();
    QVERIFY(!window.isWorking());
    QCOMPARE(messages.takeLast(), QStringLiteral("Archiwum o podanej nazwie już istnieje.\n\nCzy mam je zastąpić ?"));

    // Work goes on, then the archive is put back over the live database.
    QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("po kopii")}}).ok());
    QCOMPARE(vatRows(practice.database()), 2);
    QSignalSpy restored(&window, &BackupWindow::databaseRestored);
    window.archiveList()->setCurrentRow(0);
    window.restoreSelected();
    QCOMPARE(restored.count(), 1);
    QVERIFY2(messages.shown.last().startsWith(QStringLiteral("Kopia Zapasowa ") + today + QStringLiteral(" została ODTWORZONA.")),
             qPrintable(messages.shown.join(QLatin1Char('|'))));
    QVERIFY(practice.store.isOpen());
    QCOMPARE(vatRows(practice.database()), 1);
}

void TstBackupWindow::restoreIntoAnotherFolderLeavesTheLiveDataAlone()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    MessageLog messages;
    BackupWindow window(&practice.store);
    window.prepare();
    window.makeBackup();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 60000);
    QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("bieżące")}}).ok());

    const QString elsewhere = practice.folder.filePath(QStringLiteral("Odtworzone"));
    window.setRestoreFolder(elsewhere);
    window.archiveList()->setCurrentRow(0);
    QSignalSpy restored(&window, &BackupWindow::databaseRestored);
    window.restoreSelected();
    QCOMPARE(restored.count(), 0);
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/vortan.fdb")));
    QCOMPARE(vatRows(practice.database()), 1); // the program goes on with its own data
}

QTEST_MAIN(TstBackupWindow)
#include "tst_backupwindow.moc"
