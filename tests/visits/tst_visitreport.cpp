#include "openstore.h"
#include "sqltest.h"

#include "reports/reportrenderer.h"
#include "visits/visitreport.h"
#include "visits/visitsheet.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;
using visits::VisitSheet;

namespace {

QString pdfText(const RenderedReport &report)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wizyta.pdf"));
    QString error;
    if (!writePdf(report, path, &error))
        return QStringLiteral("PDF: ") + error;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Two visits of one patient: the first with its doctor and two cost lines, the second with no
// doctor, no number and no lines.
void addVisits(const QSqlDatabase &db)
{
    test::exec(db, QStringLiteral("update Cfg set OWNER = 'Gabinet Stomatologiczny Uśmiech', OWNERL2 = 'ul. Długa 5', "
                                  "OWNERL3 = 'Kraków', PROGINFO = 'VORTAN 4.3'"));
    test::exec(db, QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, TYTULLEKARZA, POZIOM) "
                                  "values (1, 3, 'Anna Nowak', 'lek. dent.', 0)"));
    test::exec(db, QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (7, 'ŻAK', 'ŁUCJA', 'F')"));
    test::exec(db, QStringLiteral(
        "insert into WIZYTY (ID, LP, PACJENT, LEKARZ, PACJENTINFO, DATA, GODZINA, PRZEBIEG, FAKTUROWANA, WINIEN, WPLATA, SALDO) "
        "values (11, 1, 7, 3, 'ŻAK ŁUCJA', '2026-12-07', '09:30:00', 'Ząb 16: leczenie kanałowe, opatrunek.', 'F', "
        "1234.5, 1000, -234.5)"));
    test::exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN) "
                                  "values (21, 11, 7, 2, 'Znieczulenie', 234.5)"));
    test::exec(db, QStringLiteral("insert into KOSZTY (ID, WIZYTA, PACJENT, LP, OPIS, WINIEN) "
                                  "values (22, 11, 7, 1, 'Leczenie kanałowe', 1000)"));
    test::exec(db, QStringLiteral(
        "insert into WIZYTY (ID, LP, PACJENT, LEKARZ, PACJENTINFO, DATA, GODZINA, PRZEBIEG, FAKTUROWANA, WINIEN, WPLATA, SALDO) "
        "values (12, null, 7, null, 'ŻAK ŁUCJA', '2026-12-08', '10:00:00', 'Kontrola.', 'F', 0, 0, 0)"));
}

} // namespace

class TestVisitReport : public QObject
{
    Q_OBJECT

private slots:
    void sheetReadsTheVisitItsLinesAndItsOwnDoctor();
    void printedSheetShowsTheVisit();
    void unknownVisitIsNothingToPrint();
};

void TestVisitReport::sheetReadsTheVisitItsLinesAndItsOwnDoctor()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    addVisits(practice.database());
    QString error;
    const std::optional<VisitSheet> first = VisitSheet::read(practice.database(), 11, &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(first->title(), QStringLiteral("Wydruk Wizyty nr: 1"));
    QCOMPARE(first->doctorTitle + QLatin1Char(' ') + first->doctorName, QStringLiteral("lek. dent. Anna Nowak"));
    QCOMPARE(first->lines.size(), 2);
    QCOMPARE(first->lines.at(0).description, QStringLiteral("Leczenie kanałowe")); // LP order
    QCOMPARE(first->owed, Money::fromDouble(1234.5));
    QCOMPARE(first->description, QStringLiteral("Ząb 16: leczenie kanałowe, opatrunek."));
    QCOMPARE(first->owner, QStringLiteral("Gabinet Stomatologiczny Uśmiech"));

    // Read after a visit with a doctor, a visit without one has none.
    const std::optional<VisitSheet> second = VisitSheet::read(practice.database(), 12, &error);
    QVERIFY2(second, qPrintable(error));
    QVERIFY(second->doctorName.isEmpty() && second->doctorTitle.isEmpty());
    QCOMPARE(second->title(), QStringLiteral("Wydruk Wizyty"));
    QVERIFY(second->lines.isEmpty());
}

void TestVisitReport::printedSheetShowsTheVisit()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    addVisits(practice.database());
    QString error;
    const RenderedReport first = visitReport(*VisitSheet::read(practice.database(), 11, &error), QDateTime(QDate(2026, 12, 9), QTime(14, 5)));
    const RenderedReport second = visitReport(*VisitSheet::read(practice.database(), 12, &error), QDateTime(QDate(2026, 12, 9), QTime(14, 6)));
    QCOMPARE(first.title, QStringLiteral("Wydruk Wizyty nr: 1"));
    QCOMPARE(first.pages.size(), 1);
    QCOMPARE(second.title, QStringLiteral("Wydruk Wizyty"));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = pdfText(first);
    for (const QString &expected :
         {QStringLiteral("WIZYTA"), QStringLiteral("09.12.2026 14:05"), QStringLiteral("lek. dent. Anna Nowak"),
          QStringLiteral("VORTAN 4.3"), QStringLiteral("Gabinet Stomatologiczny Uśmiech"), QStringLiteral("ul. Długa 5"),
          QStringLiteral("Numer"), QStringLiteral("Pacjent"), QStringLiteral("ŻAK ŁUCJA"), QStringLiteral("07.12.2026"),
          QStringLiteral("09:30"), QStringLiteral("Przebieg wizyty"), QStringLiteral("Ząb 16: leczenie kanałowe, opatrunek."),
          QStringLiteral("Leczenie kanałowe"), QStringLiteral("1 000,00 zł"), QStringLiteral("Znieczulenie"),
          QStringLiteral("234,50 zł"), QStringLiteral("RAZEM:"), QStringLiteral("1 234,50 zł"), QStringLiteral("- 234,50 zł"),
          QStringLiteral("Warunkiem udzielenia gwarancji na usługi medyczne są wizyty kontrolne co sześć miesięcy."),
          QStringLiteral("czytelny podpis Pacjenta")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
    QCOMPARE(text.count(QStringLiteral("WIZYTA")), 1);
    QVERIFY(text.indexOf(QStringLiteral("Leczenie kanałowe")) < text.indexOf(QStringLiteral("Znieczulenie")));

    const QString without = pdfText(second);
    QVERIFY2(without.contains(QStringLiteral("Kontrola.")) && without.contains(QStringLiteral("RAZEM:")), qPrintable(without));
    QVERIFY2(!without.contains(QStringLiteral("Anna Nowak")), qPrintable(without));
    QVERIFY2(!without.contains(QStringLiteral("Znieczulenie")), qPrintable(without));
}

void TestVisitReport::unknownVisitIsNothingToPrint()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    QString error;
    QVERIFY(!VisitSheet::read(practice.database(), 99, &error));
    QCOMPARE(error, VisitSheet::NothingToPrint);
}

QTEST_MAIN(TestVisitReport)
#include "tst_visitreport.moc"
