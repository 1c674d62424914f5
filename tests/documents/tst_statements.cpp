#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "config/cfgstore.h"
#include "core/win1250.h"
#include "documents/statementdocument.h"
#include "documents/statementlist.h"
#include "documents/statementreport.h"
#include "documents/windows/statementspage.h"
#include "documents/windows/statementwindow.h"
#include "store/conflict.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace vortan;
using namespace vortan::documents;
using namespace vortan::test;

namespace {

const StatementPatient Patient{12, QStringLiteral("ŻÓŁKIEWSKA"), QStringLiteral("ANNA"), QStringLiteral("85010112345"),
                               QStringLiteral("00-950"), QStringLiteral("Warszawa"), QStringLiteral("ul. Długa 5")};

QStringList titlesOf(const QList<Statement> &statements)
{
    QStringList titles;
    for (const Statement &statement : statements)
        titles << statement.title;
    return titles;
}

QStringList textsOf(const reports::RenderedReport &report)
{
    QStringList texts;
    for (const reports::Page &page : report.pages)
        for (const reports::PageCommand &command : page.commands)
            if (const auto *text = std::get_if<reports::TextCommand>(&command))
                texts << text->text;
    return texts;
}

} // namespace

class TstStatements : public QObject
{
    Q_OBJECT
private slots:
    void documentIsFilledAsRtf();
    void documentLines_data();
    void documentLines();
    void exchangeFileRoundTrip();
    void findingByTheBeginningOfTheTitle();
    void listKeepsAnotherWorkstationsEdit();
    void windowGeneratesIntoThePatientsFolder();
    void pageAddsEditsExportsAndImports();
    void printoutHasThePatientAndTheText();
};

void TstStatements::documentIsFilledAsRtf()
{
    const QString document = QStringLiteral("{\\rtf1 ~IMIE ~IMIE ~imie\\par ~NAZWISKO, ~PESEL\\par ~ADRES ~IMIE}");
    StatementPatient patient = Patient;
    patient.firstName = QStringLiteral("Anna {Maria}");
    QCOMPARE(StatementDocument::fill(document, patient),
             QStringLiteral("{\\rtf1 Anna \\{Maria\\} Anna \\{Maria\\} ~imie\\par \\u379?\\u211?\\u321?KIEWSKA, 85010112345"
                            "\\par 00-950 Warszawa, ul. D\\u322?uga 5 Anna \\{Maria\\}}"));
    QCOMPARE(StatementDocument::fileName(Patient), QStringLiteral("Oświadczenie do podpisu - ŻÓŁKIEWSKA ANNA.rtf"));
    // A backslash and a placeholder in the data stay data; the groups of the RTF stay balanced.
    patient.firstName = QStringLiteral("A\\B ~PESEL}");
    const QString filled = StatementDocument::fill(document, patient);
    QVERIFY(filled.contains(QStringLiteral("A\\\\B ~PESEL\\}")));
    int depth = 0;
    for (qsizetype i = 0; i < filled.size(); ++i) {
        if (filled.at(i) == u'\\') {
            ++i; // an escaped character
            continue;
        }
        depth += filled.at(i) == u'{' ? 1 : filled.at(i) == u'}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
    patient.surname = QStringLiteral("../X");
    QVERIFY(!StatementDocument::fileName(patient).contains(u'/'));
}

void TstStatements::documentLines_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("offered");
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("one line") << "{\\rtf1 x}" << 1 << false;
    QTest::newRow("one line ended") << "{\\rtf1 x}\r\n" << 1 << false;
    QTest::newRow("two lines") << "{\\rtf1\r\nx}" << 2 << true;
}

void TstStatements::documentLines()
{
    QFETCH(QString, document);
    QFETCH(int, lines);
    QFETCH(bool, offered);
    QCOMPARE(StatementDocument::lineCount(document), lines);
    QCOMPARE(StatementDocument::canGenerate(document), offered);
}

