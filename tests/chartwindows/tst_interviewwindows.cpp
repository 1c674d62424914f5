#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "chart/interview.h"
#include "chart/windows/detailedinterviewpage.h"
#include "chart/windows/endopage.h"
#include "chart/windows/interviewmodel.h"
#include "chart/windows/interviewpage.h"
#include "chart/windows/interviewwindow.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/personaldatabox.h"
#include "chart/windows/questiontemplateswindow.h"
#include "store/conflict.h"
#include "store/datastore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {

struct Practice
{
    OpenStore practice;
    store::DataStore &td = practice.store;
    MessageLog messages;
    int patient = 0;

    explicit Practice(const QVariant &sex = QStringLiteral("K"))
    {
        if (!practice.isOpen())
            qFatal("no database");
        QuestionTemplates templates(&td);
        for (const auto &[text, letter] : {std::pair{"Czy choruje Pani na serce?", "O"}, std::pair{"Czy jest Pani w ciąży?", "K"},
                                           std::pair{"Czy ma Pan problemy z prostatą?", "M"}}) {
            QuestionTemplate question{0, QString::fromUtf8(text), QString::fromUtf8(letter), QString()};
            templates.add(question);
        }
        patient = td.insert(QStringLiteral("PACJENCI"), {{QStringLiteral("NAZWISKO"), QStringLiteral("NOWAK")},
                                                         {QStringLiteral("IMIE"), QStringLiteral("EWA")},
                                                         {QStringLiteral("URODZONY"), QDate(1980, 5, 1)},
                                                         {QStringLiteral("UBEZPIECZONY"), QStringLiteral("T")},
                                                         {QStringLiteral("PLEC"), sex},
                                                         {QStringLiteral("STAMP"), QDateTime::currentDateTime()}})
                      .id;
    }
    QVariant value(const QString &sql) const { return scalar(td.database(), sql); }
};

void answer(InterviewPage *page, int row, int column)
{
    QAbstractItemModel *model = page->grid()->model();
    QVERIFY(model->setData(model->index(row, column), Qt::Checked, Qt::CheckStateRole));
}

} // namespace

class TstInterviewWindows : public QObject
{
    Q_OBJECT
private slots:
    void cardSavesInterviewAndEndoInItsTransaction();
    void aRefusedAnswerKeepsTheWholeCardUnsaved();
    void endoPageAddsAsksAndLaysOutCanals();
    void registerWindowTellsOfAnUnknownSex();
    void templatesAreAddedAndOrdered();
    void detailedInterviewRulesAndSave();
};

