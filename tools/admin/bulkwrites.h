#pragma once

#include <QString>

namespace vortan::admin {

// While a large amount of made-up data is written into a database file of this computer, the
// file's forced writes are off: Firebird then leaves the flushing to the operating system instead
// of waiting for the disk at every page, which makes seeding many times faster. The setting is
// put back when the guard ends. A server database is left as it is.
class BulkWrites
{
public:
    explicit BulkWrites(const QString &databaseString);
    ~BulkWrites();
    BulkWrites(const BulkWrites &) = delete;
    BulkWrites &operator=(const BulkWrites &) = delete;

    bool active() const { return m_active; }

    // Sets the file's forced-writes flag; false with the engine's message when it cannot.
    static bool setForcedWrites(const QString &databaseString, bool on, QString *error = nullptr);

private:
    QString m_database;
    bool m_active = false;
};

} // namespace vortan::admin
