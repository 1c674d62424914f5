#include "visitmodels.h"

#include "core/dates.h"

namespace vortan::visits {

void VisitListModel::setRows(const QList<VisitListRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int VisitListModel::rowOfVisit(int id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

int VisitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VisitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant VisitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const VisitListRow &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.number > 0 ? QVariant(row.number) : QVariant();
    case 1:
        return DateText::of(row.date);
    case 2:
        return row.time.isValid() ? row.time.toString(QStringLiteral("HH:mm")) : QString();
    default:
        return row.patientInfo;
    }
}

QVariant VisitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[] = {"LP", "DATA", "GODZINA", "Pacjent"};
    return QString::fromLatin1(titles[section]);
}

void CostLineModel::setLines(const QList<CostLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int CostLineModel::rowOfLine(int id) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).id == id)
            return i;
    return -1;
}

int CostLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int CostLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant CostLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const CostLine &line = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return line.number;
    case 1:
        return line.description;
    case 2:
        return line.owed ? moneyText(*line.owed) : QString();
    default:
        return line.invoiced ? QStringLiteral("V") : QStringLiteral("-");
    }
}

QVariant CostLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[] = {"LP", "OPIS", "WINIEN", "FV"};
    return QString::fromLatin1(titles[section]);
}

} // namespace vortan::visits
