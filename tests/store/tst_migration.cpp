/*
 * Tests moving an old practice database into a new one. A helper builds the old database with isql
 * from the program's own schema script, with character set and collation clauses removed and
 * Polish text written as Windows-1250 bytes, and backs it up with gbak. Migration::migrate takes
 * that backup and an existing target folder. The test checks the per-table row counts, then reads
 * the moved rows through a new connection to check text, raw bytes, ids and a timestamp, and
 * finally checks that a second move into the filled target is refused.
 */
#include "testfolder.h"

#include "core/win1250.h"
#include "store/connection.h"
#include "store/migration.h"
#include "store/schema.h"
#include "store/transaction.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::DatabaseLocation;

namespace {

const QString Surname = QStringLiteral("ŻÓŁKIEWSKA-Ćwik");
const QString Note = QStringLiteral("Uczulenie: penicylina; ząb 36 – leczenie kanałowe");

// An old practice database as the old program kept it: every table of the schema, text columns
// without a character set, Polish text as Windows-1250 bytes; given as its gbak backup file.
QString oldPracticeBackup(const TestFolder &folder, QString *why)
{
    // On any failure, the helper returns an empty path and puts the tool's or the file's error
    // text in why.
    const QString database = folder.filePath(QStringLiteral("stara.fdb"));
    // With SET NAMES NONE and no default character set, isql stores the Windows-1250 bytes exactly
    // as written.
    QByteArray script = "SET NAMES NONE;\nCREATE DATABASE '" + database.toUtf8() + "' DEFAULT CHARACTER SET NONE;\n";
    for (QString statement : store::Schema::creationScript()) {
        // Removing these clauses leaves text columns without a character set, as in the old
        // database.
        statement.remove(QStringLiteral(" CHARACTER SET WIN1250")).remove(QStringLiteral(" COLLATE PXW_PLK"));
        if (statement.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
            continue; // the old database brings its own rows
        script += statement.toUtf8() + ";\n";
    }
    // Patient 7 carries the Polish text and a timestamp, patient 70000 carries plain text, the
    // KARTY row points to patient 7, and Cfg gets one row.
    script += "INSERT INTO PACJENCI (ID, UBEZPIECZONY, NAZWISKO, IMIE, UWAGI, STAMP) VALUES (7, 'T', '" + Win1250::encode(Surname)
              + "', '" + Win1250::encode(QStringLiteral("Łucja")) + "', '" + Win1250::encode(Note)
              + "', '2019-05-06 07:08:09');\n";
    script += "INSERT INTO PACJENCI (ID, UBEZPIECZONY, NAZWISKO, IMIE) VALUES (70000, 'F', 'Nowak', 'Jan');\n";
    script += "INSERT INTO KARTY (ID, PACJENT, TRZASKI, TRZESZCZENIA, BOLE, ZGRZYTANIE, ZACISKANIE, UCZULENIA, OBRZEKI, "
              "POKRZYWKA, SWEDZENIE, DUSZNOSCI, Z11STAN) VALUES (3, 7, 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', "
              "'--Z----------B----------------');\n";
    script += "INSERT INTO Cfg (ID, OWNER, CONFIRMDELETE, BACKUPAFTERCLOSE, PACJENTDELETE, OWNERVATPAYER, "
              "FAKTURAASKFORPREFS, FAKTURALOGOPRINT, REMINDONSTART) VALUES (1, '"
              + Win1250::encode(QStringLiteral("Gabinet Stomatologiczny „Uśmiech”")) + "', 'F', 'F', 'F', 'T', 'T', 'F', 'F');\n";
    script += "COMMIT;\n";
    // From a file: reading standard input, the tool drops some of the bytes.
    const QString scriptFile = folder.filePath(QStringLiteral("stara.sql"));
    QFile file(scriptFile);
    // A short write counts as a failure, so isql never runs a cut-off script.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        *why = file.errorString();
        return {};
    }
    file.close();
    QProcess isql;
    // -b makes isql stop at the first error with a non-zero exit code, which the check below
    // catches; each tool gets one minute.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), scriptFile});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        *why = QString::fromLocal8Bit(isql.readAllStandardError() + isql.readAllStandardOutput());
        return {};
    }
    const QString backup = folder.filePath(QStringLiteral("stara.fbk"));
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), database, backup});
    if (!gbak.waitForFinished(60000) || gbak.exitCode() != 0) {
        *why = QString::fromLocal8Bit(gbak.readAllStandardError());
        return {};
    }
    return backup;
}

} // namespace

