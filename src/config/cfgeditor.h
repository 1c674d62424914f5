#pragma once

#include "configfields.h"

#include <QStringList>
#include <QVariantMap>

namespace vortan::store {
class RecordStore;
}

namespace vortan::config {

// The configuration row while a person edits it: every change is held until the whole lot is
// written (under the stamp the row was read with) or thrown away.
class CfgEditor
{
public:
    explicit CfgEditor(store::RecordStore *store);

    // Reads the row, first creating it with a new practice's values when the table is empty.
    bool load(QString *error);
    const QVariantMap &row() const { return m_row; }
    const QStringList &vatRates() const { return m_vatRates; }

    // The value as edited (the stored one when unchanged).
    QVariant value(const QString &column) const;
    // Holds a change; setting the stored value again forgets it. False for a column the practice
    // does not set.
    bool set(const QString &column, const QVariant &value);
    bool isModified() const { return !m_changes.isEmpty(); }
    const QVariantMap &changes() const { return m_changes; }
    void discard() { m_changes.clear(); }

    enum class Saved { Nothing, Written, Refused, ChangedElsewhere, Failed };
    struct SaveResult
    {
        Saved outcome = Saved::Nothing;
        QString message;      // why not written
        bool dayChanged = false; // the slot length or the hours were written
    };
    // Checks every change, then writes them together. On any failure the changes stay held.
    SaveResult save();

private:
    store::RecordStore *m_store;
    QVariantMap m_row;
    QVariantMap m_changes;
    QStringList m_vatRates;
};

} // namespace vortan::config
