#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "chart/windows/chartpage.h"
#include "chart/windows/interviewpage.h"
#include "chart/windows/patientcardwindow.h"
#include "chart/windows/personaldatabox.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace vortan;
using namespace vortan::chart;
using namespace vortan::test;

namespace {

struct Card
{
    OpenStore practice;
    MessageLog messages;
    std::unique_ptr<PatientCardWindow> card;
    QList<reports::RenderedReport> printed;
    QList<int> histories;

    Card()
    {
        if (!practice.isOpen())
            qFatal("no database");
        card = std::make_unique<PatientCardWindow>(&practice.store);
        // As the main window takes them.
        QObject::connect(card.get(), &PatientCardWindow::printRequested, card.get(),
                         [this](const reports::RenderedReport &report) { printed << report; });
        QObject::connect(card.get(), &PatientCardWindow::historyRequested, card.get(), [this](int id) { histories << id; });
        exec(practice.database(), QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, UBEZPIECZONY, PLEC) "
                                                 "values (7, 'NOWAK', 'ANNA', '1980-05-17', 'T', 'K')"));
    }
};

bool printsPicture(const reports::RenderedReport &report, const QImage &image)
{
    for (const reports::Page &page : report.pages)
        for (const reports::PageCommand &command : page.commands)
            if (const auto *picture = std::get_if<reports::PictureCommand>(&command); picture && picture->image == image)
                return true;
    return false;
}

} // namespace

class TstCardPrinting : public QObject
{
    Q_OBJECT
private slots:
    void cardPrintoutShowsTheCardAsItIsOnScreen();
    void questionnaireButtonSavesTheAnswersFirst();
    void historyOfTheCardsPatient();
};

void TstCardPrinting::cardPrintoutShowsTheCardAsItIsOnScreen()
{
    Card c;
    QVERIFY(c.card->openPatient(0));
    QVERIFY(!c.card->action(QStringLiteral("Drukuj"))->isEnabled()); // a new patient has nothing to print

    QVERIFY(c.card->openPatient(7));
    QVERIFY(!c.card->action(QStringLiteral("Drukuj"))->isEnabled()); // no chart row yet
    QVERIFY(c.card->save());
    QVERIFY(c.card->action(QStringLiteral("Drukuj"))->isEnabled());

    // A state and a surname changed and not saved are printed as shown.
    c.card->chartPage()->toolbars()->setCurrentIndex(1);
    c.card->chartPage()->stateButton(QStringLiteral("d3"))->click();
    c.card->chartPage()->recordStateOnTooth(16, {24, 20}, Qt::LeftButton);
    QLineEdit *surname = c.card->personalData()->field(QStringLiteral("Nazwisko"));
    surname->selectAll();
    surname->insert(QStringLiteral("KOWALSKA"));
    QVERIFY(c.card->isModified());
    c.card->action(QStringLiteral("Drukuj"))->trigger();
    QCOMPARE(c.printed.size(), 1);
    QCOMPARE(c.printed.first().title, QStringLiteral("Karta Pacjenta: KOWALSKA ANNA"));
    QVERIFY(printsPicture(c.printed.first(), c.card->chartPage()->glyphImage(16)));
    QVERIFY(c.card->isModified()); // printing saved nothing
}

void TstCardPrinting::questionnaireButtonSavesTheAnswersFirst()
{
    Card c;
    exec(c.practice.database(), QStringLiteral("insert into WYWTEMPL (QID, PYTANIE, PLEC, TYP) values (1, 'Czy choruje Pani na serce?', 'K', 'T')"));
    exec(c.practice.database(), QStringLiteral("insert into WYWTEMPL (QID, PYTANIE, PLEC, TYP) values (2, 'Czy przyjmuje Pani leki?', 'K', 'T')"));
    QVERIFY(c.card->openPatient(7));
    QVERIFY(c.card->interviewPage()->printButton()->isEnabled());
    QCOMPARE(scalar(c.practice.database(), QStringLiteral("select count(*) from WYWIAD where PACJENT = 7")).toInt(), 0);
    c.card->interviewPage()->printButton()->click();
    QCOMPARE(c.printed.size(), 1);
    QCOMPARE(c.printed.first().title, QStringLiteral("WYWIAD CHOROBOWY"));
    QVERIFY(scalar(c.practice.database(), QStringLiteral("select count(*) from WYWIAD where PACJENT = 7")).toInt() > 0);
    // The grid's "Drukuj" prints what is stored, without writing.
    c.card->interviewPage()->printAction()->trigger();
    QCOMPARE(c.printed.size(), 2);
    QVERIFY(c.messages.shown.filter(QStringLiteral("Błąd")).isEmpty());
}

void TstCardPrinting::historyOfTheCardsPatient()
{
    Card c;
    QVERIFY(c.card->openPatient(0));
    QVERIFY(!c.card->action(QStringLiteral("Historia Pacjenta"))->isEnabled());
    QVERIFY(c.card->openPatient(7));
    QVERIFY(c.card->action(QStringLiteral("Historia Pacjenta"))->isEnabled());
    c.card->action(QStringLiteral("Historia Pacjenta"))->trigger();
    QCOMPARE(c.histories, QList<int>{7});
}

QTEST_MAIN(TstCardPrinting)
#include "tst_cardprinting.moc"