void TstStatements::exchangeFileRoundTrip()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    StatementList list(&practice.store);
    QVERIFY(list.add(QStringLiteral("Zgoda na leczenie"), QStringLiteral("Wyrażam zgodę\r\nna leczenie.")));
    QVERIFY(list.add(QStringLiteral("RODO"), QStringLiteral("Zgoda na przetwarzanie danych.\r\n\r\nAdministrator: gabinet.")));
    const QString exported = StatementList::exportText(*list.all());
    QCOMPARE(exported, QStringLiteral("~RODO\r\nZgoda na przetwarzanie danych.\r\n\r\nAdministrator: gabinet.\r\n\r\n"
                                      "~Zgoda na leczenie\r\nWyrażam zgodę\r\nna leczenie.\r\n\r\n"));

    OpenStore empty;
    QVERIFY(empty.isOpen());
    StatementList other(&empty.store);
    QCOMPARE(other.importNew(StatementList::importText(exported)).added, 2);
    QCOMPARE(titlesOf(*other.all()), QStringList({"RODO", "Zgoda na leczenie"}));
    QCOMPARE(other.all()->at(1).text, QStringLiteral("Wyrażam zgodę\r\nna leczenie."));
    // A blank line inside a text does not split it.
    QCOMPARE(other.all()->at(0).text, QStringLiteral("Zgoda na przetwarzanie danych.\r\n\r\nAdministrator: gabinet."));
    const auto again = other.importNew(StatementList::importText(exported.toUpper())); // titles ignore case
    QCOMPARE(again.added, 0);
    QCOMPARE(again.skipped, 2);

    // Lines before the first title go with it; what follows the last blank line is left out.
    const QList<Statement> odd = StatementList::importText(
        QStringLiteral("wstęp\n\n~Pierwsze\ntekst\n\nbez końca\n~Drugie\nreszta"));
    QCOMPARE(titlesOf(odd), QStringList({"Pierwsze"}));
    QCOMPARE(odd.first().text, QStringLiteral("wstęp\r\ntekst"));
}

void TstStatements::findingByTheBeginningOfTheTitle()
{
    const QList<Statement> statements{{1, QStringLiteral("RODO"), {}}, {2, QStringLiteral("ZGODA NA ZNIECZULENIE"), {}}};
    QCOMPARE(StatementList::find(statements, QStringLiteral("zgoda")), 1);
    QCOMPARE(StatementList::find(statements, QStringLiteral(" rod ")), 0);
    QCOMPARE(StatementList::find(statements, QStringLiteral("x")), -1);
}

void TstStatements::listKeepsAnotherWorkstationsEdit()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    StatementList here(&practice.store), there(&other.store);
    const int id = here.add(QStringLiteral("RODO"), QStringLiteral("tekst"));
    const Statement read = here.all()->first();
    QString error;
    QVERIFY2(there.save(read, {id, QStringLiteral("RODO"), QStringLiteral("tekst z recepcji")}, &error), qPrintable(error));
    QVERIFY(!here.save(read, {id, QStringLiteral("RODO"), QStringLiteral("tekst z gabinetu")}, &error));
    QCOMPARE(error, store::ChangedElsewhereMessage);
    QVERIFY(!here.save(read, {id, QString(61, u'x'), read.text}, &error));
    QCOMPARE(here.all()->first().text, QStringLiteral("tekst z recepcji"));
}

