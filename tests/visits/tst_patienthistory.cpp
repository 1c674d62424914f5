#include "openstore.h"

#include "reports/reportrenderer.h"
#include "store/transaction.h"
#include "visits/patienthistory.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using reports::HistoryEntry;
using reports::HistoryPrintMode;
using visits::PatientHistory;

namespace {

int addPatient(store::RecordStore &rows, const QString &surname, const QString &name)
{
    return rows.insert(QStringLiteral("PACJENCI"), {{QStringLiteral("NAZWISKO"), surname},
                                                    {QStringLiteral("IMIE"), name},
                                                    {QStringLiteral("UBEZPIECZONY"), QStringLiteral("T")},
                                                    {QStringLiteral("PESEL"), QStringLiteral("80050412345")}})
        .id;
}

int addVisit(store::RecordStore &rows, int patient, const QDate &date, const QTime &hour, int number, const QString &course,
             const QString &status = QStringLiteral("N"))
{
    return rows.insert(QStringLiteral("WIZYTY"), {{QStringLiteral("PACJENT"), patient},
                                                  {QStringLiteral("DATA"), date},
                                                  {QStringLiteral("GODZINA"), hour},
                                                  {QStringLiteral("LP"), number},
                                                  {QStringLiteral("PRZEBIEG"), course},
                                                  {QStringLiteral("STATUS"), status},
                                                  {QStringLiteral("FAKTUROWANA"), QStringLiteral("F")}})
        .id;
}

QStringList statuses(const QSqlDatabase &db, int patient)
{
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

// The text commands of each page, as (page, rectangle, text).
QList<std::tuple<int, QRectF, QString>> texts(const reports::RenderedReport &report)
{
    QList<std::tuple<int, QRectF, QString>> found;
    for (int page = 0; page < report.pages.size(); ++page)
        for (const reports::PageCommand &command : report.pages.at(page).commands)
            if (const auto *text = std::get_if<reports::TextCommand>(&command))
                found.append({page, text->rect, text->text});
    return found;
}

} // namespace

class TstPatientHistory : public QObject
{
    Q_OBJECT
private slots:
    void entriesInOrderAndNoHistoryWithoutPatient();
    void toggledStatus_data();
    void toggledStatus();
    void titles_data();
    void titles();
    void newEntriesLandWhereTheWholePrintPutsThem();
    void markingPrintedIsAllOrNothing();
    void wholePrintoutText();
};

void TstPatientHistory::entriesInOrderAndNoHistoryWithoutPatient()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int patient = addPatient(practice.store, QStringLiteral("Nowak"), QStringLiteral("Jan"));
    const QDate day(2026, 3, 4);
    const int late = addVisit(practice.store, patient, day, QTime(12, 0), 1, QStringLiteral("c"));
    const int second = addVisit(practice.store, patient, day, QTime(9, 0), 2, QStringLiteral("b"));
    const int first = addVisit(practice.store, patient, day, QTime(9, 0), 1, QStringLiteral("a"), QStringLiteral("S"));
    const int earlier = addVisit(practice.store, patient, day.addDays(-1), QTime(18, 0), 9, QStringLiteral("z"));
    addVisit(practice.store, 0, day, QTime(9, 0), 1, QStringLiteral("sierota"));

    QString error;
    const std::optional<reports::HistorySheet> sheet = PatientHistory(&practice.store).read(patient, &error);
    QVERIFY2(sheet, qPrintable(error));
    QList<int> ids;
    for (const HistoryEntry &entry : sheet->entries)
        ids << entry.id;
    QCOMPARE(ids, (QList<int>{earlier, first, second, late}));
    QCOMPARE(PatientHistory::filtered(sheet->entries, PatientHistory::View::OldOnly).size(), 1);
    QCOMPARE(PatientHistory::filtered(sheet->entries, PatientHistory::View::NewOnly).size(), 3);
    QVERIFY(PatientHistory::canPrintNew(sheet->entries));
    QVERIFY(!PatientHistory::canPrintNew(PatientHistory::filtered(sheet->entries, PatientHistory::View::NewOnly)));
    QVERIFY(!PatientHistory::canPrintNew({}));

