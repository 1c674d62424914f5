#pragma once

#include "store/storeui.h"
#include "store/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace vortan::bench {

// The data store's questions answered by nobody: no input box; errors go to stderr.
class QuietUi : public store::StoreUi
{
public:
    std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
    void showError(const QString &text) override { QTextStream(stderr) << text << "\n"; }
};

// The median of the runs, in milliseconds; setUp runs before each run, outside the clock.
inline double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &setUp = [] {})
{
    QList<qint64> times;
    for (int run = 0; run < std::max(1, runs); ++run) {
        setUp();
        QElapsedTimer clock;
        clock.start();
        work();
        times << clock.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2) / 1e6;
}

// "  what: 12.3 ms (goal 30 ms)"
inline void report(const QString &what, double ms, int goalMs)
{
    QTextStream(stdout) << "  " << what << ": " << QString::number(ms, 'f', 1) << " ms (goal " << goalMs << " ms)\n";
}

// The engine's own cost of a statement: its rows read to the end through a bare forward-only
// query on the same connection, in one read, as the program's paths read theirs.
inline double engineMs(int runs, const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return medianMs(runs, [&] {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
        while (query.next())
            query.value(0);
    });
}

// "  what: 12.3 ms (goal 30 ms); bare query 10.1 ms, ratio 1.22 (goal <= 2)"
inline void report(const QString &what, double ms, int goalMs, double engine)
{
    QTextStream(stdout) << "  " << what << ": " << QString::number(ms, 'f', 1) << " ms (goal " << goalMs
                        << " ms); bare query " << QString::number(engine, 'f', 1) << " ms, ratio "
                        << QString::number(engine > 0 ? ms / engine : 0, 'f', 2) << " (goal <= 2)\n";
}

} // namespace vortan::bench
