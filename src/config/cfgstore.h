#pragma once

#include "settingssnapshot.h"

#include <QVariantMap>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::config {

// The configuration row shared by every workstation (table Cfg, the row with ID 1).
class CfgStore
{
public:
    explicit CfgStore(store::RecordStore *store);

    // The row, column -> value; an empty map when the table has no row; nullopt (with the
    // database's message) when the table cannot be read.
    std::optional<QVariantMap> read(QString *error = nullptr) const;

    // Makes sure the row exists and every flag holds a value: a missing row is inserted as a new
    // practice gets it, and an empty flag gets the value its emptiness already meant. Returns false
    // with the database's message when that cannot be written.
    bool complete(QString *error = nullptr);

    enum class WriteResult { Written, ChangedElsewhere, Failed };
    // Writes the given columns with the change stamp (the caller runs the local refresh of "Cfg"),
    // only when the row still carries the stamp it
    // had when it was read (another workstation's change is never overwritten).
    WriteResult write(const QVariantMap &changes, const QVariant &stampWhenRead, QString *error = nullptr);

    // The settings snapshot out of the row; the fallback values when the row cannot be read.
    SettingsSnapshot snapshot() const;

    // What an empty flag is completed with.
    static QVariantMap completionDefaults();

private:
    store::RecordStore *m_store;
};

} // namespace vortan::config