    // A visit left without a patient has no history to show, not somebody else's.
    for (int orphan : {0, 4711}) {
        error.clear();
        QVERIFY(!PatientHistory(&practice.store).read(orphan, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TstPatientHistory::toggledStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("toggled");
    QTest::newRow("new") << "N" << "S";
    QTest::newRow("old") << "S" << "N";
    QTest::newRow("empty") << "" << "N";
    QTest::newRow("other") << "X" << "N";
}

void TstPatientHistory::toggledStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, toggled);
    QCOMPARE(PatientHistory::toggledStatus(status), toggled);
}

void TstPatientHistory::titles_data()
{
    QTest::addColumn<QVariant>("surname");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("whole");
    QTest::newRow("both") << QVariant(QStringLiteral("Nowak")) << QVariant(QStringLiteral("Jan"))
                          << "Historia Pacjenta: Nowak Jan - VORTAN DEMO" << "Historia Pacjenta: Nowak Jan (całość) - VORTAN DEMO";
    QTest::newRow("first name only") << QVariant() << QVariant(QStringLiteral("Jan")) << "Historia Pacjenta: Jan - VORTAN DEMO"
                                     << "Historia Pacjenta: Jan (całość) - VORTAN DEMO";
    QTest::newRow("no name") << QVariant() << QVariant() << "Historia Pacjenta: *** brak danych *** - VORTAN DEMO"
                             << "Historia Pacjenta:  (całość) - VORTAN DEMO";
}

void TstPatientHistory::titles()
{
    QFETCH(QVariant, surname);
    QFETCH(QVariant, name);
    QFETCH(QString, window);
    QFETCH(QString, whole);
    const QVariantMap patient = {{QStringLiteral("NAZWISKO"), surname}, {QStringLiteral("IMIE"), name}};
    QCOMPARE(PatientHistory::windowTitle(patient), window);
    QCOMPARE(reports::historyReportTitle(patient, HistoryPrintMode::Whole), whole);
    QVERIFY(reports::historyReportTitle(patient, HistoryPrintMode::NewOnly).endsWith(QStringLiteral(" (tylko nowe) - VORTAN DEMO")));
}

void TstPatientHistory::newEntriesLandWhereTheWholePrintPutsThem()
{
    // Enough entries for two pages, old ones first and new ones after, one long text among them.
    reports::HistorySheet sheet;
    sheet.patient = {{QStringLiteral("ID"), 7}, {QStringLiteral("NAZWISKO"), QStringLiteral("Nowak")}};
    sheet.practice.owner = QStringLiteral("Gabinet");
    sheet.practice.programInfo = QStringLiteral("VORTAN");
    for (int i = 0; i < 60; ++i) {
        HistoryEntry entry;
        entry.id = i + 1;
        entry.date = QDate(2025, 1, 1).addDays(i);
        entry.course = QStringLiteral("Wizyta %1").arg(i) + (i == 44 ? QStringLiteral(" bardzo długi opis").repeated(30) : QString());
        entry.status = i < 41 || i == 50 ? QStringLiteral("S") : QStringLiteral("N");
        sheet.entries << entry;
    }
    const QDate printed(2026, 12, 13);
    const reports::RenderedReport whole = reports::historyReport(sheet, HistoryPrintMode::Whole, printed);
    const reports::RenderedReport fresh = reports::historyReport(sheet, HistoryPrintMode::NewOnly, printed);
    QVERIFY(whole.pages.size() >= 2);
    QCOMPARE(fresh.pages.size(), whole.pages.size());

    const auto wholeTexts = texts(whole);
    const auto freshTexts = texts(fresh);
    // Only the new entries are printed (course, two dates, status, signature line each), and
    // each of their pieces lies exactly where the whole printout puts it.
    QCOMPARE(freshTexts.size(), 18 * 5);
    for (const auto &text : freshTexts)
        QVERIFY2(wholeTexts.contains(text), qPrintable(std::get<2>(text)));
    for (const HistoryEntry &entry : sheet.entries) {
        const bool printedNow = std::any_of(freshTexts.cbegin(), freshTexts.cend(),
                                            [&](const auto &t) { return std::get<2>(t) == entry.course.trimmed(); });
        QVERIFY2(printedNow == entry.isNew(), qPrintable(entry.course.left(20)));
    }
    // Nothing else of the page: no heading, bars, frames or footer.
    for (const reports::Page &page : fresh.pages)
        for (const reports::PageCommand &command : page.commands)
            QVERIFY(std::holds_alternative<reports::TextCommand>(command));
}

void TstPatientHistory::markingPrintedIsAllOrNothing()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second elsewhere(practice);
    QVERIFY(elsewhere.isOpen());
    const int patient = addPatient(practice.store, QStringLiteral("Nowak"), QStringLiteral("Jan"));
    addVisit(practice.store, patient, QDate(2026, 1, 1), QTime(9, 0), 1, QStringLiteral("a"), QStringLiteral("S"));
    addVisit(practice.store, patient, QDate(2026, 1, 2), QTime(9, 0), 2, QStringLiteral("b"));
    addVisit(practice.store, patient, QDate(2026, 1, 3), QTime(9, 0), 3, QStringLiteral("c"));
    QString error;
    const std::optional<reports::HistorySheet> read = PatientHistory(&practice.store).read(patient, &error);
    QVERIFY2(read, qPrintable(error));

