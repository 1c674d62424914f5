#include "fakestoreui.h"
#include "openstore.h"
#include "testfolder.h"

#include "config/cfgstore.h"
#include "store/schema.h"
#include "store/datastore.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using config::CfgStore;
using config::SettingsSnapshot;
using store::DataStore;

namespace {

const QString ChangedElsewhere = QStringLiteral("Dane zostały zmienione na innym stanowisku.\n"
                                                "Zmiany nie zostały zapisane - odśwież dane i spróbuj ponownie.");

// Runs statements the way another workstation would: straight on the database, committed.
void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    QVERIFY2(query.prepare(sql), qPrintable(sql));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(sql));
}

int cfgRows(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select count(*) from Cfg")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QVariantMap readRow(CfgStore &cfg)
{
    QString error;
    const std::optional<QVariantMap> row = cfg.read(&error);
    if (!row) {
        qWarning("Cfg cannot be read: %s", qPrintable(error));
        return {};
    }
    return *row;
}

} // namespace

class TstCfgStore : public QObject
{
    Q_OBJECT
private slots:
    void deliveredRowAsksBeforeDeleting();
    void snapshotReadsTheStoredValues();
    void missingRowIsCreatedAsDelivered();
    void emptyFlagsAreCompleted_data();
    void emptyFlagsAreCompleted();
    void writeOnlyOverTheStampRead();
    void failedWriteIsNotReportedAsSuccess();
    void snapshotFallsBackWhenCfgCannotBeRead();
};

void TstCfgStore::deliveredRowAsksBeforeDeleting()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    CfgStore cfg(&practice.store);

    const QVariantMap row = readRow(cfg);
    QCOMPARE(row.value(QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(row.value(QStringLiteral("CONFIRMDELETE")).toString(), QStringLiteral("F"));

    const SettingsSnapshot s = cfg.snapshot();
    QVERIFY(s.fromCfg);
    QCOMPARE(s.deleteWithoutAsking, false);
    QCOMPARE(s.vatPayer, false);
    QCOMPARE(s.patientDelete, false);
    QCOMPARE(s.day.slotMinutes, 30);
    QCOMPARE(s.day.start, QTime(8, 0));
    QCOMPARE(s.day.end, QTime(22, 0));
}

void TstCfgStore::snapshotReadsTheStoredValues()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    exec(td.database(),
         QStringLiteral("update Cfg set STARTHOUR = ?, ENDHOUR = ?, TIMESLICE = '15', OWNERVATPAYER = 'T', "
                        "CONFIRMDELETE = 'T', PACJENTDELETE = 'T' where ID = 1"),
         {QTime(7, 30), QTime(15, 0)});

    const SettingsSnapshot s = CfgStore(&td).snapshot();
    QVERIFY(s.fromCfg);
    QCOMPARE(s.vatPayer, true);
    QCOMPARE(s.deleteWithoutAsking, true);
    QCOMPARE(s.patientDelete, true);
    QCOMPARE(s.day.slotMinutes, 15);
    QCOMPARE(s.day.start, QTime(7, 30));
    QCOMPARE(s.day.end, QTime(15, 0));
    QCOMPARE(s.day.hoursDefaulted, false);
}

void TstCfgStore::missingRowIsCreatedAsDelivered()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    QSqlDatabase db = td.database();
    exec(db, QStringLiteral("delete from Cfg"));
    CfgStore cfg(&td);

    // Without the row the day is the default one and deletions are made without asking.
    QVERIFY(readRow(cfg).isEmpty());
    const SettingsSnapshot before = cfg.snapshot();
    QCOMPARE(before.deleteWithoutAsking, true);
    QCOMPARE(before.day.slotMinutes, 30);
    QCOMPARE(before.day.start, QTime(8, 0));
    QCOMPARE(before.day.end, QTime(22, 0));

    QString error;
    QVERIFY2(cfg.complete(&error), qPrintable(error));
    QCOMPARE(cfgRows(db), 1);
    const QVariantMap row = readRow(cfg);
    QCOMPARE(row.value(QStringLiteral("ID")).toInt(), 1);
    const store::TableDef *table = store::Schema::table(QStringLiteral("Cfg"));
    QVERIFY(table);
    for (const store::ColumnDef &column : table->columns) {
        if (column.notNull)
            QVERIFY2(!row.value(column.name.toUpper()).toString().isEmpty(), qPrintable(column.name));
    }
    QCOMPARE(row.value(QStringLiteral("CONFIRMDELETE")).toString(), QStringLiteral("F"));
    QCOMPARE(row.value(QStringLiteral("TIMESLICE")).toString(), QStringLiteral("30"));
    QCOMPARE(row.value(QStringLiteral("STARTHOUR")).toTime(), QTime(8, 0));
    QCOMPARE(row.value(QStringLiteral("ENDHOUR")).toTime(), QTime(22, 0));
    QCOMPARE(row.value(QStringLiteral("BACKUPNEXT")).toInt(), 1);
    QVERIFY(!row.value(QStringLiteral("STAMP")).isNull());

    // Completing again finds nothing to do.
    QVERIFY2(cfg.complete(&error), qPrintable(error));
    QCOMPARE(cfgRows(db), 1);
    QCOMPARE(readRow(cfg).value(QStringLiteral("STAMP")), row.value(QStringLiteral("STAMP")));
    QCOMPARE(cfg.snapshot().deleteWithoutAsking, false);
}

