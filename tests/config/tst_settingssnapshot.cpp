#include "config/settingssnapshot.h"

#include <QtTest>

#include <functional>

using namespace vortan::config;

namespace {

QTime hm(const char *text)
{
    return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm"));
}

QList<QTime> times(std::initializer_list<const char *> texts)
{
    QList<QTime> result;
    for (const char *text : texts)
        result << hm(text);
    return result;
}

// One line per snapshot, so that a failed comparison shows every value side by side.
QString describe(const SettingsSnapshot &s)
{
    return QStringLiteral("vat=%1 deleteWithoutAsking=%2 patientDelete=%3 fromCfg=%4 | %5 min, step %6, %7-%8%9")
        .arg(s.vatPayer)
        .arg(s.deleteWithoutAsking)
        .arg(s.patientDelete)
        .arg(s.fromCfg)
        .arg(s.day.slotMinutes)
        .arg(s.day.slotStep().toString(QStringLiteral("HH:mm")), s.day.start.toString(QStringLiteral("HH:mm")),
             s.day.end.toString(QStringLiteral("HH:mm")), s.day.hoursDefaulted ? QStringLiteral(" (defaulted)") : QString());
}

// What a row read from the database gives when nothing in it says otherwise, changed by `edit`.
QString fromCfg(const std::function<void(SettingsSnapshot &)> &edit = {})
{
    SettingsSnapshot s;
    s.vatPayer = false;
    s.deleteWithoutAsking = true;
    s.patientDelete = false;
    s.fromCfg = true;
    s.day.slotMinutes = 30;
    s.day.start = QTime(8, 0);
    s.day.end = QTime(22, 0);
    s.day.hoursDefaulted = false;
    if (edit)
        edit(s);
    return describe(s);
}

void hours(SettingsSnapshot &s, const char *start, const char *end)
{
    s.day.start = hm(start);
    s.day.end = hm(end);
}

void defaultedHours(SettingsSnapshot &s)
{
    hours(s, "08:00", "22:00");
    s.day.hoursDefaulted = true;
}

} // namespace

class TstSettingsSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheFallbackUntilSet();
    void fallbackWhenCfgUnavailable();
    void fromRow_data();
    void fromRow();
    void slotTimes_data();
    void slotTimes();
    void afterConfiguration_data();
    void afterConfiguration();
};

void TstSettingsSnapshot::startsWithTheFallbackUntilSet()
{
    // Before the configuration row has been read the program already works with the fallback.
    QCOMPARE(describe(SettingsSnapshot::current()), describe(SettingsSnapshot::whenCfgUnavailable()));

    SettingsSnapshot read = SettingsSnapshot::fromRow({{QStringLiteral("CONFIRMDELETE"), QStringLiteral("F")},
                                                       {QStringLiteral("TIMESLICE"), QStringLiteral("15")}});
    SettingsSnapshot::setCurrent(read);
    QCOMPARE(describe(SettingsSnapshot::current()), describe(read));
    SettingsSnapshot::setCurrent(SettingsSnapshot::whenCfgUnavailable());
}

void TstSettingsSnapshot::fallbackWhenCfgUnavailable()
{
    const SettingsSnapshot s = SettingsSnapshot::whenCfgUnavailable();
    QCOMPARE(s.vatPayer, false);
    QCOMPARE(s.deleteWithoutAsking, true);
    QCOMPARE(s.patientDelete, false);
    QCOMPARE(s.fromCfg, false);
    QCOMPARE(s.day.slotMinutes, 30);
    QCOMPARE(s.day.slotStep(), QTime(0, 30));
    QCOMPARE(s.day.start, QTime(8, 0));
    QCOMPARE(s.day.end, QTime(22, 0));
    QCOMPARE(s.day.hoursDefaulted, false);
}

