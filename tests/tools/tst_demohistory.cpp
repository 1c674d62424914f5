#include "demoseeder.h"
#include "store/connection.h"
#include "testfolder.h"

#include "core/money.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace vortan;
using namespace Qt::StringLiterals;

class TstDemoHistory : public QObject
{
    Q_OBJECT
private slots:
    void historyAddsUp();
};

namespace {
int number(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return -1;
    }
    return query.value(0).toInt();
}
} // namespace

// Every visit owes what its lines say, its balance is paid - owed, and the coded entries, photos
// and numbers belong to it.
void TstDemoHistory::historyAddsUp()
{
    test::TestDatabase folder;
    QString error;
    const QString name = u"history"_s;
    {
        QSqlDatabase db = store::Connection::open(name, folder.databasePath(), &error);
        QVERIFY2(db.isOpen(), qPrintable(error));
        admin::SeedOptions options;
        options.patients = 60;
        options.doctors = 2;
        options.weeks = 0;
        options.visits = 400;
        options.batchRows = 70; // several commits, each ending on a whole visit
        options.imagesFolder = QDir(folder.path()).filePath(u"IMG"_s);
        options.today = QDate(2025, 3, 14);
        const admin::SeedResult result = admin::DemoSeeder::seed(db, options);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.visits, 400);
        QCOMPARE(number(db, u"select count(*) from WIZYTY"_s), 400);
        QCOMPARE(number(db, u"select count(*) from KOSZTY"_s), result.costLines);
        QCOMPARE(number(db, u"select (select count(*) from ROZPOZNANIA) + (select count(*) from LECZENIE) + "
                            "(select count(*) from MATERIALY) from RDB$DATABASE"_s),
                 result.codedEntries);
        QVERIFY(result.costLines >= 400);

        QSqlQuery visits(db);
        QVERIFY(visits.exec(u"select w.ID, w.WINIEN, w.WPLATA, w.SALDO, "
                            "(select sum(cast(k.WINIEN as numeric(18,4))) from KOSZTY k where k.WIZYTA = w.ID), "
                            "(select count(*) from KOSZTY k where k.WIZYTA = w.ID and k.PACJENT = w.PACJENT), "
                            "(select count(*) from KOSZTY k where k.WIZYTA = w.ID) from WIZYTY w"_s));
        int debts = 0;
        while (visits.next()) {
            const Money owed = Money::fromDouble(visits.value(1).toDouble());
            const Money paid = Money::fromDouble(visits.value(2).toDouble());
            const Money balance = Money::fromDouble(visits.value(3).toDouble());
            QCOMPARE(owed, Money::fromDouble(visits.value(4).toDouble()));
            QCOMPARE(balance, paid - owed);
            QCOMPARE(visits.value(5).toInt(), visits.value(6).toInt()); // lines of the visit's patient
            if (balance < Money())
                ++debts;
        }
        QVERIFY2(debts > 0 && debts < 400 / 3, qPrintable(QString::number(debts)));

        // Numbers run 1, 2, 3 ... per patient in date order.
        QCOMPARE(number(db, u"select count(*) from WIZYTY a join WIZYTY b on a.PACJENT = b.PACJENT and a.LP < b.LP "
                            "where a.DATA > b.DATA"_s),
                 0);
        QCOMPARE(number(db, u"select count(*) from (select PACJENT from WIZYTY group by PACJENT "
                            "having max(LP) <> count(*))"_s),
                 0);
        // Every coded entry has its tagged line in the description.
        QCOMPARE(number(db, u"select count(*) from ROZPOZNANIA r join WIZYTY w on w.ID = r.WIZYTA "
                            "where position('|R| ' || trim(r.OPIS) || ';' in w.PRZEBIEG) = 0"_s),
                 0);
        // Cost lines come from the catalogue with its prices and rates.
        QCOMPARE(number(db, u"select count(*) from KOSZTY k left join KATALOG c on c.KOD = k.KOD "
                            "where c.ID is null or c.CENA <> k.WINIEN or c.VAT <> k.VAT"_s),
                 0);
        QVERIFY(number(db, u"select count(*) from KATALOG where VAT = 'zw'"_s) > number(db, u"select count(*) from KATALOG where VAT <> 'zw'"_s));
        QCOMPARE(number(db, u"select count(*) from KATALOG where VAT = '23' and abs(NETTO * 1.23 - CENA) > 0.01"_s), 0);
        // Photographs: rows naming files that exist.
        QCOMPARE(number(db, u"select count(*) from ZDJECIA"_s), result.photos);
        QSqlQuery photos(db);
        QVERIFY(photos.exec(u"select ZDJECIE from ZDJECIA"_s));
        while (photos.next())
            QVERIFY(QFileInfo::exists(photos.value(0).toString()));
        QVERIFY(number(db, u"select count(*) from WIZYTY where DATA > '2025-03-14' or DATA < '2015-03-14'"_s) == 0);
    }
    store::Connection::close(name);
}

QTEST_GUILESS_MAIN(TstDemoHistory)
#include "tst_demohistory.moc"
