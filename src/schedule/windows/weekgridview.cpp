/*
 * Table view for the week grid. It turns mouse presses and releases into 1-based (column, row)
 * cells and keeps a week-number tool button laid over the corner above the vertical header. It
 * also shows each cell's tooltip raised above the pointer and for longer than usual. The
 * constructor allows one selected cell at a time, with no editing and headers that ignore clicks.
 * updateGeometries places the button again every time the view lays out its headers.
 */
#include "weekgridview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace vortan::schedule {

WeekGridView::WeekGridView(QWidget *parent) : QTableView(parent), m_weekButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("TerminarzGrid"));
    setAccessibleName(QStringLiteral("Terminarz"));
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("QTableView::item:selected { background: silver; color: black; }"));
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    horizontalHeader()->setMinimumHeight(36);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_weekButton->setObjectName(QStringLiteral("WeekButton"));
    m_weekButton->setToolTip(QStringLiteral("Numer tygodnia - Kliknij aby zmienić"));
    m_weekButton->setAccessibleName(QStringLiteral("Numer tygodnia"));
    m_weekButton->setAutoRaise(true);
}

void WeekGridView::setWeekNumber(int number)
{
    // Zero or a negative number leaves the button blank.
    m_weekButton->setText(number > 0 ? QString::number(number) : QString());
}

QPoint WeekGridView::cellAt(const QPoint &viewportPosition) const
{
    const QModelIndex index = indexAt(viewportPosition);
    // A null QPoint (0,0) stands for a position outside every cell, such as empty space below the
    // last row.
    return index.isValid() ? QPoint(index.column() + 1, index.row() + 1) : QPoint();
}

void WeekGridView::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so the selection has already moved to the pressed cell when
    // cellPressed is emitted.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit cellPressed(cellAt(event->position().toPoint()));
}

void WeekGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Forwarded first as well, so a drag's selection is final before cellReleased reports where it
    // ended.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit cellReleased(cellAt(event->position().toPoint()));
}

void WeekGridView::updateGeometries()
{
    QTableView::updateGeometries();
    const int frame = frameWidth();
    // The button fills the header corner: as wide as the vertical header, or 36 pixels when that
    // is hidden, and as tall as the horizontal header.
    m_weekButton->setGeometry(frame, frame, verticalHeader()->isVisible() ? verticalHeader()->width() : 36,
                              horizontalHeader()->height());
    // Raised because the base class lays out the headers again, and they could otherwise cover the
    // button.
    m_weekButton->raise();
}

bool WeekGridView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    // A slot's description stays up to 50 seconds, a row and a half above the pointer, so the
    // slot itself stays in sight.
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid()) {
        QToolTip::hideText();
        // Returning true keeps the base class from showing a tooltip over empty space.
        return true;
    }
    // With a 20-pixel row the tip is drawn 30 pixels higher than the pointer.
    const QPoint above(0, rowHeight(index.row()) * 3 / 2);
    // The last argument keeps the tip up for 50000 ms.
    QToolTip::showText(help->globalPos() - above, index.data(Qt::ToolTipRole).toString(), viewport(), QRect(), 50000);
    return true;
}

} // namespace vortan::schedule
