#pragma once

#include <QTableView>

class QToolButton;

namespace vortan::schedule {

// The week grid: days across, slots down, with the week's number in the top-left corner (a
// button that opens the week picker). Reports where mouse gestures start and end as grid cells
// (column 1–7, row 1–N; 0/0 off the cells).
class WeekGridView : public QTableView
{
    Q_OBJECT
public:
    explicit WeekGridView(QWidget *parent = nullptr);

    QToolButton *weekButton() const { return m_weekButton; }
    void setWeekNumber(int number);
    QPoint cellAt(const QPoint &viewportPosition) const;

signals:
    void cellPressed(QPoint cell);
    void cellReleased(QPoint cell); // 0/0: released over a header or outside the days

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent *event) override;

private:
    QToolButton *m_weekButton;
};

} // namespace vortan::schedule
