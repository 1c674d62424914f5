#include "reports/reportrenderer.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vortan::reports {

namespace {

QPen penOf(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

void renderPage(QPainter &painter, const Page &page, const QRectF &target)
{
    if (page.size.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRectF(QPointF(0, 0), page.size), Qt::IntersectClip);

    // Fonts are sized for the device's resolution so that, through the scaling above, text has
    // the size in layout units it was measured at.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : LayoutDpi;
    const QColor white(Qt::white);

    for (const PageCommand &command : page.commands) {
        if (const auto *text = std::get_if<TextCommand>(&command)) {
            if (text->color.rgb() == white.rgb())
                continue;
            painter.setFont(text->font.font(dpi));
            painter.setPen(text->color);
            int flags = int(text->alignment);
            if (text->wrap)
                flags |= Qt::TextWordWrap;
            painter.save();
            painter.setClipRect(text->rect, Qt::IntersectClip);
            painter.drawText(text->rect, flags, text->text);
            painter.restore();
        } else if (const auto *line = std::get_if<LineCommand>(&command)) {
            painter.setPen(penOf(line->color, line->width));
            painter.drawLine(line->from, line->to);
        } else if (const auto *box = std::get_if<BoxCommand>(&command)) {
            painter.setPen(penOf(box->color, box->width));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box->rect);
        } else if (const auto *fill = std::get_if<FillCommand>(&command)) {
            painter.fillRect(fill->rect, fill->color);
        } else if (const auto *picture = std::get_if<PictureCommand>(&command)) {
            if (!picture->image.isNull())
                painter.drawImage(picture->rect, picture->image);
        }
    }
    painter.restore();
}

bool writePdf(const RenderedReport &report, const QString &path, QString *error)
{
    if (report.pages.isEmpty())
        return fail(error, QStringLiteral("Raport nie ma żadnej strony."));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Nie można zapisać pliku %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));

    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("VORTAN"));

        auto layoutFor = [](const Page &page) {
            const QSizeF size = page.size / UnitsPerMm;
            const bool landscape = size.width() > size.height();
            const QSizeF portrait = landscape ? size.transposed() : size;
            return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait,
                               QMarginsF());
        };
        writer.setPageLayout(layoutFor(report.pages.first()));

        QPainter painter;
        if (painter.begin(&writer)) {
            for (qsizetype i = 0; i < report.pages.size(); ++i) {
                const Page &page = report.pages.at(i);
                if (i > 0) {
                    writer.setPageLayout(layoutFor(page));
                    writer.newPage();
                }
                const QRect paper = writer.pageLayout().fullRectPixels(writer.resolution());
                renderPage(painter, page, QRectF(0, 0, paper.width(), paper.height()));
            }
            painted = painter.end();
        }
    }
    if (!painted) {
        file.cancelWriting();
        return fail(error, QStringLiteral("Nie udało się utworzyć pliku PDF %1.").arg(QDir::toNativeSeparators(path)));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("Nie można zapisać pliku %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

} // namespace vortan::reports
