/*
 * Tests invoice numbering. Numbering::codeText pads a number into the stored code,
 * InvoiceRepository::numberFor expands a mask into the printed number, and Numbering::nextNumber
 * finds the next number for the yearly or monthly mode from the invoices already stored.
 * InvoiceRepository::create and renumber tie these together with the settings kept in Cfg. Each
 * database test starts from a fresh OpenStore and writes FAKTURY rows straight in with addInvoice.
 */
#include "openstore.h"
#include "sqltest.h"

#include "billing/invoicenumbering.h"
#include "billing/invoicerepository.h"
#include "store/transaction.h"

#include <QtTest>

using namespace vortan;
using namespace vortan::billing;
using namespace vortan::test;

namespace {

// Stores a paid invoice for patient 1; on failure QVERIFY2 returns only from this helper, so the
// calling test carries on and fails on its later checks.
void addInvoice(const QSqlDatabase &db, int id, const QString &code, const QDate &sale, const QDate &issue)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into FAKTURY (ID, PACJENT, CODENUMBER, DATASPRZEDAZY, DATAWYSTAWIENIA, "
                                 "ZAPLACONO) values (?, 1, ?, ?, ?, 'T')"));
    query.addBindValue(id);
    query.addBindValue(code);
    query.addBindValue(sale);
    query.addBindValue(issue);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Reads dd.MM.yyyy text; anything else gives an invalid QDate.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class TstInvoiceNumbering : public QObject
{
    Q_OBJECT
private slots:
    void formatted_data();
    void formatted();
    void nextNumber_data();
    void nextNumber();
    void createdInvoicesNeverShareIdOrNumber();
    void renumberedWithPanelSettings();
};

void TstInvoiceNumbering::formatted_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("insidePanel");
    QTest::addColumn<QString>("expected");
    // An empty pattern is numbered as N/RRRR.
    QTest::newRow("empty pattern: yearly") << "" << "" << false << "7/2026";
    QTest::newRow("N/RRRR") << "N/RRRR" << "" << false << "7/2026";
    QTest::newRow("N/MM/RRRR") << "N/MM/RRRR" << "" << false << "7/03/2026";
    QTest::newRow("RRRR/MM/N") << "RRRR/MM/N" << "" << false << "2026/03/7";
    QTest::newRow("RRRR-N/MM") << "RRRR-N/MM" << "" << false << "2026-7/03";
    QTest::newRow("N/MM-RRRR") << "N/MM-RRRR" << "" << false << "7/03-2026";
    // Mask letters match in any case: pr becomes the prefix, and sf leaves nothing, keeping the
    // space before it.
    QTest::newRow("letters in any case") << "pr n/mm/rrrr sf" << "FV" << false << "FV 7/03/2026 ";
    QTest::newRow("prefix before N") << "PRN/RRRR" << "FV" << false << "FV7/2026";
    // A one-letter prefix is dropped outside the panel and shown inside it.
    QTest::newRow("one-letter prefix left out") << "PRN/RRRR" << "F" << false << "7/2026";
    QTest::newRow("one-letter prefix shown in the panel") << "PRN/RRRR" << "F" << true << "F7/2026";
    // Every N is replaced, the one in "Nr" too, giving "7r".
    QTest::newRow("other text copied") << "Nr N (RRRR)" << "" << false << "7r 7 (2026)";
}

void TstInvoiceNumbering::formatted()
{
    QFETCH(QString, pattern);
    QFETCH(QString, prefix);
    QFETCH(bool, insidePanel);
    QFETCH(QString, expected);
    Invoice invoice;
    invoice.codeNumber = Numbering::codeText(7);
    invoice.issueDate = d("14.03.2026");
    // codeText right-aligns the number in ten characters.
    QCOMPARE(invoice.codeNumber, QStringLiteral("         7"));
    QCOMPARE(InvoiceRepository::numberFor(invoice, {QStringLiteral("R"), pattern, prefix, QString()}, insidePanel),
             expected);
}

void TstInvoiceNumbering::nextNumber_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("stored"); // code|sale|issue
    QTest::addColumn<QDate>("issue");
    QTest::addColumn<int>("expected");
    QTest::newRow("first invoice of the year") << "R" << QStringList() << d("02.01.2026") << 1;
    QTest::newRow("yearly continues")
        << "R" << QStringList{"         1|05.01.2026|05.01.2026", "         2|10.02.2026|10.02.2026"} << d("01.03.2026")
        << 3;
    // Invoice 6 was sold in 2025 but issued in 2026, so it counts in 2026 and the next number is
    // 7.
    QTest::newRow("back-dated invoice keeps its number")
        << "R" << QStringList{"         5|05.03.2026|05.03.2026", "         6|28.12.2025|02.01.2026"}
        << d("03.03.2026") << 7;
    QTest::newRow("greatest number, not the last issued")
        << "R" << QStringList{"         9|05.01.2026|05.01.2026", "         3|06.01.2026|06.01.2026"}
        << d("07.01.2026") << 10;
    // Codes are compared as numbers, so 10 beats 9 whether or not the code is padded.
    QTest::newRow("numbers compared as numbers") << "R" << QStringList{"9|05.01.2026|05.01.2026", "        10|06.01.2026|06.01.2026"}
                                                 << d("07.01.2026") << 11;
    QTest::newRow("turn of the year restarts")
        << "R" << QStringList{"        40|31.12.2025|31.12.2025"} << d("01.01.2026") << 1;
    QTest::newRow("monthly: turn of the month restarts")
        << "M" << QStringList{"        12|31.01.2026|31.01.2026"} << d("01.02.2026") << 1;
    QTest::newRow("monthly continues within the month")
        << "M" << QStringList{"        12|31.01.2026|31.01.2026", "         4|01.02.2026|01.02.2026"}
        << d("28.02.2026") << 5;
    QTest::newRow("monthly: turn of the year")
        << "M" << QStringList{"         8|31.12.2025|31.12.2025"} << d("01.01.2026") << 1;
    // Issued in March though sold in February, invoice 3 counts in March, so the next number is 4.
    QTest::newRow("monthly: sale in the month, issued later, still counts")
        << "M" << QStringList{"         3|27.02.2026|02.03.2026"} << d("05.03.2026") << 4;
    QTest::newRow("unknown mode letter numbers yearly")
        << "X" << QStringList{"         2|01.01.2026|01.01.2026"} << d("01.06.2026") << 3;
    QTest::newRow("empty mode numbers yearly")
        << "" << QStringList{"         2|01.01.2026|01.01.2026"} << d("01.06.2026") << 3;
    // Empty and non-numeric codes are ignored.
    QTest::newRow("an empty or foreign code is skipped")
        << "R" << QStringList{"|01.01.2026|01.01.2026", "abc|02.01.2026|02.01.2026", "         2|03.01.2026|03.01.2026"}
        << d("04.01.2026") << 3;
}

