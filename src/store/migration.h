#pragma once

#include "databaselocation.h"

#include <QList>
#include <QString>

#include <functional>

namespace vortan::store {

// Moving a practice in from its old database: a backup file (.fbk) of a database whose text
// columns were declared without a character set (the bytes are Windows-1250 text), copied table by
// table into a new delivered database with proper Windows-1250 text, every ID and stamp kept.
namespace Migration {

struct TableCount
{
    QString table;
    qint64 before = 0; // rows in the old database
    qint64 after = 0;  // rows in the new one
};

struct Result
{
    bool ok = false;
    QString message;
    QList<TableCount> tables;
};

// The new database is created when it does not exist; one that already holds patients is
// refused. Rows are written in batches; progress(table) is told each table as it starts.
Result migrate(const QString &oldBackupFile, const DatabaseLocation &newDatabase,
               const std::function<void(const QString &)> &progress = {});

} // namespace Migration

} // namespace vortan::store
