#include "dictionarymodels.h"

namespace vortan::visits {

void CatalogueModel::setEntries(const QList<CatalogueEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int CatalogueModel::rowOfEntry(int id) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).id == id)
            return row;
    return -1;
}

int CatalogueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int CatalogueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant CatalogueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const CatalogueEntry &entry = m_entries.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() >= 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return entry.code;
    case 1:
        return entry.description;
    case 2:
        return entry.net ? moneyText(*entry.net) : QString();
    default:
        return entry.gross ? moneyText(*entry.gross) : QString();
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *titles[] = {"KOD", "Opis leczenia", "Cena Netto", "Cena Brutto"};
    return section >= 0 && section < 4 ? QString::fromUtf8(titles[section]) : QVariant();
}

void DictionaryModel::setEntries(const QList<DictionaryEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int DictionaryModel::rowOfEntry(int id) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).id == id)
            return row;
    return -1;
}

int DictionaryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int DictionaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant DictionaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return {};
    const DictionaryEntry &entry = m_entries.at(index.row());
    switch (index.column()) {
    case 0:
        return entry.description;
    case 1:
        return entry.code;
    default:
        return entry.icd;
    }
}

QVariant DictionaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *titles[] = {"OPIS", "KOD", "ICD_9_CM"};
    return section >= 0 && section < 3 ? QString::fromLatin1(titles[section]) : QVariant();
}

} // namespace vortan::visits
