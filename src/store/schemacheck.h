#pragma once

#include <QStringList>

class QSqlDatabase;

namespace vortan::store {

// Compares the structure of an open database with Schema: tables, columns (order, type, width,
// character set and collation, NOT NULL), the primary keys and unique constraints. The
// workstation table `system` and the server's own tables are left out.
class SchemaCheck
{
public:
    // One readable line per difference, e.g. "PACJENCI: brak kolumny NAZWISKO"; empty when the
    // database matches. A database whose catalogue cannot be read gives one line saying so.
    static QStringList differences(const QSqlDatabase &db);
};

} // namespace vortan::store
