#include "openstore.h"

#include "chart/cardprint.h"
#include "reports/cardreport.h"
#include "reports/reportrenderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using chart::CardPrint;

namespace {

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<reports::TextCommand> texts(const reports::RenderedReport &report)
{
    QList<reports::TextCommand> found;
    for (const reports::Page &page : report.pages)
        for (const reports::PageCommand &command : page.commands)
            if (const auto *text = std::get_if<reports::TextCommand>(&command))
                found << *text;
    return found;
}

// A patient whose own row and chart row both carry notes, an ID and more columns of the same
// name, with three answers to the questionnaire (one left unanswered).
struct Fixture
{
    OpenStore practice;
    int patient = 0;
    int chart = 0;

    Fixture()
    {
        store::RecordStore &rows = practice.store;
        const QVariantMap chartFlags = {
            {QStringLiteral("TRZASKI"), QStringLiteral("T")},   {QStringLiteral("TRZESZCZENIA"), QStringLiteral("F")},
            {QStringLiteral("BOLE"), QStringLiteral("T")},      {QStringLiteral("ZGRZYTANIE"), QStringLiteral("F")},
            {QStringLiteral("ZACISKANIE"), QStringLiteral("T")}, {QStringLiteral("UCZULENIA"), QStringLiteral("T")},
            {QStringLiteral("OBRZEKI"), QStringLiteral("F")},   {QStringLiteral("POKRZYWKA"), QStringLiteral("T")},
            {QStringLiteral("SWEDZENIE"), QStringLiteral("F")}, {QStringLiteral("DUSZNOSCI"), QStringLiteral("F")},
        };
        // Another patient's chart first, so the chart's ID is not the patient's.
        QVariantMap other = chartFlags;
        other.insert(QStringLiteral("PACJENT"), 999);
        rows.insert(QStringLiteral("KARTY"), other);
        patient = rows.insert(QStringLiteral("PACJENCI"),
                              {{QStringLiteral("NAZWISKO"), QStringLiteral("Żółkiewska")},
                               {QStringLiteral("IMIE"), QStringLiteral("Łucja")},
                               {QStringLiteral("URODZONY"), QDate(1980, 5, 4)},
                               {QStringLiteral("PESEL"), QStringLiteral("80050412345")},
                               {QStringLiteral("UBEZPIECZONY"), QStringLiteral("T")},
                               {QStringLiteral("KOD"), QStringLiteral("00-950")},
                               {QStringLiteral("MIASTO"), QStringLiteral("Warszawa")},
                               {QStringLiteral("ADRES"), QStringLiteral("ul. Kwiatowa 12")},
                               {QStringLiteral("TELEFON1"), QStringLiteral("601 100 200")},
                               {QStringLiteral("ZAWOD"), QStringLiteral("Nauczycielka")},
                               {QStringLiteral("PLEC"), QStringLiteral("K")},
                               {QStringLiteral("DATAWYWIADU"), QDate(2026, 12, 1)},
                               {QStringLiteral("UWAGI"), QStringLiteral("Notatka o pacjentce")}})
                      .id;
        QVariantMap card = chartFlags;
        card.insert(QStringLiteral("PACJENT"), patient);
        card.insert(QStringLiteral("JEDNOOBUSTRONNE"), QStringLiteral("O"));
        card.insert(QStringLiteral("BLONASLUZOWA"), QStringLiteral("Z"));
        card.insert(QStringLiteral("PARAFUNKCJE"), QStringLiteral("Obgryzanie paznokci"));
        card.insert(QStringLiteral("WARGI"), QStringLiteral("spękane"));
        card.insert(QStringLiteral("PRZYJMOWANELEKI"), QStringLiteral("Polopiryna"));
        card.insert(QStringLiteral("UWAGI"), QStringLiteral("Notatka do karty"));
        chart = rows.insert(QStringLiteral("KARTY"), card).id;
        const struct
        {
            int number;
            const char *question, *answer, *remarks;
        } answers[] = {{2, "Czy przyjmuje Pani leki?", "NIE", ""},
                       {1, "Czy choruje Pani na serce?", "TAK", "od 2010 roku"},
                       {3, "Czy jest Pani w ciąży?", "", ""}};
        for (const auto &a : answers)
            rows.insert(QStringLiteral("WYWIAD"), {{QStringLiteral("PACJENT"), patient},
                                                   {QStringLiteral("NUMERPYTANIA"), a.number},
                                                   {QStringLiteral("PYTANIE"), QString::fromUtf8(a.question)},
                                                   {QStringLiteral("ODPOWIEDZ"), QString::fromUtf8(a.answer)},
                                                   {QStringLiteral("UWAGI"), QString::fromUtf8(a.remarks)},
                                                   {QStringLiteral("PLEC"), QStringLiteral("K")}});
    }
};

} // namespace

