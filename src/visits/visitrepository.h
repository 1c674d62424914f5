#pragma once

#include "visit.h"
#include "visitrules.h"

#include "store/recordstore.h"

#include <QList>
#include <QSqlQueryModel>

#include <optional>

namespace vortan::visits {

// Which visits the list shows.
struct VisitFilter
{
    enum class Scope { Patient, All, Orphans }; // Orphans: visits of no existing patient
    Scope scope = Scope::Patient;
    int patient = 0;
    std::optional<QDate> date; // only that day
};

// A visit's totals as written, with the visit's stamp after the write.
struct TotalsWritten
{
    VisitTotals totals;
    QVariant visitStamp;
};

struct LineSaved
{
    CostLine line; // with its ID and stamp
    TotalsWritten visit;
};

// Visits with their cost lines, photographs and coded lists. Every write that touches several
// rows is one transaction; failures come back with the database's message.
class VisitRepository
{
public:
    explicit VisitRepository(store::RecordStore *store);

    store::RecordStore *store() const { return m_store; }

    // The number a new visit of the patient gets: one more than the greatest positive LP, or 1.
    int nextNumber(int patient, QString *error = nullptr) const;

    // Inserts a new visit of the patient at once (its children point at it): the next number, the
    // doctor, the patient's name, today and now. Two workstations adding at the same moment end up
    // with different numbers: the later row moves on when it finds its number taken.
    std::optional<Visit> add(int patient, int doctor, QString *error);
    std::optional<Visit> load(int id, QString *error = nullptr) const;
    QList<VisitListRow> list(const VisitFilter &filter, QString *error = nullptr) const;
    // The statement list() runs, for the shared list that other workstations' changes re-read;
    // empty when the filter lists nothing (no current patient).
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    static Statement listStatement(const VisitFilter &filter);
    // The rows of a list read by that statement.
    static QList<VisitListRow> listRows(const QSqlQueryModel &model);

    // Writes what the visit window edits (doctor, date, hour, description, payment) with the totals
    // of the stored lines, and drops coded-list rows whose tagged line left the description; one
    // transaction, only while the visit carries the stamp it was read with. On success the visit
    // carries its new totals and stamp.
    store::WriteResult save(Visit &visit);
    // Deletes the visit with its cost lines, photograph rows and coded lists (the photograph files
    // stay), in one transaction.
    bool remove(int visit, QString *error);

    QList<CostLine> lines(int visit, QString *error = nullptr) const;
    // The number a new line of the visit gets: one more than the greatest, or 1.
    int nextLineNumber(int visit, QString *error = nullptr) const;
    // Stores the line (a new one under NextId, a stored one by ID and stamp), keeps the price
    // catalogue up to date with its code, and writes the visit's totals: one transaction. An empty
    // rate becomes the preferred one; a line without patient gets the visit's. overwriteCatalogue
    // answers the question whether a known code with another description is overwritten.
    std::optional<LineSaved> saveLine(CostLine line, const QString &preferredVat, bool overwriteCatalogue,
                                      QString *error);
    std::optional<TotalsWritten> removeLine(int line, int visit, QString *error);
    // Writes the visit's totals when any of them differs from its lines or is empty.
    std::optional<TotalsWritten> recalculate(int visit, QString *error);

private:
    std::optional<TotalsWritten> writeTotals(int visit, QString *error);
    bool settleNumber(Visit &visit, QString *error);

    store::RecordStore *m_store;
};

} // namespace vortan::visits
