#include "invoicefixture.h"
#include "openstore.h"
#include "reportcommands.h"

#include <QProcess>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;

// "vortan-admin report invoice": the printout without a window, marking nothing.
class TstInvoiceReportCommand : public QObject
{
    Q_OBJECT
private slots:
    void invoiceWrittenAsPdf_data();
    void invoiceWrittenAsPdf();
};

void TstInvoiceReportCommand::invoiceWrittenAsPdf_data()
{
    QTest::addColumn<QStringList>("copy");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pages");
    QTest::newRow("as the preview") << QStringList{} << 0 << 1;
    QTest::newRow("original") << QStringList{"--copy", "original"} << 0 << 1;
    QTest::newRow("original and copy") << QStringList{"--copy", "both"} << 0 << 2;
    QTest::newRow("unknown pass") << QStringList{"--copy", "trzy"} << 2 << 0;
    QTest::newRow("no such invoice") << QStringList{"--invoice", "42"} << 1 << 0;
}

void TstInvoiceReportCommand::invoiceWrittenAsPdf()
{
    QFETCH(QStringList, copy);
    QFETCH(int, status);
    QFETCH(int, pages);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    fillInvoice(practice.database(), QStringLiteral("T"));
    const QString pdf = practice.folder.filePath(QStringLiteral("faktura.pdf"));
    QStringList args{QStringLiteral("invoice"), QStringLiteral("--database"), practice.store.databaseString(),
                     QStringLiteral("--pdf"), pdf};
    if (!copy.contains(QStringLiteral("--invoice")))
        args << QStringLiteral("--invoice") << QStringLiteral("1");
    args << copy;
    QString printed, problems;
    QTextStream out(&printed), err(&problems);
    QCOMPARE(admin::reportCommand(args, out, err), status);
    err.flush();
    if (status != 0) {
        QVERIFY(!problems.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(content.count(QStringLiteral("Faktura VAT")), pages);
    QVERIFY(!content.contains(QStringLiteral("DUPLIKAT"))); // marked by hand, not printed by us
    QCOMPARE(scalar(practice.database(), QStringLiteral("select DRUKOWANA from FAKTURY where ID = 1")).toString(),
             QStringLiteral("T"));
}

QTEST_MAIN(TstInvoiceReportCommand)
#include "tst_invoicereportcommand.moc"
