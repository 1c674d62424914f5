#include "invoicefixture.h"
#include "messagelog.h"
#include "openstore.h"

#include "reports/windows/invoiceprintsettingswindow.h"
#include "reports/windows/printpreviewwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

namespace {

void writePosnetIni(const test::OpenStore &practice)
{
    QFile file(practice.folder.filePath(QStringLiteral("POSNET.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Thermal]\r\nPort=COM1\r\nSpeed=2\r\n");
}

QString drukowana(const test::OpenStore &practice)
{
    return test::scalar(practice.database(), QStringLiteral("select DRUKOWANA from FAKTURY where ID = 1")).toString();
}

} // namespace

class TestInvoicePrintSettings : public QObject
{
    Q_OBJECT

private slots:
    void openingState_data();
    void openingState();
    void markedOnlyAfterAPrintThatWentThrough();
    void previewRecordsNothing();
};

void TestInvoicePrintSettings::openingState_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("fiscalised");
    QTest::addColumn<bool>("posnetIni");
    QTest::addColumn<bool>("receiptWindow");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("fiscalEnabled");
    QTest::addColumn<bool>("fiscalTicked");
    QTest::addColumn<QString>("hint");

    QTest::newRow("never printed, no posnet.ini") << "N" << "F" << false << true << false << false << false << "posnet.ini";
    QTest::newRow("printed before: duplicate") << "D" << "F" << false << true << true << false << false << "posnet.ini";
    QTest::newRow("printed by hand is no duplicate") << "T" << "F" << false << true << false << false << false << "posnet.ini";
    QTest::newRow("posnet.ini, no receipt window") << "N" << "F" << true << false << false << false << false << "dostępny";
    QTest::newRow("posnet.ini and the receipt window") << "N" << "F" << true << true << false << true << true << "";
    QTest::newRow("receipt printed already") << "D" << "T" << true << true << true << true << false << "już paragon";
}

void TestInvoicePrintSettings::openingState()
{
    QFETCH(QString, printed);
    QFETCH(QString, fiscalised);
    QFETCH(bool, posnetIni);
    QFETCH(bool, receiptWindow);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::fillInvoice(practice.database(), printed);
    test::exec(practice.database(), QStringLiteral("update FAKTURY set STATUS = '") + fiscalised + QStringLiteral("'"));
    if (posnetIni)
        writePosnetIni(practice);

    InvoicePrintSettingsWindow window(&practice.store);
    window.setReceiptAvailable(receiptWindow);
    QVERIFY(window.openInvoice(1));
    QCOMPARE(window.objectName(), QStringLiteral("TPrintForm"));
    QVERIFY(!window.neutralMarksBox()->isChecked());
    QTEST(window.duplicateBox()->isChecked(), "duplicate");
    QTEST(window.fiscalBox()->isEnabled(), "fiscalEnabled");
    QTEST(window.fiscalBox()->isChecked(), "fiscalTicked");
    QFETCH(QString, hint);
    if (hint.isEmpty())
        QVERIFY(window.fiscalBox()->toolTip().isEmpty());
    else
        QVERIFY2(window.fiscalBox()->toolTip().contains(hint), qPrintable(window.fiscalBox()->toolTip()));
}

void TestInvoicePrintSettings::markedOnlyAfterAPrintThatWentThrough()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::fillInvoice(practice.database());
    writePosnetIni(practice);
    test::MessageLog messages;
    InvoicePrintSettingsWindow window(&practice.store);
    window.setReceiptAvailable(true);
    QVERIFY(window.openInvoice(1));
    QSignalSpy receipts(&window, &InvoicePrintSettingsWindow::receiptRequested);

    QTemporaryDir dir;
    QPrinter failing;
    failing.setOutputFormat(QPrinter::PdfFormat);
    failing.setOutputFileName(dir.filePath(QStringLiteral("brak/folderu/faktura.pdf")));
    QVERIFY(!window.printOn(failing));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].contains(QStringLiteral("Nie można rozpocząć drukowania")), qPrintable(messages.shown[0]));
    QCOMPARE(drukowana(practice), QStringLiteral("N"));
    QCOMPARE(receipts.count(), 0);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("faktura.pdf"));
    printer.setOutputFileName(path);
    printer.setCopyCount(2); // as a printer dialog may leave it
    QVERIFY(window.printOn(printer));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(drukowana(practice), QStringLiteral("D"));
    QCOMPARE(receipts.count(), 1);
    QCOMPARE(receipts.at(0).at(0).toInt(), 1);
    QVERIFY(window.duplicateBox()->isChecked());

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(info.waitForFinished(60000));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(pages)); // original + copy

    // The next print is a duplicate, and the receipt is not offered twice.
    QVERIFY(window.printOn(printer));
    QCOMPARE(receipts.count(), 1);
}

void TestInvoicePrintSettings::previewRecordsNothing()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::fillInvoice(practice.database(), QStringLiteral("D"));
    test::MessageLog messages;
    InvoicePrintSettingsWindow window(&practice.store);
    QVERIFY(window.openInvoice(1));
    window.showPreview();
    PrintPreviewWindow *preview = PrintPreviewWindow::shared();
    QCOMPARE(preview->pageCount(), 1);
    QCOMPARE(preview->report().title, QStringLiteral("Faktura VAT 7/2026"));
    preview->close();
    QCOMPARE(drukowana(practice), QStringLiteral("D"));
    QVERIFY(messages.shown.isEmpty());

    test::exec(practice.database(), QStringLiteral("delete from FAKTURY"));
    QVERIFY(!window.openInvoice(1));
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_MAIN(TestInvoicePrintSettings)
#include "tst_invoiceprintsettings.moc"
