#include "reportsbench.h"

#include "reports/reportbuilder.h"
#include "reports/reportrenderer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace vortan::reports;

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

template <typename Work>
qint64 medianMs(int runs, Work work)
{
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        times << clock.elapsed();
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

void measureReports(int runs)
{
    QTextStream out(stdout);
    out << "Report engine\n";
    int pages = 0;
    out << "  laying out a 200-page report: " << medianMs(runs, [&] { pages = int(reportOf(200).pages.size()); })
        << " ms for " << pages << " pages (goal 2000 ms)\n";
    const RenderedReport twenty = reportOf(20);
    QImage screen(1100, 1500, QImage::Format_ARGB32_Premultiplied);
    out << "  repainting one page of the preview: " << medianMs(runs, [&] {
        QPainter painter(&screen);
        renderPage(painter, twenty.pages.at(3), QRectF(0, 0, screen.width(), screen.height()));
    }) << " ms (goal 30 ms)\n";
    QTemporaryDir folder;
    out << "  writing a 20-page PDF: "
        << medianMs(runs, [&] { writePdf(twenty, folder.filePath(QStringLiteral("raport.pdf"))); }) << " ms (goal 1000 ms)\n";
}
