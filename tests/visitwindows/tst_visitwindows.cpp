#include "messagelog.h"
#include "openstore.h"
#include "sqltest.h"

#include "config/settingssnapshot.h"
#include "visits/visitrepository.h"
#include "visits/windows/visitmodels.h"
#include "visits/windows/visitspage.h"
#include "visits/windows/visitwindow.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace vortan;
using namespace vortan::visits;
using namespace vortan::test;

namespace {

int addPatient(const QSqlDatabase &db, int id, const QString &surname)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, UBEZPIECZONY) values (?, ?, 'Anna', 'F')"));
    query.addBindValue(id);
    query.addBindValue(surname);
    if (!query.exec())
        qWarning() << query.lastError().text();
    return id;
}

int addVisit(store::RecordStore *store, int patient)
{
    QString error;
    const auto visit = VisitRepository(store).add(patient, 1, &error);
    if (!visit)
        qWarning() << error;
    return visit ? visit->id : 0;
}

template<typename T>
T *byText(QWidget *parent, const QString &text)
{
    for (T *widget : parent->findChildren<T *>())
        if (widget->text() == text && widget->isVisibleTo(parent))
            return widget;
    return nullptr;
}

void click(QWidget *parent, const QString &caption)
{
    auto *button = byText<QAbstractButton>(parent, caption);
    QVERIFY2(button, qPrintable(caption));
    QVERIFY2(button->isEnabled(), qPrintable(caption));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Drives the visit window while it runs modally, then lets the test go on.
void whileOpen(VisitWindow *window, std::function<void()> steps)
{
    QTimer::singleShot(0, window, [window, steps] {
        QVERIFY(window->isVisible());
        steps();
        if (window->isVisible())
            window->reject();
    });
}

int rows(const QSqlDatabase &db, const QString &sql)
{
    return scalar(db, sql).toInt();
}

// A cost line typed into the panel and saved.
void addLine(VisitWindow *window, const QString &description, const QString &owed)
{
    click(window, QStringLiteral("Dopisz"));
    QVERIFY(window->linePanel()->isVisible());
    window->lineField(QStringLiteral("OPIS"))->setText(description);
    window->lineField(QStringLiteral("WINIEN"))->setText(owed);
    click(window->linePanel(), QStringLiteral(" Zapisz"));
    QVERIFY(!window->linePanel()->isVisible());
}

} // namespace

class TstVisitWindows : public QObject
{
    Q_OBJECT
private slots:
    void listFollowsPatientAndFilters();
    void orphanVisitsAfterShiftCtrlClick();
    void addingStoresTheVisitAtOnce_data();
    void addingStoresTheVisitAtOnce();
    void costLinesChangeTheTotals();
    void printingStoresTheVisitFirst();
    void deletingAsksWhenConfigured_data();
    void deletingAsksWhenConfigured();
    void toothBoxIsChecked_data();
    void toothBoxIsChecked();
};

