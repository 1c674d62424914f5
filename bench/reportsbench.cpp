#include "reportsbench.h"

#include "benchsupport.h"

#include "reports/reportbuilder.h"
#include "reports/reportrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace vortan::reports;
using vortan::bench::medianMs;
using vortan::bench::report;

namespace {

RenderedReport reportOf(int pages)
{
    ReportBuilder report(QStringLiteral("Zestawienie"), QPageLayout::Portrait);
    report.setTitleBand([](BandCanvas &c) { c.text(QRectF(0, 0, c.width(), 80), QStringLiteral("Zestawienie"), FontSpec{QStringLiteral("Arial"), 14, true}); });
    report.setPageFooter(practiceFooterBand({QStringLiteral("Gabinet Stomatologiczny"), QStringLiteral("ul. Długa 5"),
                                             QStringLiteral("Kraków"), QStringLiteral("VORTAN DEMO")},
                                            QDate::currentDate()));
    for (int row = 0; row < pages * 49; ++row) // 49 rows fill a page
        report.addDetail([row](BandCanvas &c) {
            const FontSpec font{QStringLiteral("Arial"), 9};
            c.text(QRectF(0, 0, 300, 50), QString::number(row + 1), font);
            c.text(QRectF(300, 0, 1000, 50), QStringLiteral("Wiśniewska Żaneta - przegląd, usunięcie kamienia"), font);
            c.text(QRectF(1300, 0, 500, 50), QStringLiteral("1 234,50 zł"), font, Qt::AlignRight | Qt::AlignVCenter);
            c.setHeight(50);
        });
    return report.finish();
}

} // namespace

void measureReports(int runs)
{
    QTextStream(stdout) << "Report engine\n";
    int pages = 0;
    const double layout = medianMs(runs, [&] { pages = int(reportOf(200).pages.size()); });
    report(QStringLiteral("laying out a 200-page report (%1 pages)").arg(pages), layout, 2000);
    const RenderedReport twenty = reportOf(20);
    QImage screen(1100, 1500, QImage::Format_ARGB32_Premultiplied);
    report(QStringLiteral("repainting one page of the preview"), medianMs(runs, [&] {
        QPainter painter(&screen);
        renderPage(painter, twenty.pages.at(3), QRectF(0, 0, screen.width(), screen.height()));
    }), 30);
    QTemporaryDir folder;
    report(QStringLiteral("writing a 20-page PDF"),
           medianMs(runs, [&] { writePdf(twenty, folder.filePath(QStringLiteral("raport.pdf"))); }), 1000);
}