void TstStatements::windowGeneratesIntoThePatientsFolder()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    exec(practice.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (12, 'NOWAK', 'JAN', 'F')"));
    QTemporaryDir root, files;
    MessageLog messages;
    QStringList opened;
    const auto opener = [&opened](const QUrl &url) { opened << url.toLocalFile(); return true; };
    const StatementPatient patient = *readStatementPatient(practice.database(), 12);
    {
        StatementWindow window(&practice.store, root.path(), patient);
        QVERIFY(!window.generateButton()->isEnabled()); // no document yet

        QFile rtf(files.filePath(QStringLiteral("wzor.rtf")));
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        rtf.write("{\\rtf1\\ansi\r\nPacjent: ~NAZWISKO ~IMIE, wiek \xb3\\par\r\n}\r\n"); // a Windows-1250 byte
        rtf.close();
        window.setFileChooser([&](QWidget *) { return rtf.fileName(); });
        window.setOpener(opener);
        QTest::mouseClick(window.loadButton(), Qt::LeftButton);
        QCOMPARE(messages.takeLast(), QStringLiteral("Nowy wzorzec Oświadczenia Pacjenta został wczytany do bazy danych."));
        QVERIFY(window.generateButton()->isEnabled());

        QTest::mouseClick(window.generateButton(), Qt::LeftButton);
        QCOMPARE(opened, QStringList({window.targetPath()}));
        QFile written(window.targetPath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("{\\rtf1\\ansi\r\nPacjent: NOWAK JAN, wiek \xb3\\par\r\n}\r\n"));
        QVERIFY(window.targetPath().startsWith(root.filePath(QStringLiteral("12/"))));

        // Generating again asks; No leaves the file and opens nothing.
        messages.answerNo << QStringLiteral("Plik Oświadczenia do podpisu tego Pacjenta już istnieje.\n\nCzy mam go nadpisać ?");
        QTest::mouseClick(window.generateButton(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
    }
}

void TstStatements::pageAddsEditsExportsAndImports()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    MessageLog messages;
    StatementsPage page(&practice.store);
    page.activate();
    QCOMPARE(page.list()->count(), 0);
    page.addStatement();
    QCOMPARE(page.titleEdit()->text(), StatementList::NewTitle);
    page.titleEdit()->setText(QStringLiteral("Zgoda na RTG"));
    page.textEdit()->setPlainText(QStringLiteral("Wyrażam zgodę na zdjęcie."));
    page.addStatement(); // the first one is written before the next is added
    QCOMPARE(titlesOf(*StatementList(&practice.store).all()), QStringList({"Tytuł Oświadczenia", "Zgoda na RTG"}));

    QFile::remove(StatementsPage::exchangeFilePath());
    QTest::keyClick(page.searchBox(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(messages.takeLast(), QStringLiteral("Eksport Oświadczeń do pliku zakończony."));
    QVERIFY(Win1250::decode([] {
                QFile file(StatementsPage::exchangeFilePath());
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }()).contains(QStringLiteral("~Zgoda na RTG\r\nWyrażam zgodę na zdjęcie.")));

    // Deleted here, brought back by the import (Tab in the search box).
    page.list()->setCurrentRow(1);
    page.deleteStatement();
    QCOMPARE(page.list()->count(), 1);
    QTest::keyClick(page.searchBox(), Qt::Key_Tab);
    QCOMPARE(messages.takeLast(), QStringLiteral("Import Oświadczeń z pliku zakończony.\nDodano: 1, pominięto (tytuł już jest na liście): 1"));
    QCOMPARE(page.list()->count(), 2);

    QTest::keyClicks(page.searchBox(), QStringLiteral("zgo"));
    QCOMPARE(page.titleEdit()->text(), QStringLiteral("Zgoda na RTG"));
    QTest::keyClick(page.searchBox(), Qt::Key_X);
    QCOMPARE(messages.takeLast(), QStringLiteral("Nie znaleziony!"));
}

void TstStatements::printoutHasThePatientAndTheText()
{
    const reports::RenderedReport report =
        statementReport({1, QStringLiteral("RODO"), QStringLiteral("Wyrażam zgodę na przetwarzanie danych.")}, Patient,
                        {QStringLiteral("Gabinet Stomatologiczny"), QStringLiteral("lek. dent. Jan Kowalski"),
                         QStringLiteral("ul. Zębowa 1"), QStringLiteral("VORTAN DEMO")},
                        QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    QCOMPARE(report.pages.size(), 1);
    const QStringList texts = textsOf(report);
    for (const char *expected : {"OŚWIADCZENIE PACJENTA", "ANNA", "ŻÓŁKIEWSKA", "ul. Długa 5", "00-950 Warszawa",
                                 "13.12.2026 10:30", "Gabinet Stomatologiczny", "Data i czytelny podpis Pacjenta",
                                 "VORTAN DEMO"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(texts.join(u' ').contains(QStringLiteral("przetwarzanie")));
}

QTEST_MAIN(TstStatements)
#include "tst_statements.moc"