void TstSettingsSnapshot::fromRow_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *column, const QVariant &value) {
        return QVariantMap{{QString::fromLatin1(column), value}};
    };
    const QVariant null;

    QTest::newRow("empty row") << QVariantMap() << fromCfg();

    // VAT payer: exactly "T".
    QTest::newRow("VAT T") << row("OWNERVATPAYER", "T") << fromCfg([](auto &s) { s.vatPayer = true; });
    QTest::newRow("VAT t") << row("OWNERVATPAYER", "t") << fromCfg();
    QTest::newRow("VAT blank-T") << row("OWNERVATPAYER", " T") << fromCfg();
    QTest::newRow("VAT F") << row("OWNERVATPAYER", "F") << fromCfg();
    QTest::newRow("VAT empty") << row("OWNERVATPAYER", "") << fromCfg();
    QTest::newRow("VAT null") << row("OWNERVATPAYER", null) << fromCfg();

    // Delete without asking: anything but exactly "F".
    QTest::newRow("confirm F") << row("CONFIRMDELETE", "F") << fromCfg([](auto &s) { s.deleteWithoutAsking = false; });
    QTest::newRow("confirm f") << row("CONFIRMDELETE", "f") << fromCfg();
    QTest::newRow("confirm blank-F") << row("CONFIRMDELETE", " F") << fromCfg();
    QTest::newRow("confirm T") << row("CONFIRMDELETE", "T") << fromCfg();
    QTest::newRow("confirm empty") << row("CONFIRMDELETE", "") << fromCfg();
    QTest::newRow("confirm null") << row("CONFIRMDELETE", null) << fromCfg();

    // Patient deletion: exactly "T".
    QTest::newRow("patient T") << row("PACJENTDELETE", "T") << fromCfg([](auto &s) { s.patientDelete = true; });
    QTest::newRow("patient t") << row("PACJENTDELETE", "t") << fromCfg();
    QTest::newRow("patient blank-T") << row("PACJENTDELETE", " T") << fromCfg();
    QTest::newRow("patient F") << row("PACJENTDELETE", "F") << fromCfg();
    QTest::newRow("patient empty") << row("PACJENTDELETE", "") << fromCfg();

    QTest::newRow("all three flags set")
        << QVariantMap{{"OWNERVATPAYER", "T"}, {"CONFIRMDELETE", "F"}, {"PACJENTDELETE", "T"}}
        << fromCfg([](auto &s) {
               s.vatPayer = true;
               s.deleteWithoutAsking = false;
               s.patientDelete = true;
           });

    // Slot length: one of the offered lengths, else 30.
    QTest::newRow("slice 60") << row("TIMESLICE", "60") << fromCfg([](auto &s) { s.day.slotMinutes = 60; });
    QTest::newRow("slice 10") << row("TIMESLICE", "10") << fromCfg([](auto &s) { s.day.slotMinutes = 10; });
    QTest::newRow("slice 12") << row("TIMESLICE", "12") << fromCfg([](auto &s) { s.day.slotMinutes = 12; });
    QTest::newRow("slice 20") << row("TIMESLICE", "20") << fromCfg([](auto &s) { s.day.slotMinutes = 20; });
    QTest::newRow("slice 45 not offered") << row("TIMESLICE", "45") << fromCfg();
    QTest::newRow("slice 0") << row("TIMESLICE", "0") << fromCfg();
    QTest::newRow("slice abc") << row("TIMESLICE", "abc") << fromCfg();
    QTest::newRow("slice empty") << row("TIMESLICE", "") << fromCfg();
    QTest::newRow("slice null") << row("TIMESLICE", null) << fromCfg();
    QTest::newRow("slice -5") << row("TIMESLICE", "-5") << fromCfg();

    // Working hours: null gives the default, a TIME column arrives as QTime, text is read as well.
    QTest::newRow("hours null") << QVariantMap{{"STARTHOUR", null}, {"ENDHOUR", null}} << fromCfg();
    QTest::newRow("hours as time") << QVariantMap{{"STARTHOUR", QTime(7, 0)}, {"ENDHOUR", QTime(15, 30)}}
                                   << fromCfg([](auto &s) { hours(s, "07:00", "15:30"); });
    QTest::newRow("hours as text") << QVariantMap{{"STARTHOUR", "07:30"}, {"ENDHOUR", "16:00"}}
                                   << fromCfg([](auto &s) { hours(s, "07:30", "16:00"); });
    QTest::newRow("hours as text without a leading zero")
        << QVariantMap{{"STARTHOUR", "7:30"}, {"ENDHOUR", "16:00:00"}}
        << fromCfg([](auto &s) { hours(s, "07:30", "16:00"); });
    QTest::newRow("hours as timestamp")
        << QVariantMap{{"STARTHOUR", QDateTime(QDate(1899, 12, 30), QTime(9, 0))}, {"ENDHOUR", QTime(18, 0)}}
        << fromCfg([](auto &s) { hours(s, "09:00", "18:00"); });
    QTest::newRow("only start set") << QVariantMap{{"STARTHOUR", QTime(9, 0)}}
                                    << fromCfg([](auto &s) { hours(s, "09:00", "22:00"); });
    QTest::newRow("only end set") << QVariantMap{{"ENDHOUR", QTime(18, 0)}}
                                  << fromCfg([](auto &s) { hours(s, "08:00", "18:00"); });
    QTest::newRow("unreadable start") << QVariantMap{{"STARTHOUR", "abc"}, {"ENDHOUR", QTime(18, 0)}}
                                      << fromCfg([](auto &s) { hours(s, "08:00", "18:00"); });
    QTest::newRow("end before start") << QVariantMap{{"STARTHOUR", QTime(16, 0)}, {"ENDHOUR", QTime(9, 0)}}
                                      << fromCfg(defaultedHours);
    QTest::newRow("end equal to start") << QVariantMap{{"STARTHOUR", QTime(10, 0)}, {"ENDHOUR", QTime(10, 0)}}
                                        << fromCfg(defaultedHours);
    QTest::newRow("end at midnight") << QVariantMap{{"STARTHOUR", QTime(8, 0)}, {"ENDHOUR", QTime(0, 0)}}
                                     << fromCfg(defaultedHours);
    QTest::newRow("end before the default start") << QVariantMap{{"ENDHOUR", QTime(7, 0)}} << fromCfg(defaultedHours);
    QTest::newRow("defaulted hours keep the slot length")
        << QVariantMap{{"STARTHOUR", "18:00"}, {"ENDHOUR", "08:00"}, {"TIMESLICE", "15"}}
        << fromCfg([](auto &s) {
               defaultedHours(s);
               s.day.slotMinutes = 15;
           });
}

