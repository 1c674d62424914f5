#pragma once

#include "visits/visit.h"

#include <QAbstractTableModel>

namespace vortan::visits {

// The visit list of the WIZYTY page: LP, date, hour and the patient's name as copied on the visit.
class VisitListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<VisitListRow> &rows);
    const VisitListRow &row(int index) const { return m_rows.at(index); }
    int rowOfVisit(int id) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<VisitListRow> m_rows;
};

// A visit's cost lines: LP, description, amount and whether the line went onto an invoice.
class CostLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<CostLine> &lines);
    const QList<CostLine> &lines() const { return m_lines; }
    int rowOfLine(int id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<CostLine> m_lines;
};

} // namespace vortan::visits
