/*
 * Declares the doctors window's table model, which keeps its own copy of the doctor list and hands
 * it back by row.
 */
#pragma once

#include "schedule/doctor.h"

#include <QAbstractTableModel>

namespace vortan::schedule {

// The doctors window's list: number, name and permission level.
class DoctorListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setDoctors(const QList<Doctor> &doctors);
    // Rows of the view index this list directly.
    const QList<Doctor> &doctors() const { return m_doctors; }
    // Row index of a lid, or -1 when no row holds it.
    int rowOfLid(int lid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Doctor> m_doctors;
};

} // namespace vortan::schedule
