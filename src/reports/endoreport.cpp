#include "endoreport.h"

namespace vortan::reports {

RenderedReport endoRecordReport(const QImage &record, const Practice &practice, const QDate &printed)
{
    ReportBuilder report(QStringLiteral("Karta Endodontyczna"), QPageLayout::Portrait);
    report.setPageFooter(practiceFooterBand(practice, printed));
    const double width = report.bodyWidth();
    report.addDetail([&](BandCanvas &canvas) {
        canvas.text(QRectF(0, 0, width, 70), QStringLiteral("Karta Endodontyczna"), FontSpec{QStringLiteral("Arial"), 14, true});
        if (record.isNull())
            return;
        // The picture keeps its proportions and takes the page's width at most.
        QSizeF size = record.size();
        size.scale(QSizeF(width, 2300), Qt::KeepAspectRatio);
        canvas.picture(QRectF(QPointF(0, 90), size), record);
    });
    return report.finish();
}

} // namespace vortan::reports
