#include "messagelog.h"
#include "openstore.h"

#include "store/transaction.h"
#include "visits/windows/historywindow.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

struct History
{
    OpenStore practice;
    MessageLog messages;
    int patient = 0;
    QList<int> visits;

    // A patient with one entry printed and two new ones.
    explicit History(const QStringList &statuses = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N")})
    {
        patient = practice.store.insert(QStringLiteral("PACJENCI"), {{QStringLiteral("NAZWISKO"), QStringLiteral("Nowak")},
                                                                     {QStringLiteral("IMIE"), QStringLiteral("Jan")},
                                                                     {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")}})
                      .id;
        for (int i = 0; i < statuses.size(); ++i)
            visits << practice.store.insert(QStringLiteral("WIZYTY"), {{QStringLiteral("PACJENT"), patient},
                                                                       {QStringLiteral("DATA"), QDate(2026, 1, 1).addDays(i)},
                                                                       {QStringLiteral("GODZINA"), QTime(9, 0)},
                                                                       {QStringLiteral("LP"), i + 1},
                                                                       {QStringLiteral("PRZEBIEG"), QStringLiteral("Wizyta %1").arg(i)},
                                                                       {QStringLiteral("STATUS"), statuses.at(i)},
                                                                       {QStringLiteral("FAKTUROWANA"), QStringLiteral("F")}})
                          .id;
    }
    QStringList statuses() const
    {
        const QSqlDatabase db = practice.database();
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select STATUS from WIZYTY where PACJENT = ? order by ID"));
        query.addBindValue(patient);
        QStringList found;
        if (query.exec())
            while (query.next())
                found << query.value(0).toString();
        return found;
    }
};

} // namespace

class TstHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void openingEnablesWhatApplies();
    void statusToggledByHand();
    void printedEntriesMarkedOnlyAfterAGoodPrint_data();
    void printedEntriesMarkedOnlyAfterAGoodPrint();
    void visitWithoutPatientOpensNoHistory();
    void newEntriesLandOnTheirLinesWhateverTheView();
};

void TstHistoryWindow::openingEnablesWhatApplies()
{
    History allNew({QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")});
    QVERIFY(allNew.practice.isOpen());
    HistoryWindow window(&allNew.practice.store);
    QVERIFY(window.openPatient(allNew.patient));
    QCOMPARE(window.objectName(), QStringLiteral("THistoriaForm"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Historia Pacjenta: Nowak Jan - VORTAN DEMO"));
    QCOMPARE(window.countText(), QStringLiteral("3"));
    QVERIFY(window.button(QStringLiteral("Drukuj Całość"))->isEnabled());
    QVERIFY(!window.button(QStringLiteral("Dodrukuj Nowe"))->isEnabled()); // nothing is on the card yet
    QVERIFY(window.viewButton(PatientHistory::View::OldOnly)->isEnabled());

    window.showView(PatientHistory::View::OldOnly);
    QCOMPARE(window.countText(), QStringLiteral("0"));
    window.showView(PatientHistory::View::NewOnly);
    QCOMPARE(window.countText(), QStringLiteral("3"));

    History none{QStringList()};
    HistoryWindow empty(&none.practice.store);
    QVERIFY(empty.openPatient(none.patient));
    QCOMPARE(empty.countText(), QStringLiteral("0"));
    for (const char *caption : {"Drukuj Całość", "Dodrukuj Nowe"})
        QVERIFY(!empty.button(QString::fromUtf8(caption))->isEnabled());
    QVERIFY(!empty.viewButton(PatientHistory::View::All)->isEnabled());
}

void TstHistoryWindow::statusToggledByHand()
{
    History h;
    QVERIFY(h.practice.isOpen());
    HistoryWindow window(&h.practice.store);
    QVERIFY(window.openPatient(h.patient));
    window.list()->selectRow(1);
    window.toggleStatus();
    QCOMPARE(h.statuses(), (QStringList{"S", "S", "N"}));
    // The same entry stays current, and toggles back.
    QCOMPARE(window.shownEntries().at(window.list()->currentIndex().row()).id, h.visits.at(1));
    window.toggleStatus();
    QCOMPARE(h.statuses(), (QStringList{"S", "N", "N"}));
}

void TstHistoryWindow::printedEntriesMarkedOnlyAfterAGoodPrint_data()
{
    QTest::addColumn<bool>("printable");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("printer refuses") << false << true << QStringList{"S", "N", "N"};
    QTest::newRow("printed, confirmed") << true << true << QStringList{"S", "S", "S"};
    QTest::newRow("printed, declined") << true << false << QStringList{"S", "N", "N"};
}

void TstHistoryWindow::printedEntriesMarkedOnlyAfterAGoodPrint()
{
    QFETCH(bool, printable);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, after);
    History h;
    QVERIFY(h.practice.isOpen());
    const QString question = QStringLiteral("Czy zmienić status wpisów NOWYCH na STARE ?");
    if (!confirmed)
        h.messages.answerNo << question;
    HistoryWindow window(&h.practice.store);
    QVERIFY(window.openPatient(h.patient));
    QVERIFY(window.button(QStringLiteral("Dodrukuj Nowe"))->isEnabled());
    const QString output = printable ? h.practice.folder.filePath(QStringLiteral("karta.pdf"))
                                     : h.practice.folder.filePath(QStringLiteral("brak/folderu/karta.pdf"));
    window.setPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return true;
    });
    window.printNew();
    QCOMPARE(h.statuses(), after);
    QCOMPARE(h.messages.shown.contains(question), printable);
    QCOMPARE(QFile::exists(output), printable);
    if (!printable)
        QVERIFY(!h.messages.shown.isEmpty()); // the printer's failure was said
}

void TstHistoryWindow::visitWithoutPatientOpensNoHistory()
{
    History h;
    QVERIFY(h.practice.isOpen());
    HistoryWindow window(&h.practice.store);
    QVERIFY(window.openPatient(h.patient));
    // A later visit without a patient: no history, and never the previous patient's.
    QVERIFY(!window.openPatient(0));
    QVERIFY(!h.messages.shown.isEmpty());
    QVERIFY(window.shownEntries().isEmpty());
    QVERIFY(!window.button(QStringLiteral("Dodrukuj Nowe"))->isEnabled());
}

void TstHistoryWindow::newEntriesLandOnTheirLinesWhateverTheView()
{
    // The old entry holds the card's first line: printed from "TYLKO Nowe", the new ones must
    // still go below it, exactly as from "Pokaż Wszystkie".
    QStringList layouts;
    for (const PatientHistory::View view : {PatientHistory::View::All, PatientHistory::View::NewOnly}) {
        History h;
        QVERIFY(h.practice.isOpen());
        h.messages.answerNo << QStringLiteral("Czy zmienić status wpisów NOWYCH na STARE ?");
        HistoryWindow window(&h.practice.store);
        QVERIFY(window.openPatient(h.patient));
        window.showView(view);
        const QString output = h.practice.folder.filePath(QStringLiteral("karta.pdf"));
        window.setPrinterChooser([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            return true;
        });
        window.printNew();
        QProcess pdftotext;
        // Every word with its place on the page.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), output, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput());
        layouts << words.mid(words.indexOf(QLatin1String("<doc>"))); // past the file's creation time
    }
    QVERIFY(layouts.first().contains(QLatin1String("<word")));
    QCOMPARE(layouts.last(), layouts.first());
}

QTEST_MAIN(TstHistoryWindow)
#include "tst_historywindow.moc"
