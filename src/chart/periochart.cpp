/*
 * Keeps a patient's periodontal rows in two forms: m_rows, which the user edits, and m_read, the
 * same rows by ID as last read or saved. setDepth and setMobility change m_rows only. changedRows
 * compares each row's values with its m_read copy. markSaved moves written rows into m_read with
 * their new stamps. load replaces m_rows with a fresh read but re-applies pending edits, so
 * unsaved work survives a reload.
 */
#include "periochart.h"

namespace vortan::chart {

void PerioChart::load(const QList<PerioRecord> &rows)
{
    // Must be taken before m_rows is replaced, because changedRows compares the old m_rows with
    // the old m_read.
    const QList<PerioRecord> edited = changedRows();
    m_rows = rows;
    QHash<int, PerioRecord> read;
    for (const PerioRecord &row : rows)
        read.insert(row.id, row);
    for (const PerioRecord &change : edited) {
        const int index = indexOf(change.id);
        if (index < 0)
            continue; // deleted meanwhile: nothing left to change
        // What the person saw when he changed it stays the check of its update.
        read.insert(change.id, m_read.value(change.id));
        // Only the measured values are carried over; identity and tooth come from the fresh read.
        m_rows[index].mobility = change.mobility;
        m_rows[index].depths = change.depths;
        // The stamp from the old read is kept so the later update is still conditioned on the row
        // the edit was made on, not on the newer one just read.
        m_rows[index].stamp = m_read.value(change.id).stamp;
    }
    m_read = read;
}

void PerioChart::clear()
{
    m_rows.clear();
    m_read.clear();
}

int PerioChart::indexOf(int id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

int PerioChart::firstIndexOfTooth(int tooth) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).tooth == tooth)
            return i;
    return -1;
}

QList<PerioRecord> PerioChart::rowsOfTooth(int tooth) const
{
    QList<PerioRecord> rows;
    for (const PerioRecord &row : m_rows)
        if (row.tooth == tooth)
            rows << row;
    return rows;
}

bool PerioChart::setDepth(int index, int site, int depth)
{
    if (index < 0 || index >= m_rows.size() || site < 0 || site >= PerioRecord::Sites)
        return false;
    // Example: 12 or -1 both become 0, the empty value, so an out-of-range entry clears the site.
    if (depth < 0 || depth > PerioRecord::MaxDepth)
        depth = 0;
    int &value = m_rows[index].depths[site];
    // Setting a value that is already there reports no change.
    if (value == depth)
        return false;
    value = depth;
    return true;
}

bool PerioChart::setMobility(int index, int mobility)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    if (mobility < 0 || mobility > PerioRecord::MaxMobility)
        mobility = 0;
    if (m_rows.at(index).mobility == mobility)
        return false;
    m_rows[index].mobility = mobility;
    return true;
}

QList<PerioRecord> PerioChart::changedRows() const
{
    QList<PerioRecord> changed;
    for (const PerioRecord &row : m_rows)
        if (!row.sameValues(m_read.value(row.id)))
            changed << row;
    return changed;
}

void PerioChart::markSaved(const QHash<int, QVariant> &stamps)
{
    for (PerioRecord &row : m_rows) {
        // Rows absent from stamps keep their old m_read entry and so stay changed.
        if (!stamps.contains(row.id))
            continue;
        row.stamp = stamps.value(row.id);
        m_read.insert(row.id, row);
    }
}

} // namespace vortan::chart
