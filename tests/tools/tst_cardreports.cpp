#include "openstore.h"
#include "reportcommands.h"
#include "sqltest.h"

#include <QProcess>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;

namespace {

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The card, questionnaire and history printouts written by the admin tool.
class TstCardReports : public QObject
{
    Q_OBJECT
private slots:
    void printoutsWithoutAWindow_data();
    void printoutsWithoutAWindow();
};

void TstCardReports::printoutsWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("card") << QStringList{"card", "--patient", "7"} << 0
                          << QStringList{"Karta Pacjenta", "NOWAK", "Notatka o pacjentce", "Notatka do karty", "Strona: 1"} << QStringList{};
    QTest::newRow("questionnaire") << QStringList{"questionnaire", "--patient", "7"} << 0
                                   << QStringList{"WYWIAD CHOROBOWY", "Czy choruje Pani na serce?", "od 2010"}
                                   << QStringList{"Notatka o pacjentce"};
    QTest::newRow("history") << QStringList{"history", "--patient", "7"} << 0
                             << QStringList{"Historia Pacjenta", "Stara wizyta", "Nowa wizyta", "Strona: 1"} << QStringList{};
    QTest::newRow("history, new only") << QStringList{"history", "--patient", "7", "--new"} << 0
                                       << QStringList{"Nowa wizyta"} << QStringList{"Stara wizyta", "Historia Pacjenta", "NOWAK"};
    QTest::newRow("card without chart") << QStringList{"card", "--patient", "8"} << 1 << QStringList{} << QStringList{};
    QTest::newRow("history of nobody") << QStringList{"history", "--patient", "4711"} << 1 << QStringList{} << QStringList{};
}

void TstCardReports::printoutsWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY, PLEC, UWAGI) values (7, 'NOWAK', 'ANNA', 'T', 'K', 'Notatka o pacjentce')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (8, 'BEZ', 'KARTY', 'F')"));
    exec(db, QStringLiteral("insert into KARTY (ID, PACJENT, TRZASKI, TRZESZCZENIA, BOLE, ZGRZYTANIE, ZACISKANIE, UCZULENIA, OBRZEKI,"
                            " POKRZYWKA, SWEDZENIE, DUSZNOSCI, UWAGI) values (3, 7, 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F',"
                            " 'Notatka do karty')"));
    exec(db, QStringLiteral("insert into WYWIAD (ID, PACJENT, NUMERPYTANIA, PYTANIE, ODPOWIEDZ, UWAGI) values (1, 7, 1,"
                            " 'Czy choruje Pani na serce?', 'TAK', 'od 2010')"));
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, GODZINA, PRZEBIEG, STATUS, FAKTUROWANA) values"
                            " (1, 7, 1, '2026-01-02', '09:00', 'Stara wizyta', 'S', 'F')"));
    exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, GODZINA, PRZEBIEG, STATUS, FAKTUROWANA) values"
                            " (2, 7, 2, '2026-02-03', '09:00', 'Nowa wizyta', 'N', 'F')"));

    const QString pdf = practice.folder.filePath(QStringLiteral("wydruk.pdf"));
    QString printed, problems;
    QTextStream out(&printed), err(&problems);
    QCOMPARE(admin::reportCommand(arguments + QStringList{"--pdf", pdf, "--database", practice.store.databaseString()}, out, err),
             status);
    if (status != 0) {
        QVERIFY(!problems.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    const QString text = pdfText(pdf);
    for (const QString &expected : shown)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
    for (const QString &absent : hidden)
        QVERIFY2(!text.contains(absent), qPrintable(absent));
    // A file is not the patient's card: nothing is marked printed.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from WIZYTY where STATUS = 'N'")).toInt(), 1);
}

QTEST_MAIN(TstCardReports)
#include "tst_cardreports.moc"