    // Another workstation changes the last entry meanwhile: nothing of this print is marked.
    QTest::qSleep(5);
    const reports::HistoryEntry last = read->entries.last();
    QVERIFY(PatientHistory(&elsewhere.store).toggleStatus(last).ok());
    QVERIFY(PatientHistory(&elsewhere.store).toggleStatus(PatientHistory(&elsewhere.store).read(patient, &error)->entries.last()).ok());
    const store::WriteResult stale = PatientHistory(&practice.store).markPrinted(read->entries);
    QCOMPARE(stale.status, store::WriteResult::Status::ChangedElsewhere);
    QCOMPARE(statuses(practice.database(), patient), (QStringList{"S", "N", "N"}));

    const std::optional<reports::HistorySheet> again = PatientHistory(&practice.store).read(patient, &error);
    const store::WriteResult marked = PatientHistory(&practice.store).markPrinted(again->entries);
    QVERIFY2(marked.ok(), qPrintable(marked.message));
    QCOMPARE(statuses(practice.database(), patient), (QStringList{"S", "S", "S"}));
}

void TstPatientHistory::wholePrintoutText()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int patient = addPatient(practice.store, QStringLiteral("Żółkiewska"), QStringLiteral("Łucja"));
    addVisit(practice.store, patient, QDate(2026, 3, 4), QTime(9, 0), 1, QStringLiteral("Ekstrakcja zęba 38"), QStringLiteral("S"));
    addVisit(practice.store, patient, QDate(2026, 4, 5), QTime(9, 0), 2, QStringLiteral("Wypełnienie zęba 16"));
    QString error;
    const std::optional<reports::HistorySheet> sheet = PatientHistory(&practice.store).read(patient, &error);
    QVERIFY2(sheet, qPrintable(error));
    const QString pdf = practice.folder.filePath(QStringLiteral("historia.pdf"));
    QVERIFY2(reports::writePdf(reports::historyReport(*sheet, HistoryPrintMode::Whole, QDate(2026, 12, 13)), pdf, &error),
             qPrintable(error));
    if (qEnvironmentVariableIsSet("VORTAN_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VORTAN_KEEP_PDF") + QStringLiteral("/historia.pdf"));
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *expected : {"Historia Pacjenta", "Żółkiewska", "Łucja", "80050412345", "Ubezpieczony ?", "TAK", "Opis",
                                 "Data Zabiegu", "Data Wydruku", "Sts", "Podpis", "Ekstrakcja zęba 38", "Wypełnienie zęba 16",
                                 "04.03.2026", "05.04.2026", "13.12.2026", "Strona: 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

QTEST_MAIN(TstPatientHistory)
#include "tst_patienthistory.moc"
