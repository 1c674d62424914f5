#include "visits/nextappointment.h"

#include <QtTest>

using namespace vortan::visits;

namespace {
QList<QTime> times(const QStringList &texts)
{
    QList<QTime> result;
    for (const QString &text : texts)
        result << QTime::fromString(text, QStringLiteral("HH:mm"));
    return result;
}
} // namespace

class TstNextAppointment : public QObject
{
    Q_OBJECT
private slots:
    void dateAfter_data();
    void dateAfter();
    void preselected_data();
    void preselected();
};

void TstNextAppointment::dateAfter_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDate>("expected");
    using U = NextAppointment::Unit;
    QTest::newRow("3 dni") << QDate(2024, 12, 30) << 3 << int(U::Days) << QDate(2025, 1, 2);
    QTest::newRow("2 tygodnie") << QDate(2024, 2, 20) << 2 << int(U::Weeks) << QDate(2024, 3, 5);
    QTest::newRow("miesiąc od 31 stycznia") << QDate(2024, 1, 31) << 1 << int(U::Months) << QDate(2024, 2, 29);
    QTest::newRow("12 miesięcy") << QDate(2023, 5, 15) << 12 << int(U::Months) << QDate(2024, 5, 15);
}

void TstNextAppointment::dateAfter()
{
    QFETCH(QDate, today);
    QFETCH(int, count);
    QFETCH(int, unit);
    QFETCH(QDate, expected);
    QCOMPARE(NextAppointment::dateAfter(today, count, NextAppointment::Unit(unit)), expected);
}

void TstNextAppointment::preselected_data()
{
    QTest::addColumn<QStringList>("booked");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected"); // empty: nothing preselected
    QTest::addColumn<bool>("noneFree");
    // The day: 08:00, 08:30, 09:00, 09:30.
    QTest::newRow("before the day: the second slot") << QStringList{} << "07:00" << "08:30" << false;
    QTest::newRow("the slot of this very minute") << QStringList{} << "08:30" << "08:30" << false;
    QTest::newRow("mid-day: the next slot") << QStringList{} << "08:45" << "09:00" << false;
    QTest::newRow("booked: forward") << QStringList{"09:00"} << "08:45" << "09:30" << false;
    QTest::newRow("booked to the end: backward") << QStringList{"09:00", "09:30"} << "08:45" << "08:30" << false;
    QTest::newRow("after the day: nothing") << QStringList{} << "10:00" << "" << false;
    QTest::newRow("everything booked") << QStringList{"08:00", "08:30", "09:00", "09:30"} << "07:00" << "" << true;
}

void TstNextAppointment::preselected()
{
    QFETCH(QStringList, booked);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    QFETCH(bool, noneFree);
    const QList<QTime> day = times({"08:00", "08:30", "09:00", "09:30"});
    bool none = false;
    const auto hour = NextAppointment::preselected(day, times(booked), QTime::fromString(now, QStringLiteral("HH:mm")), &none);
    QCOMPARE(hour ? hour->toString(QStringLiteral("HH:mm")) : QString(), expected);
    QCOMPARE(none, noneFree);
    QCOMPARE(NextAppointment::freeHours(day, times(booked)).size(), day.size() - booked.size());
}

QTEST_GUILESS_MAIN(TstNextAppointment)
#include "tst_nextappointment.moc"
