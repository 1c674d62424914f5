#pragma once

#include "billing/invoicerepository.h"

#include <QAbstractTableModel>

namespace vortan::billing {

// The FAKTURY list: Numer, Data, Kwota brutto, Zapłacona, DRUKOWANA, the patient's names, Typ, Fisk.
class InvoiceListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<InvoiceListRow> &rows);
    const InvoiceListRow &row(int index) const { return m_rows.at(index); }
    int rowOf(int invoice) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<InvoiceListRow> m_rows;
};

// The lines of one invoice.
class InvoiceLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<InvoiceLine> &lines);
    const QList<InvoiceLine> &lines() const { return m_lines; }
    int rowOf(int line) const;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<InvoiceLine> m_lines;
};

} // namespace vortan::billing
