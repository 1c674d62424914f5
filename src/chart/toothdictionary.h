#pragma once

#include "toothdrawings.h"

#include <QHash>
#include <QImage>
#include <QSqlDatabase>

namespace vortan::store {
class RecordStore;
}

namespace vortan::chart {

// The tooth dictionary Zebyslw as the chart uses it: one row per tooth number, read once.
class ToothDictionary
{
public:
    // Every row of the table; error is set only when the table could not be read.
    static ToothDictionary load(const QSqlDatabase &db, QString *error = nullptr);
    // Our own drawings, without a database (tests, pictures made by the admin tool).
    static ToothDictionary drawn();

    // Gives a database the dictionary rows it lacks and the configuration row the fill textures it
    // lacks; what is there already is never touched. One transaction.
    static bool install(store::RecordStore *store, QString *error = nullptr);

    const ToothRow *row(int tooth) const;
    void setRow(const ToothRow &row) { m_rows.insert(row.tooth, row); }
    void removeRow(int tooth) { m_rows.remove(tooth); }
    // The chart's teeth that have no row.
    QList<int> missingTeeth() const;

private:
    QHash<int, ToothRow> m_rows;
};

} // namespace vortan::chart