void TstVisitWindows::listFollowsPatientAndFilters()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int piotr = addPatient(db, 2, QStringLiteral("Kowal"));
    addVisit(&practice.store, anna);
    const int old = addVisit(&practice.store, anna);
    addVisit(&practice.store, piotr);
    exec(db, QStringLiteral("update WIZYTY set DATA = '2020-05-04' where ID = %1").arg(old));

    MessageLog log;
    VisitsPage page(&practice.store);
    page.activate(0, 1);
    QCOMPARE(page.model()->rowCount(), 0);
    QVERIFY(!byText<QPushButton>(&page, QStringLiteral("Dopisz"))->isEnabled());
    QVERIFY(!byText<QPushButton>(&page, QStringLiteral("Popraw"))->isEnabled());
    QVERIFY(!byText<QPushButton>(&page, QStringLiteral("Usuń"))->isEnabled());
    QCOMPARE(page.listHint(), QStringLiteral("Wizyty wybranego Pacjenta"));

    page.activate(anna, 1);
    QCOMPARE(page.model()->rowCount(), 2);
    QCOMPARE(page.listHint(), QStringLiteral("Wizyty wybranego Pacjenta - Łącznie: 2"));
    QCOMPARE(page.model()->data(page.model()->index(1, 0), Qt::DisplayRole).toInt(), 2);
    QCOMPARE(page.model()->data(page.model()->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("04.05.2020"));
    QCOMPARE(page.model()->data(page.model()->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("Nowak Anna"));

    page.list()->selectRow(1);
    click(&page, QStringLiteral("Wszyscy Pacjenci"));
    QCOMPARE(page.model()->rowCount(), 3);
    QCOMPARE(page.currentVisit(), old); // the current visit stays current

    click(&page, QStringLiteral("Wybrany Termin"));
    QCOMPARE(page.findChild<QDateEdit *>(QStringLiteral("Termin"))->date(), QDate::currentDate());
    QCOMPARE(page.model()->rowCount(), 2); // today's, of both patients
    click(&page, QStringLiteral("Wybrany Pacjent"));
    QCOMPARE(page.model()->rowCount(), 1);
    page.findChild<QDateEdit *>(QStringLiteral("Termin"))->setDate(QDate(2020, 5, 4));
    page.runFilter();
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.currentVisit(), old);
    QVERIFY(log.shown.isEmpty());
}

void TstVisitWindows::orphanVisitsAfterShiftCtrlClick()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    addVisit(&practice.store, anna);
    const int orphan = addVisit(&practice.store, addPatient(db, 2, QStringLiteral("Kowal")));
    exec(db, QStringLiteral("delete from PACJENCI where ID = 2"));

    MessageLog log;
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    QLabel *caption = byText<QLabel>(&page, QStringLiteral("Opcje filtrowania\nwizyt"));
    QVERIFY(caption);
    QTest::mouseClick(caption, Qt::LeftButton); // a plain click changes nothing
    QVERIFY(!page.showingOrphans());

    log.answerNo << QStringLiteral("Czy pokazać nie związane z żadnym Pacjentem Wizyty ?");
    QTest::mouseClick(caption, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(!page.showingOrphans());
    QCOMPARE(page.model()->rowCount(), 1);

    log.answerNo.clear();
    QTest::mouseClick(caption, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(page.showingOrphans());
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.currentVisit(), orphan);
}

void TstVisitWindows::addingStoresTheVisitAtOnce_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("Tak") << true;
    QTest::newRow("Nie") << false;
}

void TstVisitWindows::addingStoresTheVisitAtOnce()
{
    QFETCH(bool, keep);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    addVisit(&practice.store, anna);

    MessageLog log;
    log.answer = keep ? Messages::Answer::Yes : Messages::Answer::No;
    log.inputs << QStringLiteral("50");
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    VisitWindow *window = page.visitWindow();
    int added = 0;
    whileOpen(window, [&] {
        added = window->visitId();
        QCOMPARE(rows(db, QStringLiteral("select count(*) from WIZYTY where ID = %1 and LP = 2").arg(added)), 1);
        window->description()->setPlainText(QStringLiteral("Kontrola"));
        addLine(window, QStringLiteral("Przegląd"), QStringLiteral("80"));
        click(window, QStringLiteral("Wpłata"));
        click(window, QStringLiteral("Zamknij"));
        QVERIFY(!window->isVisible());
    });
    click(&page, QStringLiteral("Dopisz"));
    QVERIFY(added > 0);
    QCOMPARE(log.shown.count(QStringLiteral("Czy zapisać zmiany ?")), 1);

    if (keep) {
        QCOMPARE(page.model()->rowCount(), 2);
        QCOMPARE(page.currentVisit(), added);
        QCOMPARE(scalar(db, QStringLiteral("select PRZEBIEG from WIZYTY where ID = %1").arg(added)).toString(),
                 QStringLiteral("Kontrola"));
        QCOMPARE(scalar(db, QStringLiteral("select SALDO from WIZYTY where ID = %1").arg(added)).toDouble(), -30.0);
    } else {
        QCOMPARE(page.model()->rowCount(), 1);
        QCOMPARE(rows(db, QStringLiteral("select count(*) from WIZYTY where ID = %1").arg(added)), 0);
        QCOMPARE(rows(db, QStringLiteral("select count(*) from KOSZTY where WIZYTA = %1").arg(added)), 0);
    }
}