void TstInterviewWindows::cardSavesInterviewAndEndoInItsTransaction()
{
    Practice practice;
    PatientCardWindow card(&practice.td);
    card.setCurrentDoctor(3);
    QVERIFY(card.openPatient(practice.patient));
    InterviewPage *interview = card.interviewPage();
    QCOMPARE(interview->grid()->model()->rowCount(), 2); // a woman: no question for men
    QVERIFY(card.action(QStringLiteral("Zapisz"))->isEnabled()); // offered for saving at once
    QVERIFY(!card.isModified());
    answer(interview, 0, InterviewModel::Yes);
    QVERIFY(card.isModified());
    answer(interview, 1, InterviewModel::No);
    // Unchecking "NIE" records "TAK".
    QVERIFY(interview->grid()->model()->setData(interview->grid()->model()->index(1, InterviewModel::No), Qt::Unchecked,
                                                Qt::CheckStateRole));
    interview->grid()->model()->setData(interview->grid()->model()->index(0, InterviewModel::Remarks),
                                        QStringLiteral("stent od 2019"), Qt::EditRole);

    practice.messages.inputs = {QStringLiteral("36")};
    card.endoPage()->addRecord();
    QCOMPARE(card.endoPage()->records().size(), 1);
    card.endoPage()->box(QStringLiteral("tkanki"), 4)->click();
    QVERIFY(card.endoPage()->isChanged());
    // The record as shown goes to its printout once the question is answered.
    QSignalSpy printed(&card, &PatientCardWindow::endoPrintRequested);
    card.endoPage()->printRecord();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Czy wydrukować aktualną Kartę Endodontyczną ?"));
    QCOMPARE(printed.size(), 1);
    QVERIFY(!printed.first().first().value<QImage>().isNull());
    QVERIFY(card.save());
    QVERIFY2(practice.messages.shown.isEmpty(), qPrintable(practice.messages.shown.join('|')));
    QCOMPARE(practice.value(QStringLiteral("select count(*) from WYWIAD")).toInt(), 2);
    QCOMPARE(practice.value(QStringLiteral("select ODPOWIEDZ from WYWIAD where NUMERPYTANIA = 1")).toString(), QStringLiteral("TAK"));
    QCOMPARE(practice.value(QStringLiteral("select ODPOWIEDZ from WYWIAD where NUMERPYTANIA = 2")).toString(), QStringLiteral("TAK"));
    QCOMPARE(practice.value(QStringLiteral("select LEKARZ from WYWIAD where NUMERPYTANIA = 1")).toInt(), 3);
    QCOMPARE(practice.value(QStringLiteral("select TKANKI from ENDO")).toString(), QStringLiteral("    X   "));
    QVERIFY(!card.endoPage()->isChanged());

    // Opened again: the answers are there and nothing is offered for saving.
    QVERIFY(card.openPatient(practice.patient));
    QVERIFY(!card.action(QStringLiteral("Zapisz"))->isEnabled());
    QCOMPARE(card.interviewPage()->sheet().rows().at(0).remarks, QStringLiteral("stent od 2019"));
    QVERIFY(card.endoPage()->box(QStringLiteral("tkanki"), 4)->isChecked());
}

void TstInterviewWindows::aRefusedAnswerKeepsTheWholeCardUnsaved()
{
    Practice practice;
    OpenStore::Second surgery(practice.practice);
    QVERIFY(surgery.isOpen());
    std::optional<InterviewSheet> first = InterviewSheet::load(&practice.td, practice.patient, QStringLiteral("K"), 1);
    QString error;
    QCOMPARE(first->write(&practice.td, &error), InterviewSheet::SaveResult::Saved);

    PatientCardWindow card(&practice.td);
    QVERIFY(card.openPatient(practice.patient));
    std::optional<InterviewSheet> elsewhere = InterviewSheet::load(&surgery.store, practice.patient, QStringLiteral("K"), 2);
    QTest::qSleep(5);
    elsewhere->setAnswer(0, QStringLiteral("NIE"));
    QCOMPARE(elsewhere->write(&surgery.store, &error), InterviewSheet::SaveResult::Saved);

    answer(card.interviewPage(), 0, InterviewModel::Yes);
    QLineEdit *town = card.personalData()->field(QStringLiteral("Miasto"));
    QVERIFY(town);
    town->selectAll();
    town->insert(QStringLiteral("Gdańsk"));
    QVERIFY(!card.save());
    QCOMPARE(practice.messages.shown.last(), store::ChangedElsewhereMessage);
    QVERIFY(practice.value(QStringLiteral("select MIASTO from PACJENCI")).toString().isEmpty());
    QCOMPARE(practice.value(QStringLiteral("select ODPOWIEDZ from WYWIAD where NUMERPYTANIA = 1")).toString(), QStringLiteral("NIE"));
    // The window keeps what was typed.
    QCOMPARE(card.interviewPage()->sheet().rows().at(0).answer, QStringLiteral("TAK"));
    QVERIFY(!town->text().isEmpty());
}

