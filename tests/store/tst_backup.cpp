/*
 * Checks store::Backup and store::ZipArchive against embedded and server databases. Backup::make
 * zips the live database file into a dated archive and refuses to overwrite an existing one.
 * Backup::restore unpacks into a location, moving any present file aside. It must refuse a damaged
 * archive or another open connection without touching the live file. ZipArchive::unpackFile is
 * held to a byte limit. The last test runs two writer processes during a backup and checks the
 * restored copy for cut transactions. The vatRows helper reads the VAT table on a fresh named
 * connection so results can be compared across copies.
 */
#include "firebirdserver.h"
#include "openstore.h"

#include "store/backup.h"
#include "store/connection.h"
#include "store/transaction.h"
#include "store/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::DatabaseLocation;
namespace Backup = store::Backup;

namespace {

// Rows of a database file, read on a connection of its own.
QStringList vatRows(const DatabaseLocation &database)
{
    // Each call takes a new connection name, so a read never reuses or collides with an earlier
    // connection, including one left by another test.
    static int opened = 0;
    const QString name = QStringLiteral("backup-test-%1").arg(++opened);
    QStringList rows;
    {
        // The inner block destroys the query, the read transaction and the QSqlDatabase handle
        // before the name is closed below, so no handle still uses the connection.
        QString error;
        QSqlDatabase db = store::Connection::open(name, database.connectionString(), &error);
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        // If the query fails, the list comes back empty, and the comparing test fails on its size
        // or contents.
        if (query.exec(QStringLiteral("select ID, OPIS from VAT order by ID")))
            while (query.next())
                rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
    }
    store::Connection::close(name);
    return rows;
}

} // namespace

// Backups of the practice database and their restoring.
class TstBackup : public QObject
{
    Q_OBJECT
private slots:
    void archiveNames_data();
    void archiveNames();
    void backupOfAnOpenDatabaseRestoresEqual();
    void damagedArchiveLeavesTheLiveFileAlone();
    void archiveLargerThanTheFreeSpaceIsNotUnpacked();
    void restoreRefusedWhileAWorkstationWorks();
    void backupWhileOthersWriteHoldsNoHalfTransaction();
};

void TstBackup::archiveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the day's archive") << Backup::archiveName(QDate(2024, 3, 9)) << true;
    // The rows show the rule isArchiveName applies. Prefix and extension match case-insensitively,
    // the date must be zero-padded year-month-day, and the name must end in .zip with nothing
    // after it.
    QTest::newRow("other case") << QStringLiteral("dane-vortan_2024-03-09.ZIP") << true;
    QTest::newRow("another prefix") << QStringLiteral("DANE-VORTEX_2024-03-09.zip") << false;
    QTest::newRow("short date") << QStringLiteral("DANE-VORTAN_2024-3-9.zip") << false;
    QTest::newRow("not a zip") << QStringLiteral("DANE-VORTAN_2024-03-09.zip.bak") << false;
}

void TstBackup::archiveNames()
{
    QFETCH(QString, name);
    QFETCH(bool, offered);
    // The fixed name is checked on every row, so the format archiveName produces is pinned
    // independently of the data rows.
    QCOMPARE(Backup::archiveName(QDate(2024, 3, 9)), QStringLiteral("DANE-VORTAN_2024-03-09.zip"));
    QCOMPARE(Backup::isArchiveName(name), offered);
}

