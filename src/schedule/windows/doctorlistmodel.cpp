/*
 * A read-only flat table over a copied list of doctors. Its columns are lid, name and level, each
 * with a header, and the whole list is swapped in one model reset.
 */
#include "doctorlistmodel.h"

namespace vortan::schedule {

void DoctorListModel::setDoctors(const QList<Doctor> &doctors)
{
    beginResetModel();
    m_doctors = doctors;
    endResetModel();
}

int DoctorListModel::rowOfLid(int lid) const
{
    // Linear search: the first matching row wins, and -1 means no such lid.
    for (int row = 0; row < m_doctors.size(); ++row)
        if (m_doctors.at(row).lid == lid)
            return row;
    return -1;
}

int DoctorListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would mean a child level; the table is flat, so it has none.
    return parent.isValid() ? 0 : int(m_doctors.size());
}

int DoctorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant DoctorListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Doctor &doctor = m_doctors.at(index.row());
    switch (index.column()) {
    case 0: return doctor.lid;
    case 1: return doctor.name;
    // Level 0 shows as a blank cell.
    case 2: return doctor.level == 0 ? QVariant() : QVariant(doctor.level);
    }
    return {};
}

QVariant DoctorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("ID");
    case 1: return QStringLiteral("Lekarz");
    case 2: return QStringLiteral("Poziom");
    }
    return {};
}

} // namespace vortan::schedule
