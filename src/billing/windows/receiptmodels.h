#pragma once

#include "billing/fiscal/fiscalsettings.h"
#include "billing/invoice.h"

#include <QAbstractTableModel>
#include <QList>

namespace vortan::billing {

// The receipt window's grid: the invoice's lines as they go to the printer ("Lp", "Treść",
// "Ilość", "Brutto", "VAT").
class ReceiptLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<InvoiceLine> &lines, const RateLetters &rates);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        QString name;
        QString quantity;
        QString price;
        QString letter;
    };
    QList<Row> m_rows;
};

// The printer's rate letters A ... G beside the rate programmed under each.
class RateListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRates(const RateLetters &rates);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RateLetters m_rates;
};

} // namespace vortan::billing
