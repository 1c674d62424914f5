#include "messagelog.h"
#include "openstore.h"
#include "practicefixture.h"

#include "reports/doctorvisits.h"
#include "reports/windows/dayvisitswindow.h"
#include "reports/windows/doctorvisitswindow.h"
#include "reports/windows/patientturnoverwindow.h"
#include "reports/windows/quantitysummarywindow.h"
#include "reports/windows/statisticswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

class TestReportCriteriaWindows : public QObject
{
    Q_OBJECT

private slots:
    void quantitySummaryNeedsAKindAndStartsAMonthBack();
    void doctorsPeriodReportAsksForThePassword();
    void dayWithoutVisitsWarns();
    void turnoverWithoutAPatientCannotPrint();
    void statisticsPrintOnlyWhatWasCounted();
};

void TestReportCriteriaWindows::quantitySummaryNeedsAKindAndStartsAMonthBack()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    QuantitySummaryWindow window(&practice.store);
    window.reset(QDate(2026, 3, 31));
    QCOMPARE(window.fromField()->date(), QDate(2026, 2, 28));
    QCOMPARE(window.toField()->date(), QDate(2026, 3, 31));
    QVERIFY(!window.printButton()->isEnabled());
    QSignalSpy ready(&window, &QuantitySummaryWindow::reportReady);
    window.kindList()->setCurrentIndex(1);
    QVERIFY(window.printButton()->isEnabled());
    window.printButton()->click();
    QCOMPARE(ready.size(), 1); // an empty summary still prints
}

void TestReportCriteriaWindows::doctorsPeriodReportAsksForThePassword()
{
    test::OpenStore practice;
    QString error;
    QVERIFY2(practice.isOpen() && test::seedPractice(practice.database(), &error), qPrintable(error));
    test::MessageLog log;
    DoctorVisitsWindow window(&practice.store);
    window.reset(1, QDate(2026, 3, 10));
    QVERIFY(window.todayOption()->isChecked());
    QVERIFY(!window.passwordField()->isEnabled());
    QCOMPARE(window.fromField()->date(), QDate(2026, 3, 1));
    QSignalSpy ready(&window, &DoctorVisitsWindow::reportReady);
    window.printButton()->click(); // today's needs no password
    QCOMPARE(ready.size(), 1);
    QVERIFY(log.shown.isEmpty());

    window.periodOption()->setChecked(true);
    QVERIFY(window.passwordField()->isEnabled());
    window.passwordField()->setText(QStringLiteral("zle"));
    window.printButton()->click();
    QCOMPARE(log.takeLast(), DoctorVisits::AccessDenied);
    QCOMPARE(ready.size(), 1);
    window.passwordField()->setText(QStringLiteral("tajne"));
    window.printButton()->click();
    QCOMPARE(ready.size(), 2);
    QVERIFY(window.passwordField()->text().isEmpty()); // not left lying in the window
}

void TestReportCriteriaWindows::dayWithoutVisitsWarns()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog log;
    DayVisitsWindow window(&practice.store);
    window.reset(QDate(2026, 3, 10));
    QSignalSpy ready(&window, &DayVisitsWindow::reportReady);
    window.printButton()->click();
    QCOMPARE(log.takeLast(), QStringLiteral("Brak wizyt z podanego dnia."));
    QCOMPARE(ready.size(), 0);
}

void TestReportCriteriaWindows::turnoverWithoutAPatientCannotPrint()
{
    test::OpenStore practice;
    QString error;
    QVERIFY2(practice.isOpen() && test::seedPractice(practice.database(), &error), qPrintable(error));
    PatientTurnoverWindow window(&practice.store);
    window.reset(0, QDate(2026, 3, 10));
    QVERIFY(!window.printButton()->isEnabled());
    window.reset(3, QDate(2026, 3, 10));
    QCOMPARE(window.patientLabel()->text(), QStringLiteral("Zawada Anna"));
    QCOMPARE(window.fromField()->date(), QDate(2026, 1, 1));
    QSignalSpy ready(&window, &PatientTurnoverWindow::reportReady);
    window.printButton()->click();
    QCOMPARE(ready.size(), 1);
}

void TestReportCriteriaWindows::statisticsPrintOnlyWhatWasCounted()
{
    test::OpenStore practice;
    QString error;
    QVERIFY2(practice.isOpen() && test::seedPractice(practice.database(), &error), qPrintable(error));
    StatisticsWindow window(&practice.store);
    window.reset(QDate(2026, 3, 31));
    QCOMPARE(window.fromField()->date(), QDate(2026, 1, 1));
    window.fromField()->setDate(QDate(2026, 3, 1));
    QVERIFY(!window.sexList()->isEnabled());
    QVERIFY(!window.operatorList()->isEnabled());
    QVERIFY(!window.printButton()->isEnabled());

    window.bySexOption()->setChecked(true);
    QVERIFY(window.sexList()->isEnabled());
    QCOMPARE(window.sexList()->currentText(), QStringLiteral("tylko KOBIETY"));
    window.countButton()->click();
    QCOMPARE(window.allField()->text(), QStringLiteral("8"));
    QCOMPARE(window.matchingField()->text(), QStringLiteral("3"));
    QVERIFY(window.printButton()->isEnabled());

    // Changed criteria make the counts stale: nothing to print until counted again.
    window.ageBox()->setChecked(true);
    QVERIFY(!window.printButton()->isEnabled());
    QVERIFY(window.matchingField()->text().isEmpty());
    window.yearsField()->setValue(30);
    window.operatorList()->setCurrentText(QStringLiteral("="));
    window.countButton()->click();
    QCOMPARE(window.matchingField()->text(), QStringLiteral("1"));
    QSignalSpy ready(&window, &StatisticsWindow::reportReady);
    window.printButton()->click();
    QCOMPARE(ready.size(), 1);
    window.ageBox()->setChecked(false);
    QCOMPARE(window.yearsField()->value(), 1);
    QVERIFY(!window.printButton()->isEnabled());
}

QTEST_MAIN(TestReportCriteriaWindows)
#include "tst_reportcriteriawindows.moc"