void TstInterviewWindows::endoPageAddsAsksAndLaysOutCanals()
{
    Practice practice;
    EndoPage page;
    QVERIFY(page.open(&practice.td, practice.patient, 1));
    QVERIFY(!page.recordPanelVisible());
    practice.messages.inputs = {QStringLiteral("19")};
    page.addRecord();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Nieprawidłowy numer zęba."));
    practice.messages.inputs = {QStringLiteral("26"), QStringLiteral("26"), QStringLiteral("11")};
    page.addRecord();
    page.addRecord();
    QCOMPARE(page.records().size(), 1); // the same doctor's tooth 26 once
    page.addRecord();
    QCOMPARE(page.records().size(), 2);
    QCOMPARE(page.list()->model()->index(0, 0).data().toString(), QStringLiteral("11"));
    QCOMPARE(page.records().at(page.currentRecord()).tooth(), 11);

    // A canal count of 7 is kept as 4 and shows four canal rows; empty hides them.
    QLineEdit *canals = page.field(QStringLiteral("LICZBAKANALOW"));
    canals->setFocus();
    canals->selectAll();
    QTest::keyClicks(canals, QStringLiteral("7"));
    QTest::keyClick(canals, Qt::Key_Return);
    QCOMPARE(canals->text(), QStringLiteral("4"));
    QCOMPARE(page.records().at(page.currentRecord()).row.value(QStringLiteral("LICZBAKANALOW")).toInt(), 4);
    QVERIFY(page.canalRowVisible(4));
    canals->selectAll();
    QTest::keyClick(canals, Qt::Key_Backspace);
    QVERIFY(!page.canalRowVisible(1));

    // Moving to the other record asks; Yes stores the boxes into the first one.
    page.box(QStringLiteral("rokowanie"), 1)->click();
    practice.messages.shown.clear();
    page.list()->setCurrentIndex(page.list()->model()->index(1, 0));
    QCOMPARE(practice.messages.shown, QStringList{QStringLiteral("Czy zapisać zmiany w Wywiadzie Endodontycznym ?")});
    QCOMPARE(practice.value(QStringLiteral("select ROKOWANIE from ENDO where NRZEBA = 11")).toString(), QStringLiteral(" X  "));
    QVERIFY(!page.box(QStringLiteral("rokowanie"), 1)->isChecked()); // tooth 26's own boxes
    // No throws the edit away.
    page.box(QStringLiteral("rokowanie"), 0)->click();
    practice.messages.answer = Messages::Answer::No;
    page.list()->setCurrentIndex(page.list()->model()->index(0, 0));
    QVERIFY(practice.value(QStringLiteral("select ROKOWANIE from ENDO where NRZEBA = 26")).isNull());
    QVERIFY(page.box(QStringLiteral("rokowanie"), 1)->isChecked());

    practice.messages.answer = Messages::Answer::Yes;
    page.deleteRecord();
    QCOMPARE(page.records().size(), 1);
    page.deleteRecord();
    QVERIFY(!page.recordPanelVisible());
    QCOMPARE(practice.value(QStringLiteral("select count(*) from ENDO")).toInt(), 0);
}

void TstInterviewWindows::registerWindowTellsOfAnUnknownSex()
{
    Practice practice{QVariant(QMetaType::fromType<QString>())};
    InterviewWindow window(&practice.td);
    QCOMPARE(window.objectName(), QStringLiteral("TWywiadForm"));
    QVERIFY(window.openPatient(practice.patient, 1));
    QCOMPARE(practice.messages.takeLast(),
             QStringLiteral("Nie została określona PŁEĆ Pacjenta.\nZostaną wyświetlone wszystkie pytania."));
    QCOMPARE(window.page()->grid()->model()->rowCount(), 3);
    answer(window.page(), 2, InterviewModel::No);
    // The grid's "Usuń" clears the chosen answer after asking.
    answer(window.page(), 0, InterviewModel::Yes);
    window.page()->grid()->setCurrentIndex(window.page()->grid()->model()->index(0, 0));
    window.page()->clearSelectedAnswer();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Czy usunąć ten rekord ?"));
    QVERIFY(window.page()->sheet().rows().at(0).answer.isEmpty());
    QVERIFY(window.save());
    QCOMPARE(practice.value(QStringLiteral("select count(*) from WYWIAD")).toInt(), 3);
    QCOMPARE(practice.value(QStringLiteral("select ODPOWIEDZ from WYWIAD where NUMERPYTANIA = 3")).toString(), QStringLiteral("NIE"));
}

