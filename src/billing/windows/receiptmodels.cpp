#include "receiptmodels.h"

#include "billing/fiscal/receipt.h"

namespace vortan::billing {

void ReceiptLinesModel::setLines(const QList<InvoiceLine> &lines, const RateLetters &rates)
{
    beginResetModel();
    m_rows.clear();
    for (const InvoiceLine &line : lines)
        m_rows << Row{line.name.trimmed().left(ReceiptLine::NameLength), line.quantity,
                      ReceiptAmounts::shownPrice(line.grossPrice), rates.letterFor(line.rate)};
    endResetModel();
}

int ReceiptLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReceiptLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ReceiptLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 2 || index.column() == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return row.name;
    case 2:
        return row.quantity;
    case 3:
        return row.price;
    default:
        return row.letter;
    }
}

QVariant ReceiptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[] = {"Lp", "Treść", "Ilość", "Brutto", "VAT"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RateListModel::setRates(const RateLetters &rates)
{
    beginResetModel();
    m_rates = rates;
    endResetModel();
}

int RateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RateLetters::Count;
}

int RateListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return index.column() == 0 ? RateLetters::letterAt(index.row()) : m_rates.rates().value(index.row());
}

QVariant RateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Litera") : QStringLiteral("Stawka");
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vortan::billing
