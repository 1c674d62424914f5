#include "interviewmodel.h"

namespace vortan::chart {

InterviewModel::InterviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void InterviewModel::setSheet(const InterviewSheet &sheet)
{
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

void InterviewModel::clearRow(int row)
{
    const bool answer = m_sheet.setAnswer(row, QString());
    const bool remarks = m_sheet.setRemarks(row, QString());
    if (!answer && !remarks)
        return;
    emit dataChanged(index(row, Yes), index(row, Remarks));
    emit edited();
}

int InterviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.rows().size());
}

int InterviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InterviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sheet.rows().size())
        return {};
    const InterviewRow &row = m_sheet.rows().at(index.row());
    switch (index.column()) {
    case Question:
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(row.text) : QVariant();
    case Yes:
    case No: {
        if (role != Qt::CheckStateRole)
            return {};
        const QString box = index.column() == Yes ? InterviewRules::Yes : InterviewRules::No;
        return row.answer == box ? Qt::Checked : Qt::Unchecked;
    }
    case Remarks:
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(row.remarks) : QVariant();
    default:
        return {};
    }
}

bool InterviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    bool changed = false;
    if ((index.column() == Yes || index.column() == No) && role == Qt::CheckStateRole) {
        const QString box = index.column() == Yes ? InterviewRules::Yes : InterviewRules::No;
        const bool checked = value.toInt() == Qt::Checked;
        changed = m_sheet.setAnswer(index.row(), InterviewRules::answerAfterClick(box, checked));
        if (changed)
            emit dataChanged(this->index(index.row(), Yes), this->index(index.row(), No));
    } else if (index.column() == Remarks && role == Qt::EditRole) {
        changed = m_sheet.setRemarks(index.row(), value.toString());
        if (changed)
            emit dataChanged(index, index);
    }
    if (changed)
        emit edited();
    return changed;
}

Qt::ItemFlags InterviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Yes || index.column() == No)
        flags |= Qt::ItemIsUserCheckable;
    else if (index.column() == Remarks)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant InterviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Question:
        return QStringLiteral("Pytanie");
    case Yes:
        return InterviewRules::Yes;
    case No:
        return InterviewRules::No;
    case Remarks:
        return QStringLiteral("Uwagi");
    default:
        return {};
    }
}

} // namespace vortan::chart
