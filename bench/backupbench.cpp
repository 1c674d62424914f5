#include "backupbench.h"

#include "benchsupport.h"

#include "store/backup.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/databaseservice.h"
#include "store/migration.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace vortan;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

// Visits with long descriptions until the file reaches the size; returns the rows written.
qint64 fill(const QString &databaseFile, qint64 bytes)
{
    QString error;
    const QString name = QStringLiteral("bench-backup-fill");
    qint64 rows = 0;
    {
        QSqlDatabase db = store::Connection::open(name, databaseFile, &error);
        const QString text = QString(QStringLiteral("Leczenie kanałowe zęba 36, wypełnienie kompozytowe. ")).repeated(60);
        while (QFileInfo(databaseFile).size() < bytes) {
            store::WriteTransaction write(db);
            QSqlQuery insert(db);
            if (!insert.prepare(QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, PRZEBIEG, FAKTUROWANA) "
                                               "values (?, ?, ?, ?, ?, 'F')"))) {
                out() << insert.lastError().text() << "\n";
                return rows;
            }
            for (int i = 0; i < 2000; ++i, ++rows) {
                insert.addBindValue(int(rows + 1));
                insert.addBindValue(int(rows % 5000 + 1));
                insert.addBindValue(int(rows / 5000 + 1));
                insert.addBindValue(QDate(2020, 1, 1).addDays(int(rows % 1500)));
                insert.addBindValue(text);
                if (!insert.exec()) {
                    out() << insert.lastError().text() << "\n";
                    return rows;
                }
            }
            write.commit();
        }
    }
    store::Connection::close(name);
    return rows;
}

} // namespace

void measureBackups(int megabytes)
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("DANE"));
    QDir().mkpath(data);
    const store::DatabaseLocation database = store::DatabaseLocation::embeddedFolder(data);
    QString error;
    if (!store::DatabaseCreator::createDelivered(database.localFilePath(), &error)) {
        out() << error << "\n";
        return;
    }
    const qint64 rows = fill(database.localFilePath(), qint64(megabytes) << 20);
    const double size = QFileInfo(database.localFilePath()).size() / double(1 << 20);
    out() << "Backups of a " << QString::number(size, 'f', 0) << " MB database (" << rows << " visits)\n";

    const double copy = secondsOf([&] { QFile::copy(database.localFilePath(), folder.filePath(QStringLiteral("kopia.fdb"))); });
    store::Backup::Result made;
    const double backup = secondsOf([&] {
        made = store::Backup::make(database, folder.filePath(QStringLiteral("Archiwum")), QDate::currentDate(), true);
    });
    out() << "  plain file copy: " << QString::number(copy, 'f', 2) << " s\n";
    out() << "  consistent backup into the archive: " << QString::number(backup, 'f', 2) << " s (ratio "
          << QString::number(backup / std::max(copy, 0.001), 'f', 1) << ")" << (made.ok ? "" : " FAILED") << "\n";

    const store::DatabaseLocation elsewhere = store::DatabaseLocation::embeddedFolder(folder.filePath(QStringLiteral("Odtworzone")));
    QDir().mkpath(elsewhere.folder());
    store::Backup::Result restored;
    const double restore = secondsOf([&] { restored = store::Backup::restore(made.archivePath, elsewhere); });
    out() << "  restore from the archive: " << QString::number(restore, 'f', 2) << " s" << (restored.ok ? "" : " FAILED") << "\n";

    const QString fbk = folder.filePath(QStringLiteral("stara.fbk"));
    store::DatabaseService(database).backup(fbk, &error);
    const store::DatabaseLocation target = store::DatabaseLocation::embeddedFolder(folder.filePath(QStringLiteral("Nowa")));
    QDir().mkpath(target.folder());
    store::Migration::Result moved;
    const double migrate = secondsOf([&] { moved = store::Migration::migrate(fbk, target); });
    qint64 movedRows = 0;
    for (const auto &table : moved.tables)
        movedRows += table.after;
    out() << "  migration: " << movedRows << " rows in " << QString::number(migrate, 'f', 2) << " s ("
          << QString::number(movedRows / std::max(migrate, 0.001), 'f', 0) << " rows/s)" << (moved.ok ? "" : " FAILED")
          << "\n";
}
