#include "openstore.h"
#include "sqltest.h"

#include "invoicecommands.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::test;

// The accountant's invoice list and the demonstration invoices.
class TstInvoiceCommands : public QObject
{
    Q_OBJECT
private slots:
    void seededInvoicesAreListedPerRate();
};

void TstInvoiceCommands::seededInvoicesAreListedPerRate()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (1, 'Żak; i syn', 'Łucja', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (2, 'Nowak', 'Jan', 'F')"));
    exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (3, 'Bąk', 'Ewa', 'F')"));
    exec(db, QStringLiteral("update Cfg set FAKTURANUMBERMASK = 'N/MM/RRRR', OWNERVATPAYER = 'T'"));
    int id = 1;
    for (int patient : {1, 2, 3}) {
        const int visit = id++;
        exec(db, QStringLiteral("insert into WIZYTY (ID, PACJENT, LP, DATA, FAKTUROWANA) values (%1, %2, 1, '3/%2/2026', 'F')")
                     .arg(visit).arg(patient));
        exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP) "
                                "values (%1, %2, %3, 1, 'Wypełnienie', 123, '23', '-')").arg(id++).arg(visit).arg(patient));
        exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN, VAT, TMP) "
                                "values (%1, %2, %3, 2, 'Przegląd', 50, '', '-')").arg(id++).arg(visit).arg(patient));
    }

    const admin::InvoiceSeedResult seeded = admin::seedInvoices(db);
    QVERIFY2(seeded.error.isEmpty(), qPrintable(seeded.error));
    QCOMPARE(seeded.invoices, 2); // every second patient
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from KOSZTY where TMP = 'V'")).toInt(), 4);

    int rows = 0;
    QString error;
    const QString csv = admin::invoiceListCsv(db, QDate(2026, 3, 1), QDate(2026, 3, 31), &rows, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows, 2);
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("Numer;Data wystawienia;Data sprzedaży;Nabywca;Stawka VAT;Netto;VAT;Brutto"));
    QCOMPARE(lines[1], QStringLiteral("1/03/2026;01.03.2026;01.03.2026;\"Żak; i syn Łucja\";23;100,00;23,00;123,00"));
    QCOMPARE(lines[2], QStringLiteral("1/03/2026;01.03.2026;01.03.2026;\"Żak; i syn Łucja\";zw;50,00;0,00;50,00"));
    QVERIFY(lines[3].startsWith(QStringLiteral("2/03/2026;03.03.2026;03.03.2026;Bąk Ewa;23;")));

    QVERIFY(admin::invoiceListCsv(db, QDate(2026, 4, 1), QDate(2026, 4, 30), &rows, &error).count(u'\n') == 1);
    QCOMPARE(rows, 0);
}

QTEST_GUILESS_MAIN(TstInvoiceCommands)
#include "tst_invoicecommands.moc"