class TstCardPrint : public QObject
{
    Q_OBJECT
private slots:
    void cardPrintoutOfTheStoredCard();
    void questionnaireMarksOnlyTheGivenAnswer();
    void picturesKeepTheirOwnSize();
    void insuredShowsTak_data();
    void insuredShowsTak();
    void patientWithoutChartIsRefused();
};

void TstCardPrint::cardPrintoutOfTheStoredCard()
{
    Fixture f;
    QVERIFY(f.practice.isOpen());
    QVERIFY(f.patient > 0 && f.chart > 0 && f.chart != f.patient);
    QString error;
    const std::optional<reports::CardSheet> sheet = CardPrint::read(
        f.practice.database(), f.patient, QString(), [](int, const chart::ChartStates &) {
            QImage glyph(48, 69, QImage::Format_RGB32);
            glyph.fill(Qt::white);
            return glyph;
        },
        &error);
    QVERIFY2(sheet, qPrintable(error));
    // Columns both tables have each come from their own table.
    QCOMPARE(sheet->patient.value(QStringLiteral("ID")).toInt(), f.patient);
    QCOMPARE(sheet->chart.value(QStringLiteral("ID")).toInt(), f.chart);
    QCOMPARE(sheet->patient.value(QStringLiteral("UWAGI")).toString(), QStringLiteral("Notatka o pacjentce"));
    QCOMPARE(sheet->chart.value(QStringLiteral("UWAGI")).toString(), QStringLiteral("Notatka do karty"));
    QCOMPARE(sheet->glyphs.size(), 32);
    QCOMPARE(sheet->diagrams.size(), 32);

    const reports::RenderedReport report = reports::cardReport(*sheet, QDateTime(QDate(2026, 12, 13), QTime(9, 41)));
    QCOMPARE(report.title, QStringLiteral("Karta Pacjenta: Żółkiewska Łucja"));
    // Grey boxes: clicking, pain, clenching, both sides, mucosa changed, allergies, urticaria.
    int grey = 0;
    for (const reports::PageCommand &command : report.pages.value(0).commands)
        if (const auto *fill = std::get_if<reports::FillCommand>(&command); fill && fill->color == QColor(128, 128, 128))
            ++grey;
    QCOMPARE(grey, 7);

    const QString pdf = f.practice.folder.filePath(QStringLiteral("karta.pdf"));
    QVERIFY2(reports::writePdf(report, pdf, &error), qPrintable(error));
    if (qEnvironmentVariableIsSet("VORTAN_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VORTAN_KEEP_PDF") + QStringLiteral("/karta.pdf"));
    const QString text = pdfText(pdf);
    for (const char *expected : {"Karta Pacjenta", "Żółkiewska", "Łucja", "04.05.1980", "80050412345", "Ubezpieczony ?", "TAK",
                                 "00-950", "Warszawa", "ul. Kwiatowa 12", "601 100 200", "Nauczycielka",
                                 "Obgryzanie paznokci", "spękane", "Polopiryna", "Strona: 1", "13.12.2026 09:41"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Each note under its own heading.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Uwagi\\s+Notatka o pacjentce"))), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Uwagi do karty\\s+Notatka do karty"))), qPrintable(text));
}