void TstCfgStore::emptyFlagsAreCompleted_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    const QVariant null;
    QTest::newRow("CONFIRMDELETE empty") << "CONFIRMDELETE" << QVariant("") << QVariant("T");
    QTest::newRow("CONFIRMDELETE blank") << "CONFIRMDELETE" << QVariant(" ") << QVariant("T");
    QTest::newRow("CONFIRMDELETE F stays") << "CONFIRMDELETE" << QVariant("F") << QVariant("F");
    QTest::newRow("PACJENTDELETE empty") << "PACJENTDELETE" << QVariant("") << QVariant("F");
    QTest::newRow("PACJENTDELETE T stays") << "PACJENTDELETE" << QVariant("T") << QVariant("T");
    QTest::newRow("OWNERVATPAYER empty") << "OWNERVATPAYER" << QVariant("") << QVariant("F");
    QTest::newRow("OWNERVATPAYER T stays") << "OWNERVATPAYER" << QVariant("T") << QVariant("T");
    QTest::newRow("BACKUPAFTERCLOSE empty") << "BACKUPAFTERCLOSE" << QVariant("") << QVariant("F");
    QTest::newRow("FAKTURAASKFORPREFS empty") << "FAKTURAASKFORPREFS" << QVariant("") << QVariant("T");
    QTest::newRow("FAKTURAASKFORPREFS F stays") << "FAKTURAASKFORPREFS" << QVariant("F") << QVariant("F");
    QTest::newRow("FAKTURALOGOPRINT empty") << "FAKTURALOGOPRINT" << QVariant("") << QVariant("F");
    QTest::newRow("REMINDONSTART empty") << "REMINDONSTART" << QVariant("") << QVariant("F");
    QTest::newRow("BACKUPNEXT null") << "BACKUPNEXT" << null << QVariant(1);
    QTest::newRow("BACKUPNEXT 7 stays") << "BACKUPNEXT" << QVariant(7) << QVariant(7);
}

void TstCfgStore::emptyFlagsAreCompleted()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    QSqlDatabase db = td.database();
    // A row left behind by an older program: every flag empty (the NOT NULL ones hold ''), the
    // practice's own data filled in; then the column under test as given.
    exec(db, QStringLiteral("update Cfg set CONFIRMDELETE = '', PACJENTDELETE = '', BACKUPAFTERCLOSE = '', "
                            "OWNERVATPAYER = '', FAKTURAASKFORPREFS = '', FAKTURALOGOPRINT = '', "
                            "REMINDONSTART = '', BACKUPNEXT = null, OWNER = 'Gabinet', TIMESLICE = '20' where ID = 1"));
    exec(db, QStringLiteral("update Cfg set ") + column + QStringLiteral(" = ? where ID = 1"), {stored});

    CfgStore cfg(&td);
    QString error;
    QVERIFY2(cfg.complete(&error), qPrintable(error));
    const QVariantMap row = readRow(cfg);
    QCOMPARE(row.value(column).toString(), expected.toString());

    // Every other flag got its value; nothing else was touched.
    const QVariantMap defaults = CfgStore::completionDefaults();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (it.key() != column)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
    }
    QCOMPARE(row.value(QStringLiteral("OWNER")).toString(), QStringLiteral("Gabinet"));
    QCOMPARE(row.value(QStringLiteral("TIMESLICE")).toString(), QStringLiteral("20"));
    QCOMPARE(cfgRows(db), 1);
    QCOMPARE(cfg.snapshot().deleteWithoutAsking, row.value(QStringLiteral("CONFIRMDELETE")).toString() != QLatin1String("F"));
}