void TstBackup::backupOfAnOpenDatabaseRestoresEqual()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    for (const char *text : {"Stawka podstawowa – ŻÓŁĆ", "obniżona", "zwolniona"})
        QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QString::fromUtf8(text)}}).ok());
    // The rows are read before the backup so they can be compared with each restored copy.
    const QStringList rows = vatRows(practice.store.location());
    QCOMPARE(rows.size(), 3);

    // Taken while the program works with the database.
    const QString archives = practice.folder.filePath(QStringLiteral("Archiwum"));
    // Passing false makes a second make for the same date fail instead of replacing the archive,
    // as the check below shows.
    const Backup::Result made = Backup::make(practice.store.location(), archives, QDate(2024, 3, 9), false);
    QVERIFY2(made.ok, qPrintable(made.message));
    QCOMPARE(QFileInfo(made.archivePath).fileName(), QStringLiteral("DANE-VORTAN_2024-03-09.zip"));
    QCOMPARE(store::ZipArchive::entries(made.archivePath), QStringList{QStringLiteral("vortan.fdb")});
    // Hidden files are listed too, so a leftover temporary copy or partial file would show up next
    // to the zip.
    QCOMPARE(QDir(archives).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("DANE-VORTAN_2024-03-09.zip")}); // no work files left
    // The same day again is not replaced unasked.
    QVERIFY(!Backup::make(practice.store.location(), archives, QDate(2024, 3, 9), false).ok);

    // Restored into another folder, next to nothing.
    const DatabaseLocation elsewhere = DatabaseLocation::embeddedFolder(practice.folder.filePath(QStringLiteral("Odtworzone")));
    QVERIFY(QDir().mkpath(elsewhere.folder()));
    const Backup::Result restored = Backup::restore(made.archivePath, elsewhere);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    // keptAside is empty when the target held no database. When a file was present, it is a path
    // to the moved file, as the second restore shows.
    QVERIFY(restored.keptAside.isEmpty());
    QCOMPARE(vatRows(elsewhere), rows);

    // Restored over that copy: the copy is kept aside.
    const Backup::Result again = Backup::restore(made.archivePath, elsewhere);
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(QFileInfo::exists(again.keptAside));
    QCOMPARE(vatRows(elsewhere), rows);
}

