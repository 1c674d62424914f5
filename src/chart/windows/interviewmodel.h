#pragma once

#include "chart/interview.h"

#include <QAbstractTableModel>

namespace vortan::chart {

// The questionnaire grid: the question, the boxes under "TAK" and "NIE" (one answer field behind
// both) and the remark.
class InterviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Question, Yes, No, Remarks, ColumnCount };

    explicit InterviewModel(QObject *parent = nullptr);

    void setSheet(const InterviewSheet &sheet);
    const InterviewSheet &sheet() const { return m_sheet; }
    // Clears the row's answer and remark.
    void clearRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void edited();

private:
    InterviewSheet m_sheet;
};

} // namespace vortan::chart
