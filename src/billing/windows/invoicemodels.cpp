/*
 * Table models for the invoice list and for the lines of one invoice. Each model keeps its own
 * copy of the rows, which setRows or setLines replaces wholesale inside a model reset, so attached
 * views rebuild completely. rowOf finds a row by record ID so a window can select the same record
 * again after reloading. Both models show nine columns, answer only the display and alignment
 * roles, and turn money into text with moneyText.
 */
#include "invoicemodels.h"

namespace vortan::billing {

void InvoiceListModel::setRows(const QList<InvoiceListRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int InvoiceListModel::rowOf(int invoice) const
{
    // This is a linear scan where the first match wins, so each lookup costs one pass over the
    // rows. It returns -1 when the ID is not loaded, for example after a filter has excluded that
    // invoice.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == invoice)
            return i;
    return -1;
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    // The row bound rejects an index that is left over from before the last reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InvoiceListRow &r = m_rows.at(index.row());
    // Only column 2, the gross amount, is right-aligned. Every role other than display then gets
    // an empty QVariant.
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return r.number;
    case 1: return r.issueDate.toString(QStringLiteral("dd.MM.yyyy"));
    case 2: return moneyText(r.gross);
    case 3: return r.paid;
    case 4: return r.printed;
    case 5: return r.surname;
    case 6: return r.firstName;
    case 7: return r.kind;
    case 8: return r.fiscal;
    }
    return {};
}

QVariant InvoiceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[] = {"Numer", "Data", "Kwota brutto", "Zapłacona", "DRUKOWANA",
                                         "Naziwsko Pacjenta", "Imię Pacjenta", "Typ", "Fisk"};
    // The bound of 9 matches both the titles array and the switch in data, so adding a column
    // means changing all three. Other sections and roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void InvoiceLineModel::setLines(const QList<InvoiceLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int InvoiceLineModel::rowOf(int line) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).id == line)
            return i;
    return -1;
}

QVariant InvoiceLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const InvoiceLine &l = m_lines.at(index.row());
    // Columns 4 to 8 (prices, rate, VAT and gross) are right-aligned; name, PKWiU, quantity and
    // unit keep the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() >= 4)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return l.name;
    case 1: return l.pkwiu;
    // Quantity and rate are returned as raw values and left to the view's default formatting,
    // unlike the money columns.
    case 2: return l.quantity;
    case 3: return l.unit;
    case 4: return moneyText(l.netPrice);
    case 5: return moneyText(l.netValue);
    case 6: return l.rate;
    case 7: return moneyText(l.vat);
    case 8: return moneyText(l.grossValue);
    }
    return {};
}

QVariant InvoiceLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[] = {"Towar / Usługa", "PKWiU", "Ilość", "j.m.", "Cena Netto",
                                         "Wartość Netto", "VAT (%)", "Kwota VAT", "Wartość Brutto"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vortan::billing