void TstCfgStore::writeOnlyOverTheStampRead()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    CfgStore cfg(&td);

    const QVariant delivered = readRow(cfg).value(QStringLiteral("STAMP"));
    QString error;
    QCOMPARE(cfg.write({{QStringLiteral("OWNER"), QStringLiteral("Gabinet A")},
                        {QStringLiteral("ID"), 5}}, delivered, &error),
             CfgStore::WriteResult::Written);
    const QVariantMap first = readRow(cfg);
    QCOMPARE(first.value(QStringLiteral("OWNER")).toString(), QStringLiteral("Gabinet A"));
    QCOMPARE(first.value(QStringLiteral("ID")).toInt(), 1); // the single row keeps its ID
    const QVariant stamp = first.value(QStringLiteral("STAMP"));
    QVERIFY(!stamp.isNull());
    QVERIFY(stamp != delivered);

    // A second window still holding the old stamp must not overwrite the change.
    error.clear();
    QCOMPARE(cfg.write({{QStringLiteral("OWNER"), QStringLiteral("Gabinet B")}}, delivered, &error),
             CfgStore::WriteResult::ChangedElsewhere);
    QCOMPARE(error, ChangedElsewhere);
    QCOMPARE(readRow(cfg), first);

    // Another workstation changes the row: the stamp read before no longer matches.
    exec(td.database(), QStringLiteral("update Cfg set OWNER = 'Gabinet C', STAMP = ? where ID = 1"),
         {stamp.toDateTime().addSecs(5)});
    const QVariantMap other = readRow(cfg);
    QCOMPARE(cfg.write({{QStringLiteral("OWNER"), QStringLiteral("Gabinet B")}}, stamp, &error),
             CfgStore::WriteResult::ChangedElsewhere);
    QCOMPARE(readRow(cfg), other);

    // With the stamp read after that change the write goes through.
    QCOMPARE(cfg.write({{QStringLiteral("OWNER"), QStringLiteral("Gabinet B")}}, other.value(QStringLiteral("STAMP")), &error),
             CfgStore::WriteResult::Written);
    QCOMPARE(readRow(cfg).value(QStringLiteral("OWNER")).toString(), QStringLiteral("Gabinet B"));
}

void TstCfgStore::failedWriteIsNotReportedAsSuccess()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    CfgStore cfg(&td);
    const QVariantMap before = readRow(cfg);
    const QVariant stamp = before.value(QStringLiteral("STAMP"));

    QString error;
    QCOMPARE(cfg.write({{QStringLiteral("NOSUCHCOLUMN"), 1}}, stamp, &error), CfgStore::WriteResult::Failed);
    QVERIFY(!error.isEmpty());
    QVERIFY(error != ChangedElsewhere);

    error.clear();
    QCOMPARE(cfg.write({{QStringLiteral("OWNER = 'x', CONFIRMDELETE"), QStringLiteral("T")}}, stamp, &error),
             CfgStore::WriteResult::Failed);
    QVERIFY(!error.isEmpty());

    QCOMPARE(readRow(cfg), before);
}

void TstCfgStore::snapshotFallsBackWhenCfgCannotBeRead()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    auto &td = practice.store;
    exec(td.database(), QStringLiteral("update Cfg set TIMESLICE = '60', OWNERVATPAYER = 'T' where ID = 1"));
    CfgStore cfg(&td);
    QCOMPARE(cfg.snapshot().day.slotMinutes, 60);

    td.Close();
    QString error;
    QVERIFY(!cfg.read(&error));
    QVERIFY(!error.isEmpty());
    const SettingsSnapshot s = cfg.snapshot();
    QCOMPARE(s, SettingsSnapshot::whenCfgUnavailable());
    QCOMPARE(s.deleteWithoutAsking, true);
    QCOMPARE(s.vatPayer, false);
    QCOMPARE(s.day.slotMinutes, 30);
}

QTEST_GUILESS_MAIN(TstCfgStore)
#include "tst_cfgstore.moc"
