#include "openstore.h"
#include "practicefixture.h"

#include "reportcommands.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;

class TestManagementReportCommands : public QObject
{
    Q_OBJECT

private slots:
    void reportsRunWithoutAWindow_data();
    void reportsRunWithoutAWindow();
};

void TestManagementReportCommands::reportsRunWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // in the output or the errors
    QTest::addColumn<QString>("csvLine");
    QTest::newRow("debtors as CSV and PDF") << QStringList{QStringLiteral("debtors"), QStringLiteral("--csv"), QStringLiteral("@.csv"),
                                                           QStringLiteral("--pdf"), QStringLiteral("@.pdf")}
                                            << QByteArray() << 0 << QStringLiteral("(stron: 1)")
                                            << QStringLiteral("3;Zawada;Anna;ul. Polna 3;Gdańsk;63,00;50,00;-13,00");
    QTest::newRow("turnover of a patient") << QStringList{QStringLiteral("patient-turnover"), QStringLiteral("--patient"), QStringLiteral("3"),
                                                          QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"),
                                                          QStringLiteral("31.03.2026"), QStringLiteral("--csv"), QStringLiteral("@.csv")}
                                           << QByteArray() << 0 << QStringLiteral("(wierszy: 3)")
                                           << QStringLiteral("Cichy Piotr;11.03.2026;20,00;20,00;0,00");
    QTest::newRow("turnover without a patient") << QStringList{QStringLiteral("patient-turnover"), QStringLiteral("--patient"), QStringLiteral("0"),
                                                               QStringLiteral("--csv"), QStringLiteral("@.csv")}
                                                << QByteArray() << 2 << QStringLiteral("--patient") << QString();
    QTest::newRow("no output file") << QStringList{QStringLiteral("referrals")} << QByteArray() << 2
                                    << QStringLiteral("--pdf PLIK albo --csv PLIK") << QString();
    QTest::newRow("doctor's period, right password")
        << QStringList{QStringLiteral("doctor-visits"), QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"),
                       QStringLiteral("2026-03-31"), QStringLiteral("--doctor"), QStringLiteral("1"), QStringLiteral("--csv"), QStringLiteral("@.csv")}
        << QByteArray("tajne") << 0 << QStringLiteral("(wierszy: 8)") << QStringLiteral("lek. dent. Nowak Jan;10.03.2026;Kowalski Jan;100,00;99,99;-0,01");
    QTest::newRow("doctor's period, wrong password")
        << QStringList{QStringLiteral("doctor-visits"), QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--doctor"),
                       QStringLiteral("1"), QStringLiteral("--csv"), QStringLiteral("@.csv")}
        << QByteArray("tajna") << 1 << QStringLiteral("Brak uprawnień lub niepoprawne hasło.") << QString();
    QTest::newRow("statistics") << QStringList{QStringLiteral("statistics"), QStringLiteral("--from"), QStringLiteral("2026-03-01"),
                                               QStringLiteral("--to"), QStringLiteral("2026-03-31"), QStringLiteral("--age"), QStringLiteral("="),
                                               QStringLiteral("--years"), QStringLiteral("30"), QStringLiteral("--pdf"), QStringLiteral("@.pdf")}
                                << QByteArray() << 0 << QStringLiteral("Zgodnie z kryteriami: 1") << QString();
}

void TestManagementReportCommands::reportsRunWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, password);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, csvLine);
    QString database;
    {
        test::OpenStore practice;
        QString error;
        QVERIFY2(practice.isOpen() && test::seedPractice(practice.database(), &error), qPrintable(error));
        database = practice.folder.databasePath();
        QTemporaryDir output;
        for (QString &argument : arguments)
            argument.replace(u'@', output.filePath(QStringLiteral("raport")));
        arguments << QStringLiteral("--database") << database;
        qputenv("VORTAN_PASSWORD", password);
        QString text;
        QTextStream out(&text), err(&text);
        QCOMPARE(admin::reportCommand(arguments, out, err), status);
        qunsetenv("VORTAN_PASSWORD");
        QVERIFY2(text.contains(said), qPrintable(text));
        if (!csvLine.isEmpty()) {
            QFile csv(output.filePath(QStringLiteral("raport.csv")));
            QVERIFY(csv.open(QIODevice::ReadOnly));
            QVERIFY2(QString::fromUtf8(csv.readAll()).contains(csvLine + QStringLiteral("\r\n")), qPrintable(csvLine));
        }
    }
}

QTEST_MAIN(TestManagementReportCommands)
#include "tst_managementreportcommands.moc"
