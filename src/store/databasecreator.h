#pragma once

#include <QString>

namespace vortan::store {

// Makes the delivered practice database: the file itself through the Firebird client, then every
// table, index, catalogue row and the configuration row of the schema.
class DatabaseCreator
{
public:
    // databaseString is what the client attaches to: a local file path (embedded) or server:path.
    // Refuses to touch an existing local file. A half-made database is removed again.
    static bool createDelivered(const QString &databaseString, QString *error);

    // Only the empty file (character set WIN1250), for tests of older or damaged databases.
    static bool createEmptyFile(const QString &databaseString, QString *error);
};

} // namespace vortan::store