void TstInterviewWindows::templatesAreAddedAndOrdered()
{
    Practice practice;
    QuestionTemplatesWindow window(&practice.td);
    QCOMPARE(window.questions().size(), 3);
    window.addQuestion();
    window.setSex(QStringLiteral("K"));
    QCOMPARE(window.textField()->maxLength(), 120);
    window.textField()->setText(QStringLiteral("Czy karmi Pani piersią?"));
    QVERIFY(window.closeEditPanel());
    QCOMPARE(window.questions().size(), 4);
    QCOMPARE(window.questions().last().sex, QStringLiteral("K"));
    QCOMPARE(window.questions().last().kind, QStringLiteral("O"));
    window.moveUp();
    QCOMPARE(window.questions().at(2).text, QStringLiteral("Czy karmi Pani piersią?"));
    QCOMPARE(window.grid()->currentIndex().row(), 2);
    window.deleteQuestion();
    QCOMPARE(practice.messages.shown.last(), QStringLiteral("Czy usunąć pytanie ?"));
    QCOMPARE(window.questions().size(), 3);
}

void TstInterviewWindows::detailedInterviewRulesAndSave()
{
    Practice practice;
    PatientCardWindow card(&practice.td);
    QVERIFY(card.openPatient(practice.patient));
    DetailedInterviewPage *page = card.detailedInterviewPage();
    // A new chart: nothing found, mucosa unchanged, its fields and the side choice closed.
    QVERIFY(!page->choice(QStringLiteral("Jednostronne"))->isEnabled());
    QVERIFY(!page->field(QStringLiteral("WARGI"))->isEnabled());
    QVERIFY(!page->box(QStringLiteral("OBRZEKI"))->isEnabled());

    page->box(QStringLiteral("BOLE"))->click();
    QVERIFY(page->choice(QStringLiteral("Jednostronne"))->isEnabled());
    page->choice(QStringLiteral("Obustronne"))->click();
    page->choice(QStringLiteral("Ze zmianami"))->click();
    QVERIFY(page->field(QStringLiteral("WARGI"))->isEnabled());
    QTest::keyClicks(page->field(QStringLiteral("JEZYK")), QStringLiteral("nalot"));
    page->box(QStringLiteral("UCZULENIA"))->click();
    page->box(QStringLiteral("POKRZYWKA"))->click();
    page->box(QStringLiteral("DUSZNOSCI"))->click();
    QVERIFY(card.isModified());
    // Unticking the allergies clears the four answers.
    page->box(QStringLiteral("UCZULENIA"))->click();
    QVERIFY(!page->box(QStringLiteral("POKRZYWKA"))->isChecked());
    page->box(QStringLiteral("UCZULENIA"))->click();
    page->box(QStringLiteral("SWEDZENIE"))->click();
    // A text longer than its column cannot be typed.
    QCOMPARE(page->field(QStringLiteral("PARAFUNKCJE"))->maxLength(), 120);
    QVERIFY(card.save());
    QCOMPARE(practice.value(QStringLiteral("select BOLE || JEDNOOBUSTRONNE || BLONASLUZOWA || UCZULENIA || POKRZYWKA || SWEDZENIE "
                                           "from KARTY")).toString(),
             QStringLiteral("TOZTFT"));
    QCOMPARE(practice.value(QStringLiteral("select JEZYK from KARTY")).toString(), QStringLiteral("nalot"));
    QVERIFY(practice.value(QStringLiteral("select WARGI from KARTY")).isNull()); // untouched stays NULL
}

QTEST_MAIN(TstInterviewWindows)
#include "tst_interviewwindows.moc"
