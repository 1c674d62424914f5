#include "openstore.h"

#include "store/conflict.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace vortan;
using namespace vortan::test;
using store::ReadTransaction;
using store::WriteResult;
using store::WriteTransaction;

namespace {

struct TransactionInfo
{
    int isolation = -1; // MON$ISOLATION_MODE: 1 snapshot, 2 and 3 read committed
    int readOnly = -1;
    int lockTimeout = -2;
};

TransactionInfo current(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    TransactionInfo info;
    if (query.exec(QStringLiteral("select MON$ISOLATION_MODE, MON$READ_ONLY, MON$LOCK_TIMEOUT from MON$TRANSACTIONS "
                                  "where MON$TRANSACTION_ID = CURRENT_TRANSACTION"))
        && query.next())
        info = {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
    return info;
}

int vatRows(const QSqlDatabase &db)
{
    ReadTransaction read(db);
    QSqlQuery query(db);
    return query.exec(QStringLiteral("select count(*) from VAT")) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// How the program works in transactions, and its one way of writing rows.
class TstTransaction : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWritesAreReadCommitted();
    void nestedTransactionsJoinAndOnlyTheOutermostCommits();
    void writeInsideAReadIsRefused();
    void rollbackOfAJoinedPartFailsTheWhole();
    void updateWritesOnlyTheGivenColumnsUnderTheStamp();
    void updateOfARowChangedElsewhereIsRefused();
    void lockWaitEndsWithTheConflictMessage();
};

void TstTransaction::readsAndWritesAreReadCommitted()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    {
        ReadTransaction read(db);
        QVERIFY(read.isActive());
        const TransactionInfo info = current(db);
        QVERIFY2(info.isolation == 2 || info.isolation == 3, qPrintable(QString::number(info.isolation)));
        QCOMPARE(info.readOnly, 1);
    }
    {
        WriteTransaction write(db);
        QVERIFY(write.isActive());
        const TransactionInfo info = current(db);
        QVERIFY2(info.isolation == 2 || info.isolation == 3, qPrintable(QString::number(info.isolation)));
        QCOMPARE(info.readOnly, 0);
        QCOMPARE(info.lockTimeout, store::Transaction::LockTimeoutSeconds);
        QVERIFY(write.commit());
    }
}

void TstTransaction::nestedTransactionsJoinAndOnlyTheOutermostCommits()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    const QSqlDatabase db = practice.database();
    {
        WriteTransaction outer(db);
        const WriteResult written = practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("23")}});
        QVERIFY2(written.ok(), qPrintable(written.message));
        {
            WriteTransaction inner(db);
            QVERIFY(inner.isActive());
            QVERIFY(inner.commit());
        }
        QCOMPARE(vatRows(db), 1);                   // a read inside the write sees it
        QCOMPARE(vatRows(other.store.database()), 0); // nobody else does before the commit
        QVERIFY(outer.commit());
    }
    QCOMPARE(vatRows(other.store.database()), 1);
}

void TstTransaction::writeInsideAReadIsRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    ReadTransaction read(practice.database());
    WriteTransaction write(practice.database());
    QVERIFY(!write.isActive());
    QVERIFY(!write.error().isEmpty());
    const WriteResult written = practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("8")}});
    QCOMPARE(written.status, WriteResult::Status::Failed);
}

void TstTransaction::rollbackOfAJoinedPartFailsTheWhole()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const QSqlDatabase db = practice.database();
    {
        WriteTransaction outer(db);
        QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("23")}}).ok());
        WriteTransaction inner(db);
        inner.rollback();
        QString error;
        QVERIFY(!outer.commit(&error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(vatRows(db), 0);
    // The connection is free again for the next write.
    QVERIFY(practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("5")}}).ok());
    QCOMPARE(vatRows(db), 1);
}

void TstTransaction::updateWritesOnlyTheGivenColumnsUnderTheStamp()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const WriteResult inserted = practice.store.insert(
        QStringLiteral("VAT"), {{QStringLiteral("STAWKAVAT"), QStringLiteral("23")}, {QStringLiteral("OPIS"), QStringLiteral("podstawowa")}});
    QVERIFY(inserted.ok());
    const WriteResult updated = practice.store.update({QStringLiteral("VAT"), inserted.id,
                                                       {{QStringLiteral("OPIS"), QStringLiteral("Stawka ŻÓŁĆ")}},
                                                       inserted.stamp});
    QVERIFY2(updated.ok(), qPrintable(updated.message));
    QVERIFY(updated.stamp.toDateTime() >= inserted.stamp.toDateTime());

    ReadTransaction read(practice.database());
    QSqlQuery row(practice.database());
    QVERIFY(row.exec(QStringLiteral("select STAWKAVAT, OPIS, STAMP from VAT")) && row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("23"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("Stawka ŻÓŁĆ"));
    QCOMPARE(row.value(2).toDateTime(), updated.stamp.toDateTime());
}

void TstTransaction::updateOfARowChangedElsewhereIsRefused()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    const WriteResult inserted = practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("a")}});
    QVERIFY(inserted.ok());
    QTest::qSleep(5); // the second write's stamp differs from the first's
    QVERIFY(practice.store.update({QStringLiteral("VAT"), inserted.id, {{QStringLiteral("OPIS"), QStringLiteral("b")}}, inserted.stamp}).ok());

    // Written again from the first read: refused, the other change stays.
    const WriteResult stale =
        practice.store.update({QStringLiteral("VAT"), inserted.id, {{QStringLiteral("OPIS"), QStringLiteral("c")}}, inserted.stamp});
    QCOMPARE(stale.status, WriteResult::Status::ChangedElsewhere);
    QCOMPARE(stale.message, store::ChangedElsewhereMessage);
    // A row removed meanwhile is refused the same way.
    const WriteResult gone =
        practice.store.update({QStringLiteral("VAT"), inserted.id + 1, {{QStringLiteral("OPIS"), QStringLiteral("d")}}, QVariant()});
    QCOMPARE(gone.status, WriteResult::Status::ChangedElsewhere);

    ReadTransaction read(practice.database());
    QSqlQuery row(practice.database());
    QVERIFY(row.exec(QStringLiteral("select OPIS from VAT")) && row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("b"));
}

void TstTransaction::lockWaitEndsWithTheConflictMessage()
{
    OpenStore practice;
    QVERIFY(practice.isOpen());
    OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    const WriteResult inserted = practice.store.insert(QStringLiteral("VAT"), {{QStringLiteral("OPIS"), QStringLiteral("a")}});
    QVERIFY(inserted.ok());

    // The other workstation is in the middle of writing the row...
    WriteTransaction holding(other.store.database());
    QVERIFY(other.store.update({QStringLiteral("VAT"), inserted.id, {{QStringLiteral("OPIS"), QStringLiteral("b")}}, inserted.stamp}).ok());
    // ...so this one waits a moment, then gives up with the message instead of hanging.
    const WriteResult waited =
        practice.store.update({QStringLiteral("VAT"), inserted.id, {{QStringLiteral("OPIS"), QStringLiteral("c")}}, inserted.stamp});
    QCOMPARE(waited.status, WriteResult::Status::ChangedElsewhere);
    QCOMPARE(waited.message, store::ChangedElsewhereMessage);
    holding.rollback();
}

QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
