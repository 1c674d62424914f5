#include "reports/reportprinter.h"

#include "reports/reportrenderer.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace vortan::reports {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString printerName(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName().isEmpty() ? QStringLiteral("domyślnej") : printer.printerName();
}

} // namespace

QRectF fittedRect(const QSizeF &page, const QSizeF &paper)
{
    if (page.isEmpty() || paper.isEmpty())
        return QRectF(QPointF(0, 0), paper);
    const double scale = std::min(paper.width() / page.width(), paper.height() / page.height());
    const QSizeF size = page * scale;
    return QRectF(QPointF((paper.width() - size.width()) / 2, (paper.height() - size.height()) / 2), size);
}

bool printReport(const RenderedReport &report, QPrinter &printer, QString *error, int from, int to)
{
    const int count = int(report.pages.size());
    if (count == 0)
        return fail(error, QStringLiteral("Raport nie ma żadnej strony."));
    if (to < 0 || to >= count)
        to = count - 1;
    from = std::clamp(from, 0, to);

    printer.setPageOrientation(report.orientation);
    printer.setFullPage(true);
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(error, QStringLiteral("Nie można rozpocząć drukowania na drukarce %1.").arg(printerName(printer)));
    for (int i = from; i <= to; ++i) {
        if (i > from && !printer.newPage()) {
            painter.end();
            return fail(error, QStringLiteral("Drukarka %1 nie przyjęła kolejnej strony wydruku.").arg(printerName(printer)));
        }
        const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
        renderPage(painter, report.pages.at(i), fittedRect(report.pages.at(i).size, paper));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(error, QStringLiteral("Drukowanie na drukarce %1 nie powiodło się.").arg(printerName(printer)));
    return true;
}

} // namespace vortan::reports