// " Drukuj" on the page prints the chosen visit (nothing to print in an empty list); "Drukuj" in the
// window stores a new visit (with the cost line being edited) without asking, prints it, and the
// window then closes without a question and without removing it.
void TstVisitWindows::printingStoresTheVisitFirst()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));

    MessageLog log;
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    QSignalSpy printed(&page, &VisitsPage::printRequested);
    click(&page, QStringLiteral(" Drukuj"));
    QCOMPARE(log.shown, QStringList{QStringLiteral("Nie ma żadnych danych do wydrukowania.")});
    QCOMPARE(printed.size(), 0);

    VisitWindow *window = page.visitWindow();
    int added = 0;
    whileOpen(window, [&] {
        added = window->visitId();
        window->description()->setPlainText(QStringLiteral("Ekstrakcja 38"));
        // The cost line still being edited is stored with the visit before printing.
        click(window, QStringLiteral("Dopisz"));
        window->lineField(QStringLiteral("OPIS"))->setText(QStringLiteral("Ekstrakcja"));
        window->lineField(QStringLiteral("WINIEN"))->setText(QStringLiteral("200"));
        log.shown.clear();
        click(window, QStringLiteral("Drukuj"));
        QVERIFY(!window->linePanel()->isVisible());
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.at(0).at(0).toInt(), added);
        QCOMPARE(scalar(db, QStringLiteral("select PRZEBIEG from WIZYTY where ID = %1").arg(added)).toString(),
                 QStringLiteral("Ekstrakcja 38"));
        click(window, QStringLiteral("Zamknij"));
        QVERIFY(!window->isVisible());
    });
    click(&page, QStringLiteral("Dopisz"));
    QVERIFY(added > 0);
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.shown.join(u'|'))); // no question on closing
    QCOMPARE(rows(db, QStringLiteral("select count(*) from WIZYTY where ID = %1").arg(added)), 1);
    QCOMPARE(rows(db, QStringLiteral("select count(*) from KOSZTY where WIZYTA = %1").arg(added)), 1);

    page.list()->selectRow(0);
    click(&page, QStringLiteral(" Drukuj"));
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(1).at(0).toInt(), page.currentVisit());
}

void TstVisitWindows::costLinesChangeTheTotals()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna);

    MessageLog log;
    log.answerNo << QStringLiteral("Czy zapisać zmiany ?"); // the stored visit keeps its lines
    log.inputs << QStringLiteral("120");
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    VisitWindow *window = page.visitWindow();
    whileOpen(window, [&] {
        addLine(window, QStringLiteral("Wypełnienie"), QStringLiteral("100"));
        QCOMPARE(window->totalText(QStringLiteral("Winien")), QStringLiteral("100,00"));
        QCOMPARE(window->totalText(QStringLiteral("Do wpłaty")), QStringLiteral("- 100,00"));
        addLine(window, QStringLiteral("Znieczulenie"), QStringLiteral("50,50"));
        QCOMPARE(window->lineModel()->rowCount(), 2);
        QCOMPARE(window->lineModel()->lines().at(1).number, 2);
        click(window, QStringLiteral("Wpłata"));
        QCOMPARE(window->totalText(QStringLiteral("Winien")), QStringLiteral("150,50"));
        QCOMPARE(window->totalText(QStringLiteral("Wpłata")), QStringLiteral("120,00"));
        QCOMPARE(window->totalText(QStringLiteral("Do wpłaty")), QStringLiteral("-30,50"));
        QCOMPARE(window->differenceHint(), QStringLiteral("Różnica: Winien-Wpłata=-30,50 zł"));

        window->lineGrid()->selectRow(0);
        click(window, QStringLiteral("Usuń"));
        QCOMPARE(window->lineModel()->rowCount(), 1);
        QCOMPARE(window->totalText(QStringLiteral("Winien")), QStringLiteral("50,50"));
        QCOMPARE(window->totalText(QStringLiteral("Do wpłaty")), QStringLiteral("69,50"));
        click(window, QStringLiteral("Zamknij"));
    });
    click(&page, QStringLiteral("Popraw"));
    QVERIFY(!window->isVisible());
    // The line and the owed sum were written with it; the payment went with "Nie".
    QCOMPARE(rows(db, QStringLiteral("select count(*) from KOSZTY where WIZYTA = %1").arg(visit)), 1);
    QCOMPARE(scalar(db, QStringLiteral("select WINIEN from WIZYTY where ID = %1").arg(visit)).toDouble(), 50.5);
    QCOMPARE(scalar(db, QStringLiteral("select coalesce(WPLATA, 0) from WIZYTY where ID = %1").arg(visit)).toDouble(), 0.0);
}