void TstCardPrint::questionnaireMarksOnlyTheGivenAnswer()
{
    Fixture f;
    QVERIFY(f.practice.isOpen());
    QString error;
    const std::optional<reports::QuestionnaireSheet> sheet = CardPrint::readQuestionnaire(f.practice.database(), f.patient, &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->answers.size(), 3);
    QCOMPARE(sheet->answers.at(0).question, QStringLiteral("Czy choruje Pani na serce?"));
    // The answer's remark, not the patient's notes of the same column name.
    QCOMPARE(sheet->answers.at(0).remarks, QStringLiteral("od 2010 roku"));
    QCOMPARE(sheet->answers.at(1).remarks, QString());

    const reports::RenderedReport report = reports::questionnaireReport(*sheet, QDateTime(QDate(2026, 12, 13), QTime(9, 41)));
    // One mark each for "TAK" and "NIE"; the unanswered question has two empty boxes.
    int marks = 0;
    for (const reports::TextCommand &text : texts(report))
        marks += text.text == QLatin1String("X");
    QCOMPARE(marks, 2);

    const QString pdf = f.practice.folder.filePath(QStringLiteral("wywiad.pdf"));
    QVERIFY2(reports::writePdf(report, pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    for (const char *expected : {"WYWIAD CHOROBOWY", "Pani", "Żółkiewska, Łucja", "00-950", "01.12.2026",
                                 "Czy jest Pani w ciąży?", "od 2010 roku", "ZGODNOŚĆ DANYCH POTWIERDZAM",
                                 "Dane objęte są tajemnicą lekarską", "Strona: 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("00-950\\s+Warszawa"))));
    QVERIFY(!text.contains(QStringLiteral("Notatka o pacjentce")));
    if (qEnvironmentVariableIsSet("VORTAN_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VORTAN_KEEP_PDF") + QStringLiteral("/wywiad.pdf"));
}

void TstCardPrint::picturesKeepTheirOwnSize()
{
    reports::CardSheet sheet;
    QImage glyph(48, 69, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    QImage diagram(48, 40, QImage::Format_RGB32);
    diagram.fill(Qt::blue);
    sheet.glyphs.insert(11, glyph);
    sheet.glyphs.insert(38, glyph);
    sheet.diagrams.insert(11, diagram);
    const reports::RenderedReport report = reports::cardReport(sheet, QDateTime::currentDateTime());
    int pictures = 0;
    for (const reports::PageCommand &command : report.pages.value(0).commands) {
        if (const auto *picture = std::get_if<reports::PictureCommand>(&command)) {
            ++pictures;
            QVERIFY(qAbs(picture->rect.height() / picture->rect.width() - double(picture->image.height()) / picture->image.width())
                    < 1e-6);
        }
    }
    QCOMPARE(pictures, 3);
}

void TstCardPrint::insuredShowsTak_data()
{
    QTest::addColumn<QVariant>("insured");
    QTest::addColumn<QString>("shown");
    QTest::newRow("T") << QVariant(QStringLiteral("T")) << QStringLiteral("TAK");
    QTest::newRow("F") << QVariant(QStringLiteral("F")) << QStringLiteral("NIE");
    QTest::newRow("lower t") << QVariant(QStringLiteral("t")) << QStringLiteral("NIE");
    QTest::newRow("null") << QVariant() << QStringLiteral("NIE");
}

void TstCardPrint::insuredShowsTak()
{
    QFETCH(QVariant, insured);
    QFETCH(QString, shown);
    reports::CardSheet sheet;
    sheet.patient.insert(QStringLiteral("UBEZPIECZONY"), insured);
    const QList<reports::TextCommand> all = texts(reports::cardReport(sheet, QDateTime::currentDateTime()));
    const auto caption = std::find_if(all.cbegin(), all.cend(), [](const reports::TextCommand &t) { return t.text == QStringLiteral("Ubezpieczony ?"); });
    QVERIFY(caption != all.cend());
    const auto value = std::find_if(all.cbegin(), all.cend(), [&](const reports::TextCommand &t) {
        return t.rect.left() == caption->rect.left() && t.rect.top() > caption->rect.top();
    });
    QVERIFY(value != all.cend());
    QCOMPARE(value->text, shown);
}

void TstCardPrint::patientWithoutChartIsRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int patient = practice.store.insert(QStringLiteral("PACJENCI"), {{QStringLiteral("NAZWISKO"), QStringLiteral("Bez Karty")},
                                                                            {QStringLiteral("UBEZPIECZONY"), QStringLiteral("F")}})
                            .id;
    QString error;
    bool noChart = false;
    QVERIFY(!CardPrint::read(practice.database(), patient, QString(), {}, &error, &noChart));
    QVERIFY(noChart);
    QVERIFY(!CardPrint::read(practice.database(), 4711, QString(), {}, &error, &noChart));
    QVERIFY(!noChart);
    QVERIFY(error.contains(QLatin1String("4711")));
}

QTEST_MAIN(TstCardPrint)
#include "tst_cardprint.moc"