void TstSettingsSnapshot::fromRow()
{
    QFETCH(QVariantMap, row);
    QFETCH(QString, expected);
    QCOMPARE(describe(SettingsSnapshot::fromRow(row)), expected);
}

void TstSettingsSnapshot::slotTimes_data()
{
    QTest::addColumn<QString>("timeslice");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QList<QTime>>("expected");

    QTest::newRow("day shorter than one slot") << "15" << hm("08:00") << hm("08:10") << times({"08:00"});
    QTest::newRow("hourly up to 22:00")
        << "60" << hm("08:00") << hm("22:00")
        << times({"08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00", "18:00",
                  "19:00", "20:00", "21:00"});
    QTest::newRow("12 minutes, the end is not a slot")
        << "12" << hm("09:00") << hm("10:00") << times({"09:00", "09:12", "09:24", "09:36", "09:48"});
    QTest::newRow("a slot starting before the end counts")
        << "30" << hm("09:00") << hm("10:01") << times({"09:00", "09:30", "10:00"});
    QTest::newRow("odd start keeps its minutes") << "20" << hm("07:50") << hm("09:00")
                                                 << times({"07:50", "08:10", "08:30", "08:50"});
    QTest::newRow("no wrap past midnight") << "60" << hm("23:30") << hm("23:59") << times({"23:30"});
    QTest::newRow("late evening hourly") << "60" << hm("22:00") << hm("23:59") << times({"22:00", "23:00"});
    QTest::newRow("unsupported length counts as 30")
        << "45" << hm("08:00") << hm("09:30") << times({"08:00", "08:30", "09:00"});
}

void TstSettingsSnapshot::slotTimes()
{
    QFETCH(QString, timeslice);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QList<QTime>, expected);
    const DaySettings day = DaySettings::from(timeslice, start, end);
    QVERIFY(!day.hoursDefaulted);
    QCOMPARE(day.slotTimes(), expected);
}

void TstSettingsSnapshot::afterConfiguration_data()
{
    QTest::addColumn<bool>("daySaved");
    QTest::newRow("hours not saved: the day stays") << false;
    QTest::newRow("hours saved: the new day") << true;
}

void TstSettingsSnapshot::afterConfiguration()
{
    QFETCH(bool, daySaved);
    const SettingsSnapshot old = SettingsSnapshot::fromRow(
        {{"TIMESLICE", "15"}, {"STARTHOUR", QTime(7, 0)}, {"ENDHOUR", QTime(19, 0)}, {"CONFIRMDELETE", "F"}});
    const SettingsSnapshot fresh = SettingsSnapshot::fromRow({{"TIMESLICE", "60"},
                                                              {"STARTHOUR", QTime(9, 0)},
                                                              {"ENDHOUR", QTime(17, 0)},
                                                              {"CONFIRMDELETE", "T"},
                                                              {"OWNERVATPAYER", "T"},
                                                              {"PACJENTDELETE", "T"}});

    const SettingsSnapshot next = old.afterConfiguration(fresh, daySaved);
    // The flags always follow the row.
    QCOMPARE(next.vatPayer, true);
    QCOMPARE(next.deleteWithoutAsking, true);
    QCOMPARE(next.patientDelete, true);
    QCOMPARE(next.day, daySaved ? fresh.day : old.day);
}

QTEST_GUILESS_MAIN(TstSettingsSnapshot)
#include "tst_settingssnapshot.moc"