void TstVisitWindows::deletingAsksWhenConfigured_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("asked, Tak") << true << true << true;
    QTest::newRow("asked, Nie") << true << false << false;
    QTest::newRow("not asked") << false << false << true;
}

void TstVisitWindows::deletingAsksWhenConfigured()
{
    QFETCH(bool, ask);
    QFETCH(bool, answerYes);
    QFETCH(bool, deleted);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    const int anna = addPatient(db, 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna);
    QString error;
    VisitRepository repository(&practice.store);
    auto session = VisitSession::open(&repository, visit, &error);
    CostLine line;
    line.owed = Money::fromDouble(10);
    QVERIFY2(session->saveLine(line, QStringLiteral("23"), false, &error), qPrintable(error));

    const config::SettingsSnapshot before = config::SettingsSnapshot::current();
    config::SettingsSnapshot settings = before;
    settings.deleteWithoutAsking = !ask;
    config::SettingsSnapshot::setCurrent(settings);
    MessageLog log;
    log.answer = answerYes ? Messages::Answer::Yes : Messages::Answer::No;
    VisitsPage page(&practice.store);
    page.activate(anna, 1);
    click(&page, QStringLiteral("Usuń"));
    config::SettingsSnapshot::setCurrent(before);

    QCOMPARE(log.shown, ask ? QStringList{QStringLiteral("Czy mam usunąć wybraną wizytę ?")} : QStringList{});
    QCOMPARE(page.model()->rowCount(), deleted ? 0 : 1);
    QCOMPARE(rows(db, QStringLiteral("select count(*) from WIZYTY")), deleted ? 0 : 1);
    QCOMPARE(rows(db, QStringLiteral("select count(*) from KOSZTY")), deleted ? 0 : 1);
    QCOMPARE(byText<QPushButton>(&page, QStringLiteral("Popraw"))->isEnabled(), !deleted);
}

void TstVisitWindows::toothBoxIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("complains");
    QTest::newRow("48") << "48" << false;
    QTest::newRow("19") << "19" << true;
    QTest::newRow("4") << "4" << true;
}

void TstVisitWindows::toothBoxIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(bool, complains);
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const int anna = addPatient(practice.database(), 1, QStringLiteral("Nowak"));
    const int visit = addVisit(&practice.store, anna);
    MessageLog log;
    VisitWindow window(&practice.store);
    QVERIFY(window.startEdit(visit, 1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.toothBox()->setFocus();
    QTest::keyClicks(window.toothBox(), typed);
    QTest::keyClick(window.toothBox(), Qt::Key_Return);
    QCOMPARE(log.shown.contains(QStringLiteral("Niepoprawnie wpisany numer opisywanego zęba.")), complains);
    QCOMPARE(window.toothBox()->text(), typed); // kept either way
}

QTEST_MAIN(TstVisitWindows)
#include "tst_visitwindows.moc"