// An old practice moved into a new database.
class TstMigration : public QObject
{
    Q_OBJECT
private slots:
    void oldPracticeMovesInWithItsTextAndIds();
};

void TstMigration::oldPracticeMovesInWithItsTextAndIds()
{
    TestFolder folder;
    QString why;
    const QString backup = oldPracticeBackup(folder, &why);
    QVERIFY2(!backup.isEmpty(), qPrintable(why));

    const DatabaseLocation target = DatabaseLocation::embeddedFolder(folder.filePath(QStringLiteral("NOWA")));
    // The target folder must exist before migrate is called.
    QVERIFY(QDir().mkpath(target.folder()));
    const store::Migration::Result moved = store::Migration::migrate(backup, target);
    QVERIFY2(moved.ok, qPrintable(moved.message));
    bool sawPatients = false;
    for (const store::Migration::TableCount &count : moved.tables) {
        // A table that had rows must end with the same count, for example PACJENCI with 2 before
        // and 2 after; tables that were empty before are not checked.
        QCOMPARE(count.after, count.before > 0 ? count.before : count.after);
        if (count.table == QLatin1String("PACJENCI")) {
            QCOMPARE(count.before, 2);
            sawPatients = true;
        }
    }
    QVERIFY(sawPatients);

    {
        QString error;
        // The block ends before Connection::close, so this QSqlDatabase and its queries are gone
        // when the connection is removed.
        QSqlDatabase db = store::Connection::open(QStringLiteral("migrated"), target.connectionString(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        store::ReadTransaction read(db);
        QSqlQuery patient(db);
        // The last column casts NAZWISKO to octets and then to a binary BLOB, which returns the
        // stored bytes without conversion.
        QVERIFY(patient.exec(QStringLiteral("select NAZWISKO, IMIE, UWAGI, STAMP, "
                                            "CAST(CAST(NAZWISKO AS VARCHAR(60) CHARACTER SET OCTETS) AS BLOB SUB_TYPE BINARY) from PACJENCI where ID = 7")));
        QVERIFY(patient.next());
        QCOMPARE(patient.value(0).toString(), Surname);
        QCOMPARE(patient.value(1).toString(), QStringLiteral("Łucja"));
        // UWAGI is a text BLOB and comes back as UTF-8 bytes.
        QCOMPARE(QString::fromUtf8(patient.value(2).toByteArray()), Note);
        QCOMPARE(patient.value(3).toDateTime(), QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
        // The stored bytes equal the Windows-1250 encoding, so the text was moved without being
        // encoded twice.
        QCOMPARE(patient.value(4).toByteArray(), Win1250::encode(Surname)); // stored byte for byte
        QSqlQuery chart(db);
        QVERIFY(chart.exec(QStringLiteral("select PACJENT, Z11STAN from KARTY where ID = 3")) && chart.next());
        QCOMPARE(chart.value(0).toInt(), 7);
        QCOMPARE(chart.value(1).toString(), QStringLiteral("--Z----------B----------------"));
        QSqlQuery cfg(db);
        QVERIFY(cfg.exec(QStringLiteral("select count(*), max(OWNER) from Cfg")) && cfg.next());
        QCOMPARE(cfg.value(0).toInt(), 1);
        QCOMPARE(cfg.value(1).toString(), QStringLiteral("Gabinet Stomatologiczny „Uśmiech”"));
    }
    store::Connection::close(QStringLiteral("migrated"));

    // A second move into the same, now filled, database is refused.
    QVERIFY(!store::Migration::migrate(backup, target).ok);
}

QTEST_GUILESS_MAIN(TstMigration)
#include "tst_migration.moc"
