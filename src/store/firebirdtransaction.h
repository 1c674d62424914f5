#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vortan::store::FirebirdTransaction {

enum class Mode { ReadOnly, ReadWrite };

// Begins the connection's transaction (the one every statement of the connection then runs in,
// up to QSqlDatabase::commit() or rollback()) with read committed isolation: read-only and not
// waiting, or read-write with a lock wait of at most lockTimeoutSeconds.
// Returns false with the database's message when no transaction could be begun.
bool begin(QSqlDatabase &db, Mode mode, int lockTimeoutSeconds, QString *error);

// The isolation the connection's last transaction was begun with as the program asked for it;
// false when the driver could not be given the parameters and the engine's defaults apply (the
// transaction is still a transaction, only in snapshot isolation and waiting without limit).
bool lastBeginHadParameters();

} // namespace vortan::store::FirebirdTransaction
