#include "firebirdserver.h"
#include "testfolder.h"


#include "store/connection.h"
#include "store/databasecreator.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
};

Run admin(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-admin"), arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

// The admin tool as an administrator runs it: its program folder comes from VORTAN_HOME.
class TstAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initCheckAndSeedTheProgramFolderDatabase();
    void checkReportsADroppedColumn();
    void scheduleReportIsWrittenToPdf();
    void visitReportIsWrittenToPdf();
    void freshFolderIsSeededAndReportedBesideTheProgram();
    void concurrentSeedingThroughTheServer();
    void badCallsSayWhat_data();
    void badCallsSayWhat();
    void repairsRunHeadless();
};

void TstAdmin::initCheckAndSeedTheProgramFolderDatabase()
{
    TestFolder folder;
    Run run = admin({QStringLiteral("init")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("DANE/vortan.fdb"))));

    run = admin({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));

    run = admin({QStringLiteral("init")}); // never over an existing practice
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.contains(QStringLiteral("już istnieje")));

    run = admin({QStringLiteral("seed-demo"), QStringLiteral("--patients"), QStringLiteral("40"),
                 QStringLiteral("--doctors"), QStringLiteral("2"), QStringLiteral("--weeks"), QStringLiteral("1"),
                 QStringLiteral("--seed"), QStringLiteral("7")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("pacjentów 40, lekarzy 2")));
}

