#include "openstore.h"

#include "configcommand.h"

#include <QtTest>

using namespace vortan;

class TstConfigCommand : public QObject
{
    Q_OBJECT
private slots:
    void setsGetsAndRefuses_data();
    void setsGetsAndRefuses();
};

void TstConfigCommand::setsGetsAndRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed"); // standard output, or the message on standard error

    QTest::newRow("set a name") << QStringList{"set", "OWNER", "Gabinet Żółć"} << 0 << "OWNER=Gabinet Żółć\n";
    QTest::newRow("set the slot length") << QStringList{"set", "timeslice", "15"} << 0 << "TIMESLICE=15\n";
    QTest::newRow("get a flag") << QStringList{"get", "CONFIRMDELETE"} << 0 << "F\n";
    QTest::newRow("slot length the book cannot draw")
        << QStringList{"set", "TIMESLICE", "45"} << 1 << "TIMESLICE: dozwolone wartości to 10, 12, 15, 20, 30, 60.\n";
    QTest::newRow("end before start")
        << QStringList{"set", "ENDHOUR", "06:00"} << 1 << "Godzina zakończenia pracy musi być późniejsza niż godzina rozpoczęcia.\n";
    QTest::newRow("a column the practice does not set")
        << QStringList{"set", "BACKUPPATH", "/tmp"} << 2 << "Nieznany klucz konfiguracji: BACKUPPATH\nKlucze: vortan-admin config show\n";
}

void TstConfigCommand::setsGetsAndRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, printed);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(admin::configCommandOn(practice.database(), args, outStream, errStream), status);
    outStream.flush();
    errStream.flush();
    QCOMPARE(status == 0 ? out : err, printed);
    if (args.first() == QLatin1String("set") && status == 0) {
        QString again, none;
        QTextStream againStream(&again), noneStream(&none);
        QCOMPARE(admin::configCommandOn(practice.database(), {QStringLiteral("get"), args.at(1)}, againStream, noneStream), 0);
        againStream.flush();
        QCOMPARE(again, args.at(2) + QLatin1Char('\n'));
    }
}

QTEST_GUILESS_MAIN(TstConfigCommand)
#include "tst_configcommand.moc"
