/*
 * Gives the two shared patient datasets the register statement when they have none. Each dataset
 * also keeps an ID-to-row index as a child QObject named "PatientRows". of finds or creates that
 * one child, so every caller shares it. Model signals clear the index, and rowOf rebuilds it on
 * the next call.
 */
#include "sharedpatientlists.h"

#include "patientlistquery.h"

#include "store/datastore.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

namespace vortan::patients {

void setUpSharedPatientLists(store::DataStore *store)
{
    // A missing dataset, or one that already has a statement, is left alone.
    for (const char *name : {"PacjenciQ", "Pacjenci2Q"})
        if (store::Dataset *list = store->dataset(QString::fromLatin1(name)); list && list->sql().isEmpty())
            list->setSql(patientListStatement());
}

// Parented to the dataset, so it is deleted with it.
PatientRows::PatientRows(store::Dataset *list) : QObject(list), m_list(list)
{
    setObjectName(QStringLiteral("PatientRows"));
    // Every re-read (and a close) resets the model.
    const auto forget = [this] {
        m_rows.clear();
        m_built = false;
    };
    // Inserted or removed rows shift row numbers, so those signals clear the index too.
    connect(list->model(), &QAbstractItemModel::modelReset, this, forget);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, forget);
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, forget);
}

PatientRows *PatientRows::of(store::Dataset *list)
{
    if (!list)
        return nullptr;
    if (auto *rows = list->findChild<PatientRows *>(QStringLiteral("PatientRows"), Qt::FindDirectChildrenOnly))
        return rows;
    return new PatientRows(list);
}

int PatientRows::rowOf(int id)
{
    if (!m_built) {
        const QSqlQueryModel *model = m_list->model();
        // Without an ID column the index stays empty and every look-up gives -1 until the next
        // reset.
        const int column = model->record().indexOf(QStringLiteral("ID"));
        const int count = column < 0 ? 0 : model->rowCount();
        m_rows.reserve(count);
        // Backwards, so that a patient listed twice (never in the register) keeps his first row.
        for (int row = count - 1; row >= 0; --row)
            m_rows.insert(model->index(row, column).data().toInt(), row);
        m_built = true;
    }
    return m_rows.value(id, -1);
}

} // namespace vortan::patients