void TstAdmin::freshFolderIsSeededAndReportedBesideTheProgram()
{
    TestFolder folder;
    // No database yet: seeding makes it first.
    Run run = admin({QStringLiteral("seed-demo"), QStringLiteral("--patients"), QStringLiteral("20"), QStringLiteral("--doctors"),
                     QStringLiteral("1"), QStringLiteral("--weeks"), QStringLiteral("1")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("Utworzono bazę danych")), qPrintable(run.out));

    // This process works on the embedded database the way the program does, a transaction open,
    // while the admin tool reads and writes the same file from another process.
    const QString database = folder.filePath(QStringLiteral("DANE/vortan.fdb"));
    QString error;
    QSqlDatabase db = store::Connection::open(QStringLiteral("program"), database, &error);
    QVERIFY2(db.isOpen(), qPrintable(error));
    QVERIFY(db.transaction());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("select count(*) from PACJENCI")) && query.next());
    QCOMPARE(query.value(0).toInt(), 20);

    const QString pdf = folder.filePath(QStringLiteral("terminarz.pdf"));
    run = admin({QStringLiteral("report"), QStringLiteral("schedule"), QStringLiteral("--weeks"), QStringLiteral("1"),
                 QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    QVERIFY(QFile::exists(pdf));
    run = admin({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    db.rollback();
    query = QSqlQuery();
    db = QSqlDatabase();
    store::Connection::close(QStringLiteral("program"));
}

void TstAdmin::checkReportsADroppedColumn()
{
    TestDatabase folder;
    {
        QString error;
        QSqlDatabase db = store::Connection::open(QStringLiteral("alter"), folder.databasePath(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        db.transaction();
        QSqlQuery alter(db);
        QVERIFY(alter.exec(QStringLiteral("alter table PACJENCI drop MIASTO")));
        QVERIFY2(db.commit(), qPrintable(db.lastError().text()));
    }
    store::Connection::close(QStringLiteral("alter"));

    const Run run = admin({QStringLiteral("check"), QStringLiteral("--database"), folder.databasePath()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("PACJENCI")) && run.out.contains(QStringLiteral("MIASTO")),
             qPrintable(run.out));
}

void TstAdmin::scheduleReportIsWrittenToPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    TestFolder folder;
    QCOMPARE(admin({QStringLiteral("init")}).exitCode, 0);
    Run run = admin({QStringLiteral("seed-demo"), QStringLiteral("--patients"), QStringLiteral("60"), QStringLiteral("--doctors"),
                     QStringLiteral("1"), QStringLiteral("--weeks"), QStringLiteral("2"), QStringLiteral("--seed"), QStringLiteral("5")});
    QCOMPARE(run.exitCode, 0);
    const QString pdf = folder.filePath(QStringLiteral("terminarz.pdf"));
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (const auto &[weeks, pages] : {std::pair{1, 2}, std::pair{2, 4}, std::pair{4, 8}}) { // a page per three days
        run = admin({QStringLiteral("report"), QStringLiteral("schedule"), QStringLiteral("--weeks"), QString::number(weeks),
                     QStringLiteral("--date"), today.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("--pdf"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(20000));
        const QString details = QString::fromUtf8(info.readAll());
        QVERIFY2(details.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))), qPrintable(details));
        QVERIFY(details.contains(QStringLiteral("Terminarz")));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString printed = QString::fromUtf8(text.readAll());
        for (const char *expected : {"Terminarz dla Lekarza:", "Poniedziałek", "Sobota", "godzina", "Tydzień nr:", "08:00", "21:30"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(printed.contains(QStringLiteral("Strona: %1").arg(pages)));
        QVERIFY(printed.contains(monday.toString(QStringLiteral("dd.MM.yyyy"))));
        QVERIFY(printed.contains(QRegularExpression(QStringLiteral("\\w+ \\w+ - \\w+")))); // "surname first - note"
        QVERIFY(!printed.contains(QStringLiteral("Niedziela")));
    }

    run = admin({QStringLiteral("report"), QStringLiteral("schedule"), QStringLiteral("--weeks"), QStringLiteral("3"),
                 QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.contains(QStringLiteral("1, 2 albo 4")));
}

void TstAdmin::visitReportIsWrittenToPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestFolder folder;
    QCOMPARE(admin({QStringLiteral("init")}).exitCode, 0);
    Run run = admin({QStringLiteral("seed-demo"), QStringLiteral("--patients"), QStringLiteral("5"), QStringLiteral("--doctors"),
                     QStringLiteral("1"), QStringLiteral("--weeks"), QStringLiteral("1"), QStringLiteral("--visits"),
                     QStringLiteral("3"), QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    const QString pdf = folder.filePath(QStringLiteral("wizyta.pdf"));
    run = admin({QStringLiteral("report"), QStringLiteral("visit"), QStringLiteral("--visit"), QStringLiteral("1"),
                 QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAll());
    for (const char *expected : {"WIZYTA", "Przebieg wizyty", "RAZEM:", "zł", "czytelny podpis Pacjenta"})
        QVERIFY2(printed.contains(QString::fromUtf8(expected)), expected);

    run = admin({QStringLiteral("report"), QStringLiteral("visit"), QStringLiteral("--visit"), QStringLiteral("999"),
                 QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("Nie ma żadnych danych do wydrukowania.")), qPrintable(run.out));
    run = admin({QStringLiteral("report"), QStringLiteral("visit"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 2);
}

// The register's repairs: a dry run changes nothing, a real one does what it printed.
void TstAdmin::repairsRunHeadless()
{
    TestDatabase folder;
    {
        QString error;
        QSqlDatabase db = store::Connection::open(QStringLiteral("fixture"), folder.databasePath(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        db.transaction();
        QSqlQuery insert(db);
        for (const char *statement :
             {"insert into PACJENCI (ID, NAZWISKO, IMIE, ADDITIONAL, UBEZPIECZONY) values (1, 'NOWAK', 'JAN', 'T-1', 'F')",
              "insert into PACJENCI (ID, NAZWISKO, IMIE, ADDITIONAL, UBEZPIECZONY) values (2, 'NOWAK', 'JAN', 'T-1', 'F')",
              "insert into WIZYTY (ID, PACJENT, PACJENTINFO, FAKTUROWANA) values (1, 99, 'Nowak Jan', 'F')"})
            QVERIFY2(insert.exec(QString::fromLatin1(statement)), qPrintable(insert.lastError().text()));
        QVERIFY(db.commit());
    }
    store::Connection::close(QStringLiteral("fixture"));
    const QString database = folder.databasePath();
    const auto repair = [&](const char *what, bool dryRun) {
        QStringList arguments{QStringLiteral("repair"), QString::fromLatin1(what), QStringLiteral("--database"), database};
        if (dryRun)
            arguments << QStringLiteral("--dry-run");
        return admin(arguments);
    };

    // Two namesakes: the visit is left until the duplicate is gone.
    Run run = repair("orphans", true);
    QVERIFY2(run.exitCode == 0 && run.out.contains(QStringLiteral("Pasuje kilku Pacjentów (2): wizyta 1")), qPrintable(run.out));
    run = repair("duplicates", true);
    QVERIFY2(run.exitCode == 0 && run.out.contains(QStringLiteral("Do usunięcia: 2")), qPrintable(run.out));
    run = repair("duplicates", false);
    QVERIFY2(run.out.contains(QStringLiteral("Liczba usuniętych wielokrotnych zapisów: 1")), qPrintable(run.out));
    run = repair("orphans", true);
    QVERIFY2(run.exitCode == 0 && run.out.contains(QStringLiteral("wizyta 1 (Nowak Jan) -> pacjent 1")), qPrintable(run.out));
    run = repair("orphans", false);
    QVERIFY2(run.out.contains(QStringLiteral("Liczba powiązanych wizyt: 1")), qPrintable(run.out));
    run = repair("orphans", false);
    QVERIFY2(run.out.contains(QStringLiteral("Brak niepowiązanych wizyt.")), qPrintable(run.out));
    QCOMPARE(repair("everything", false).exitCode, 2);
}

void TstAdmin::badCallsSayWhat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "seed-demo";
    QTest::newRow("amount in words") << QStringList{"invoice", "words", "2312,19"} << 0
                                     << "dwa tysiące trzysta dwanaście zł dziewiętnaście gr.";
    QTest::newRow("not an amount") << QStringList{"invoice", "words", "dużo"} << 2 << "Niepoprawna kwota: dużo";
    QTest::newRow("unknown command") << QStringList{"drop"} << 2 << "Nieznane polecenie: drop";
    QTest::newRow("unknown option") << QStringList{"check", "--force", "1"} << 2 << "Nieznana opcja: --force";
    QTest::newRow("option without value") << QStringList{"init", "--database"} << 2 << "Brak wartości opcji --database";
    QTest::newRow("not a number") << QStringList{"seed-demo", "--patients", "dużo"} << 2
                                  << "Niepoprawna liczba w opcji --patients";
    QTest::newRow("no database") << QStringList{"check", "--database", "/nie/ma/takiej/bazy.fdb"} << 2
                                 << "Błąd w połączeniu do bazy SQL";
}

void TstAdmin::badCallsSayWhat()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    TestFolder folder;
    const Run run = admin(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(says), qPrintable(run.out));
}

// Eight runs into one empty database at once: one fills it, the others are refused before they
// write anything; nobody stops half-way.
void TstAdmin::concurrentSeedingThroughTheServer()
{
    QString why;
    QVERIFY2(FirebirdServer::ensureRunning(&why), qPrintable(why));
    ServerFolder server;
    const QString database = server.iniValue() + QStringLiteral("vortan.fdb");
    QString error;
    QVERIFY2(store::DatabaseCreator::createDelivered(database, &error), qPrintable(error));

    TestFolder folder;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 8; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(qEnvironmentVariable("VORTAN_BIN_DIR") + QStringLiteral("/vortan-admin"),
                       {QStringLiteral("seed-demo"), QStringLiteral("--patients"), QStringLiteral("1500"),
                        QStringLiteral("--doctors"), QStringLiteral("1"), QStringLiteral("--weeks"),
                        QStringLiteral("1"), QStringLiteral("--seed"), QString::number(i + 1),
                        QStringLiteral("--database"), database});
        runs.push_back(std::move(process));
    }
    int filled = 0;
    for (const auto &process : runs) {
        QVERIFY(process->waitForFinished(120000));
        const QString output = QString::fromUtf8(process->readAll());
        if (process->exitCode() == 0) {
            ++filled;
            continue;
        }
        QVERIFY2(output.contains(QStringLiteral("zawiera już pacjentów")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("Zapisane przed błędem")), qPrintable(output));
    }
    QCOMPARE(filled, 1);

    {
        QSqlDatabase db = store::Connection::open(QStringLiteral("seeded"), database, &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("select count(*), min(ID), max(ID) from PACJENCI")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1500);
        QCOMPARE(query.value(1).toInt(), 1);
        QCOMPARE(query.value(2).toInt(), 1500);
        QVERIFY(query.exec(QStringLiteral("select count(*) from LEKARZE")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }
    store::Connection::close(QStringLiteral("seeded"));
}

QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