void TstBackup::damagedArchiveLeavesTheLiveFileAlone()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("żywa baza")}}).ok());
    const DatabaseLocation live = practice.store.location();
    const QStringList before = vatRows(live);
    // Closing the store removes the open connection, which would otherwise make restore refuse for
    // its own reason.
    practice.store.Close(); // nobody works with it: only the archive can stop the restore
    TestFolder &folder = practice.folder;

    // Not an archive at all.
    const QString garbage = folder.filePath(QStringLiteral("DANE-VORTAN_2024-01-01.zip"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 plain bytes are not a zip, so restore must fail while opening the archive.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QVERIFY(!Backup::restore(garbage, live).ok);

    // An archive whose database file is not a database.
    const QString fake = folder.filePath(QStringLiteral("vortan.fdb"));
    QVERIFY(QFile::copy(garbage, fake));
    const QString archive = folder.filePath(QStringLiteral("DANE-VORTAN_2024-01-02.zip"));
    QString error;
    // A valid archive around a file that is not a database checks that restore validates the
    // unpacked file before replacing the live one.
    QVERIFY2(store::ZipArchive::packFile(fake, archive, &error), qPrintable(error));
    const Backup::Result refused = Backup::restore(archive, live);
    QVERIFY(!refused.ok);
    QVERIFY(!refused.message.isEmpty());

    QCOMPARE(vatRows(live), before);
    const QStringList left = QDir(live.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The live database file must still be in place under its own name after both refusals, with
    // its rows unchanged.
    QCOMPARE(left.filter(QStringLiteral("vortan.fdb")), QStringList{QStringLiteral("vortan.fdb")});
}

void TstBackup::archiveLargerThanTheFreeSpaceIsNotUnpacked()
{
    TestFolder folder;
    const QString file = folder.filePath(QStringLiteral("vortan.fdb"));
    QFile data(file);
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(200000, 'v'));
    data.close();
    const QString archive = folder.filePath(QStringLiteral("DANE-VORTAN_2024-01-03.zip"));
    QString error;
    QVERIFY2(store::ZipArchive::packFile(file, archive, &error), qPrintable(error));

    // The room left on the disk is the most a restore may unpack: nothing half-written stays.
    const QString target = folder.filePath(QStringLiteral("odtwarzana.fdb"));
    // The 200000-byte entry exceeds the 100000-byte limit. unpackFile must fail, report why and
    // leave no partial target file.
    QVERIFY(!store::ZipArchive::unpackFile(archive, QStringLiteral("vortan.fdb"), target, 100000, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    // A limit equal to the entry size is accepted, so the limit is inclusive.
    QVERIFY2(store::ZipArchive::unpackFile(archive, QStringLiteral("vortan.fdb"), target, 200000, &error), qPrintable(error));
    QCOMPARE(QFileInfo(target).size(), 200000);
}

void TstBackup::restoreRefusedWhileAWorkstationWorks()
{
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    const DatabaseLocation database = DatabaseLocation::fromIniValue(server.iniValue());
    const QString archives = server.path() + QStringLiteral("/Archiwum");
    const Backup::Result made = Backup::make(database, archives, QDate(2024, 3, 9), false);
    QVERIFY2(made.ok, qPrintable(made.message));

    QString error;
    {
        // This open connection stands for another workstation. restore must refuse with a message
        // naming other workstations and leave the database as it was.
        QSqlDatabase workstation = store::Connection::open(QStringLiteral("working"), database.connectionString(), &error);
        QVERIFY2(workstation.isOpen(), qPrintable(error));
        const Backup::Result refused = Backup::restore(made.archivePath, database);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(QLatin1String("inne stanowiska")), qPrintable(refused.message));
    }
    // Once the connection is closed, the same archive restores over the server database.
    store::Connection::close(QStringLiteral("working"));
    const Backup::Result restored = Backup::restore(made.archivePath, database);
    QVERIFY2(restored.ok, qPrintable(restored.message));
}

void TstBackup::backupWhileOthersWriteHoldsNoHalfTransaction()
{
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    const DatabaseLocation database = DatabaseLocation::fromIniValue(server.iniValue());

    // Two workstations save patient cards (patient and chart row in one transaction) meanwhile.
    std::vector<std::unique_ptr<TestFolder>> homes;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 2; ++i) {
        homes.push_back(std::make_unique<TestFolder>());
        writers.push_back(std::make_unique<QProcess>());
        // Each worker gets its own VORTAN_HOME folder, so the two processes keep separate settings
        // while writing to the same server database.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORTAN_HOME"), homes.back()->path());
        writers.back()->setProcessEnvironment(env);
        writers.back()->start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-insert-worker"),
                              {server.iniValue(), QStringLiteral("300"), QString::number(i + 1), QStringLiteral("card")});
        QVERIFY(writers.back()->waitForStarted());
    }
    // The pause lets both writers get underway, so the backup is taken while transactions are
    // being committed.
    QTest::qSleep(500);
    const Backup::Result made = Backup::make(database, server.path() + QStringLiteral("/Archiwum"), QDate(2024, 3, 9), false);
    // The writers are awaited before made.ok is checked, so a failed backup does not leave the
    // processes running past the test.
    for (const auto &writer : writers)
        QVERIFY(writer->waitForFinished(120000));
    QVERIFY2(made.ok, qPrintable(made.message));

    const DatabaseLocation copy = DatabaseLocation::embeddedFolder(server.path() + QStringLiteral("/Kopia"));
    QVERIFY(QDir().mkpath(copy.folder()));
    // The archive is restored into a separate embedded folder, so the counts come from the
    // backed-up file and not from the live server.
    const Backup::Result restored = Backup::restore(made.archivePath, copy);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    static int opened = 0;
    const QString name = QStringLiteral("backup-copy-%1").arg(++opened);
    {
        QString error;
        QSqlDatabase db = store::Connection::open(name, copy.connectionString(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery counts(db);
        // RDB$DATABASE is Firebird's one-row system table, so this returns both counts in a single
        // row.
        QVERIFY(counts.exec(QStringLiteral("select (select count(*) from PACJENCI), (select count(*) from KARTY) "
                                           "from RDB$DATABASE")));
        QVERIFY(counts.next());
        // Every patient with his chart row or neither: no transaction is cut in half.
        QCOMPARE(counts.value(0).toInt(), counts.value(1).toInt());
    }
    store::Connection::close(name);
}

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
