#pragma once

#include "reports/reportbuilder.h"

#include <QColor>
#include <QList>
#include <QStringList>

namespace vortan::reports {

// A column of a printed table: its title, its share of the table's width and how its cells align.
struct TableColumn
{
    QString title;
    double weight = 1;
    Qt::Alignment alignment = Qt::AlignLeft;

    // Amounts: right-aligned, so the decimal commas stand under each other.
    static TableColumn money(const QString &title, double weight = 1) { return {title, weight, Qt::AlignRight}; }
    static TableColumn centred(const QString &title, double weight = 1) { return {title, weight, Qt::AlignHCenter}; }
};

struct TableRowStyle
{
    bool bold = false;
    bool lineAbove = false;            // a rule over the row, e.g. before totals
    QColor fill = Qt::transparent;     // e.g. alternating silver rows
    bool wrap = true;                  // long cells break into lines and the row grows
};

// Places the columns of a report's table once, so every row, header and total of the report
// lines up: the weights share out the width given, cells are padded, text wraps inside its
// cell and a row is as tall as its tallest cell.
//
//     ReportTable table({{"Nazwisko", 3}, TableColumn::money("Kwota")}, report.bodyWidth());
//     table.begin(report);              // the header, repeated on every page
//     report.addDetail(table.row({name, moneyText(amount)}));
//     table.end(report);
class ReportTable
{
public:
    explicit ReportTable(QList<TableColumn> columns, double width, FontSpec font = {});

    int columnCount() const { return int(m_columns.size()); }
    const TableColumn &column(int index) const { return m_columns.at(index); }
    double left(int column) const { return m_lefts.at(column); }
    double width(int column) const { return m_widths.at(column); }
    double width() const { return m_width; }
    const FontSpec &font() const { return m_font; }

    // The column titles in bold with a rule below.
    Band header() const;
    // One row; missing cells are empty. Cells spanning several columns: rowSpans.
    Band row(const QStringList &cells, const TableRowStyle &style = {}) const;
    // One row whose cells each span `spans[i]` columns (e.g. a label across the first three).
    Band rowSpans(const QStringList &cells, const QList<int> &spans, const TableRowStyle &style = {}) const;

    // Opens a group whose header is the table's header, drawn again on every page the table
    // continues on; end() closes it.
    void begin(ReportBuilder &report) const { report.beginGroup(header(), {}, {.repeatHeader = true}); }
    void end(ReportBuilder &report) const { report.endGroup(); }

    // Room between a cell's edge and its text.
    static constexpr double Padding = 10;

private:
    QList<TableColumn> m_columns;
    QList<double> m_lefts;
    QList<double> m_widths;
    double m_width;
    FontSpec m_font;
};

} // namespace vortan::reports