void TstInvoiceNumbering::nextNumber()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, stored);
    QFETCH(QDate, issue);
    QFETCH(int, expected);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    int id = 1;
    for (const QString &row : stored) {
        const QStringList parts = row.split(u'|');
        addInvoice(practice.database(), id++, parts[0], d(qPrintable(parts[1])), d(qPrintable(parts[2])));
    }
    QString error;
    // nextNumber is called with a write transaction held open on the same database.
    store::WriteTransaction write(practice.database());
    const std::optional<int> next = Numbering::nextNumber(practice.database(), Numbering::modeOf(mode), issue, &error);
    QVERIFY2(next, qPrintable(error));
    QCOMPARE(*next, expected);
}

void TstInvoiceNumbering::createdInvoicesNeverShareIdOrNumber()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    // Monthly numbering with the N/MM/RRRR mask for the invoices created below.
    exec(db, QStringLiteral("update Cfg set FAKTURANUMBERMODE = 'M', FAKTURANUMBERMASK = 'N/MM/RRRR'"));
    // A back-dated invoice of this month, and lines left behind by an invoice 3 that is gone.
    addInvoice(db, 2, Numbering::codeText(4), d("20.02.2026"), d("02.03.2026"));
    exec(db, QStringLiteral("insert into FPOZYCJE (ID, FAKTURA, LP) values (1, '3', 1)"));

    InvoiceRepository invoices(&practice.store);
    QString error;
    const std::optional<Invoice> first = invoices.create({1, d("10.03.2026"), QStringLiteral("Kraków"), true}, &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(first->id, 4); // not 3: the stray line would join it
    // Number 5, because the back-dated invoice with code 4 was issued in March, the same month as
    // this one.
    QCOMPARE(first->codeNumber, Numbering::codeText(5));
    QCOMPARE(first->number, QStringLiteral("5/03/2026"));
    // The last create argument sets the kind: true gives 'F', false gives 'R'.
    QCOMPARE(first->kind, QStringLiteral("F"));

    const std::optional<Invoice> second = invoices.create({1, d("10.03.2026"), QString(), false}, &error);
    QVERIFY2(second, qPrintable(error));
    QCOMPARE(second->id, 5);
    QCOMPARE(second->number, QStringLiteral("6/03/2026"));
    QCOMPARE(second->kind, QStringLiteral("R"));

    const std::optional<Invoice> stored = invoices.load(second->id, &error);
    QVERIFY2(stored, qPrintable(error));
    QCOMPARE(stored->number, second->number);
    QCOMPARE(stored->codeNumber, second->codeNumber);
    // A created invoice starts paid 'T', printed 'N', with payment form 'G'.
    QCOMPARE(stored->paid, QStringLiteral("T"));
    QCOMPARE(stored->printed, QStringLiteral("N"));
    QCOMPARE(stored->paymentForm, QStringLiteral("G"));
}

void TstInvoiceNumbering::renumberedWithPanelSettings()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    InvoiceRepository invoices(&practice.store);
    QString error;
    // An invoice issued last year keeps its year when renumbered now.
    std::optional<Invoice> invoice = invoices.create({1, d("30.12.2025"), QString(), true}, &error);
    QVERIFY2(invoice, qPrintable(error));
    // renumber applies the given mode, mask and prefix to the invoice in place, writes it, and
    // stores the settings that numberingSettings reads back.
    const store::WriteResult written =
        invoices.renumber(*invoice, {QStringLiteral("M"), QStringLiteral("PR/N/MM/RRRR"), QStringLiteral("FV"), {}});
    QVERIFY2(written.ok(), qPrintable(written.message));
    // First in December 2025 under monthly numbering, so 1, formatted with the month and year of
    // the issue date.
    QCOMPARE(invoice->number, QStringLiteral("FV/1/12/2025"));
    QCOMPARE(invoice->numberMode, QStringLiteral("M"));
    const std::optional<NumberingSettings> settings = invoices.numberingSettings(&error);
    QVERIFY(settings);
    QCOMPARE(settings->mask, QStringLiteral("PR/N/MM/RRRR"));
    QCOMPARE(settings->mode, QStringLiteral("M"));
    QCOMPARE(invoices.load(invoice->id)->number, QStringLiteral("FV/1/12/2025"));
}

QTEST_GUILESS_MAIN(TstInvoiceNumbering)
#include "tst_invoicenumbering.moc"
