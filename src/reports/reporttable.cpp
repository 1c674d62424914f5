#include "reports/reporttable.h"

#include <algorithm>

namespace vortan::reports {

ReportTable::ReportTable(QList<TableColumn> columns, double width, FontSpec font)
    : m_columns(std::move(columns)), m_width(width), m_font(std::move(font))
{
    double total = 0;
    for (const TableColumn &column : std::as_const(m_columns))
        total += std::max(column.weight, 0.0);
    double left = 0;
    for (const TableColumn &column : std::as_const(m_columns)) {
        const double share = total > 0 ? width * std::max(column.weight, 0.0) / total : 0;
        m_lefts.append(left);
        m_widths.append(share);
        left += share;
    }
}

Band ReportTable::header() const
{
    return [this](BandCanvas &canvas) {
        const FontSpec bold = m_font.withBold();
        double height = 0;
        for (int i = 0; i < columnCount(); ++i)
            height = std::max(height, BandCanvas::textHeight(m_columns.at(i).title, bold, m_widths.at(i) - 2 * Padding));
        height += 2 * Padding;
        for (int i = 0; i < columnCount(); ++i)
            canvas.text(QRectF(m_lefts.at(i) + Padding, 0, m_widths.at(i) - 2 * Padding, height), m_columns.at(i).title,
                        bold, m_columns.at(i).alignment | Qt::AlignVCenter, Qt::black, true);
        canvas.line(QPointF(0, height), QPointF(m_width, height), 3);
        canvas.setHeight(height + 5);
    };
}

Band ReportTable::row(const QStringList &cells, const TableRowStyle &style) const
{
    return rowSpans(cells, QList<int>(cells.size(), 1), style);
}

Band ReportTable::rowSpans(const QStringList &cells, const QList<int> &spans, const TableRowStyle &style) const
{
    struct Cell
    {
        QRectF rect;
        QString text;
        Qt::Alignment alignment;
    };
    QList<Cell> placed;
    int column = 0;
    for (qsizetype i = 0; i < cells.size() && column < columnCount(); ++i) {
        const int span = std::clamp(spans.value(i, 1), 1, columnCount() - column);
        const double left = m_lefts.at(column);
        const double right = m_lefts.at(column + span - 1) + m_widths.at(column + span - 1);
        placed.append({QRectF(left + Padding, 0, right - left - 2 * Padding, 0), cells.at(i),
                       m_columns.at(column).alignment});
        column += span;
    }
    return [this, placed, style](BandCanvas &canvas) {
        const FontSpec font = style.bold ? m_font.withBold() : m_font;
        const double single = BandCanvas::textHeight(QStringLiteral("Ag"), font, m_width);
        double height = single;
        if (style.wrap) {
            for (const Cell &cell : placed)
                height = std::max(height, BandCanvas::textHeight(cell.text, font, cell.rect.width()));
        }
        height += Padding;
        const double top = style.lineAbove ? 5 : 0;
        if (style.fill.alpha() > 0)
            canvas.fill(QRectF(0, top, m_width, height), style.fill);
        if (style.lineAbove)
            canvas.line(QPointF(0, 2), QPointF(m_width, 2), 2);
        for (const Cell &cell : placed) {
            const QRectF rect(cell.rect.left(), top + Padding / 2, cell.rect.width(), height - Padding);
            canvas.text(rect, cell.text, font, cell.alignment | Qt::AlignTop, Qt::black, style.wrap);
        }
        canvas.setHeight(top + height);
    };
}

} // namespace vortan::reports
