#pragma once

#include "periorecord.h"

#include <QHash>

namespace vortan::chart {

// A patient's periodontal records while the card is open: every row as read and, beside it, what
// the person changed. Any number of rows may be changed before the card is saved; the save writes
// each changed row (changedRows()) and "Nie" on the close question drops them all.
class PerioChart
{
public:
    // Rows as read (ordered by ID). Changes of rows still present are kept over a re-read, checked
    // later against the values first read.
    void load(const QList<PerioRecord> &rows);
    void clear();

    const QList<PerioRecord> &rows() const { return m_rows; }
    int count() const { return m_rows.size(); }
    const PerioRecord &row(int index) const { return m_rows.at(index); }
    int indexOf(int id) const;
    int firstIndexOfTooth(int tooth) const;
    // The records of one tooth, of every doctor, in row order.
    QList<PerioRecord> rowsOfTooth(int tooth) const;

    // Out-of-range values count as empty. True when the value changed.
    bool setDepth(int index, int site, int depth);
    bool setMobility(int index, int mobility);

    QList<PerioRecord> changedRows() const;
    bool isChanged() const { return !changedRows().isEmpty(); }
    // The row as read, for the stamp condition of its update.
    PerioRecord asRead(int id) const { return m_read.value(id); }
    // After the save's commit: the rows written carry their new stamps and count as read.
    void markSaved(const QHash<int, QVariant> &stamps);

private:
    QList<PerioRecord> m_rows;
    QHash<int, PerioRecord> m_read; // by ID
};

} // namespace vortan::chart
