#include "reports/reportbuilder.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vortan::reports {

Practice Practice::fromCfg(const QVariantMap &cfg)
{
    const auto text = [&cfg](const char *column) { return cfg.value(QString::fromLatin1(column)).toString().trimmed(); };
    return {text("OWNER"), text("OWNERL2"), text("OWNERL3"), text("PROGINFO")};
}

namespace {

// A paint device at the layout resolution, to measure text against.
const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(UnitsPerMm * 1000));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

bool isHidden(const QColor &color)
{
    return color.isValid() && color.rgb() == QColor(Qt::white).rgb();
}

struct WrappedLine
{
    QString text;
    double top;
    double height;
};

QList<WrappedLine> wrapText(const QString &text, const FontSpec &font, double width)
{
    QString prepared = text;
    prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    prepared.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(prepared, font.font(), const_cast<QImage *>(&measuringDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    QList<WrappedLine> lines;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        QString part = prepared.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        lines.append({part, y, line.height()});
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

struct Extent
{
    double top;
    double bottom;
};

Extent extentOf(const PageCommand &command)
{
    return std::visit(
        [](const auto &c) -> Extent {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, LineCommand>)
                return {std::min(c.from.y(), c.to.y()), std::max(c.from.y(), c.to.y())};
            else
                return {c.rect.top(), c.rect.bottom()};
        },
        command);
}

PageCommand moved(PageCommand command, const QPointF &offset)
{
    std::visit(
        [&](auto &c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, LineCommand>) {
                c.from += offset;
                c.to += offset;
            } else {
                c.rect.translate(offset);
            }
        },
        command);
    return command;
}

// The part of a shape between y = from and y = to, or nothing when it has none.
std::optional<PageCommand> shapeSlice(const PageCommand &command, double from, double to)
{
    if (const auto *line = std::get_if<LineCommand>(&command)) {
        const double top = std::min(line->from.y(), line->to.y());
        const double bottom = std::max(line->from.y(), line->to.y());
        if (bottom < from || top > to || (bottom == from && top < from) || (top == to && bottom > to))
            return std::nullopt;
        if (top == bottom)
            return command;
        auto at = [&](double y) {
            const double t = (y - line->from.y()) / (line->to.y() - line->from.y());
            return QPointF(line->from.x() + t * (line->to.x() - line->from.x()), y);
        };
        LineCommand part = *line;
        part.from = at(std::max(top, from));
        part.to = at(std::min(bottom, to));
        return part;
    }
    auto clip = [&](QRectF rect) -> std::optional<QRectF> {
        const double top = std::max(rect.top(), from);
        const double bottom = std::min(rect.bottom(), to);
        if (bottom <= top)
            return std::nullopt;
        rect.setTop(top);
        rect.setBottom(bottom);
        return rect;
    };
    if (const auto *fill = std::get_if<FillCommand>(&command)) {
        if (auto rect = clip(fill->rect))
            return FillCommand{*rect, fill->color};
    } else if (const auto *box = std::get_if<BoxCommand>(&command)) {
        if (auto rect = clip(box->rect))
            return BoxCommand{*rect, box->width, box->color};
    }
    return std::nullopt;
}

bool isShape(const PageCommand &command)
{
    return !std::holds_alternative<TextCommand>(command) && !std::holds_alternative<PictureCommand>(command);
}

} // namespace

// --- BandCanvas ---

BandCanvas::BandCanvas(double width, int pageNumber) : m_width(width), m_pageNumber(pageNumber) {}

void BandCanvas::setHeight(double height)
{
    m_height = std::max(m_height, m_originY + height);
}

void BandCanvas::add(PageCommand command, double bottom)
{
    m_commands.append(moved(std::move(command), QPointF(0, m_originY)));
    m_height = std::max(m_height, m_originY + bottom);
}

void BandCanvas::text(const QRectF &rect, const QString &text, const FontSpec &font, Qt::Alignment alignment,
                      const QColor &color, bool wrap)
{
    if (isHidden(color) || text.isEmpty()) {
        setHeight(rect.bottom());
        return;
    }
    add(TextCommand{rect, text, font, color, alignment, wrap}, rect.bottom());
}

double BandCanvas::growingText(const QRectF &rect, const QString &text, const FontSpec &font, Qt::Alignment alignment,
                               const QColor &color)
{
    const QList<WrappedLine> lines = wrapText(text, font, rect.width());
    const double height = std::max(rect.height(), lines.isEmpty() ? 0.0 : lines.back().top + lines.back().height);
    if (!isHidden(color)) {
        const Qt::Alignment horizontal = (alignment & Qt::AlignHorizontal_Mask) ? (alignment & Qt::AlignHorizontal_Mask)
                                                                                 : Qt::AlignLeft;
        for (const WrappedLine &line : lines) {
            if (line.text.isEmpty())
                continue;
            const QRectF lineRect(rect.left(), rect.top() + line.top, rect.width(), line.height);
            add(TextCommand{lineRect, line.text, font, color, horizontal | Qt::AlignTop, false}, lineRect.bottom());
        }
    }
    setHeight(rect.top() + height);
    return height;
}

void BandCanvas::line(const QPointF &from, const QPointF &to, double width, const QColor &color)
{
    add(LineCommand{from, to, width, color}, std::max(from.y(), to.y()));
}

void BandCanvas::box(const QRectF &rect, double width, const QColor &color)
{
    add(BoxCommand{rect, width, color}, rect.bottom());
}

void BandCanvas::fill(const QRectF &rect, const QColor &color)
{
    add(FillCommand{rect, color}, rect.bottom());
}

void BandCanvas::picture(const QRectF &rect, const QImage &image)
{
    add(PictureCommand{rect, image}, rect.bottom());
}

void BandCanvas::band(const std::function<void(BandCanvas &)> &band)
{
    if (!band)
        return;
    const double saved = m_originY;
    m_originY = m_height;
    band(*this);
    m_originY = saved;
}

double BandCanvas::textHeight(const QString &text, const FontSpec &font, double width)
{
    const QList<WrappedLine> lines = wrapText(text, font, width);
    return lines.isEmpty() ? 0.0 : lines.back().top + lines.back().height;
}

double BandCanvas::textWidth(const QString &text, const FontSpec &font)
{
    return QFontMetricsF(font.font(), const_cast<QImage *>(&measuringDevice())).horizontalAdvance(text);
}

// --- ReportBuilder ---

ReportBuilder::ReportBuilder(const QString &title, QPageLayout::Orientation orientation)
    : m_pageSize(a4PageSize(orientation))
{
    m_report.title = title;
    m_report.orientation = orientation;
}

double ReportBuilder::bodyWidth() const
{
    return m_pageSize.width() - m_margins.left() - m_margins.right();
}

BandCanvas ReportBuilder::draw(const Band &band) const
{
    BandCanvas canvas(bodyWidth(), int(m_report.pages.size()));
    if (band)
        band(canvas);
    return canvas;
}

void ReportBuilder::emitAt(const QList<PageCommand> &commands, double y)
{
    Page &page = m_report.pages.last();
    for (const PageCommand &command : commands)
        page.commands.append(moved(command, QPointF(m_margins.left(), y)));
}

void ReportBuilder::newPage()
{
    if (m_pageOpen)
        closePage();
    m_report.pages.append(Page{m_pageSize, {}});
    m_pageOpen = true;
    m_breakPending = false;
    m_bodyOnPage = false;
    m_cursor = m_margins.top();

    // The footer is drawn when the page is closed; its room is kept from the start.
    const double footerHeight = m_pageFooter ? draw(m_pageFooter).height() : 0.0;
    m_bodyBottom = m_pageSize.height() - m_margins.bottom() - footerHeight;

    for (const Band &band : {m_pageHeader, m_report.pages.size() == 1 ? m_title : Band()}) {
        if (!band)
            continue;
        const BandCanvas canvas = draw(band);
        emitAt(canvas.commands(), m_cursor);
        m_cursor += canvas.height();
    }
    for (const Group &group : std::as_const(m_groups)) {
        if (group.options.repeatHeader && group.header && group.headerPlaced && m_report.pages.size() > 1) {
            const BandCanvas canvas = draw(group.header);
            emitAt(canvas.commands(), m_cursor);
            m_cursor += canvas.height();
        }
    }
}

void ReportBuilder::closePage()
{
    if (m_pageFooter) {
        const BandCanvas canvas = draw(m_pageFooter);
        emitAt(canvas.commands(), m_pageSize.height() - m_margins.bottom() - canvas.height());
    }
    m_pageOpen = false;
}

void ReportBuilder::ensurePage()
{
    if (!m_pageOpen || m_breakPending)
        newPage();
}

void ReportBuilder::place(const BandCanvas &canvas, bool mayMove)
{
    ensurePage();
    if (mayMove && canvas.height() > remaining() && m_bodyOnPage)
        newPage();

    QList<PageCommand> rest = canvas.commands();
    double restHeight = canvas.height();
    // Taller than the page's whole body: cut it at the page's end, above any text or picture the
    // cut would go through, and carry the rest over.
    while (restHeight > remaining() && remaining() > 0) {
        double cut = remaining();
        for (const PageCommand &command : std::as_const(rest)) {
            const Extent extent = extentOf(command);
            if (!isShape(command) && extent.top > 0 && extent.top < cut && extent.bottom > cut)
                cut = extent.top;
        }
        QList<PageCommand> slice, next;
        for (const PageCommand &command : std::as_const(rest)) {
            const Extent extent = extentOf(command);
            if (isShape(command)) {
                if (auto part = shapeSlice(command, 0, cut))
                    slice.append(*part);
                if (auto part = shapeSlice(command, cut, restHeight))
                    next.append(moved(*part, QPointF(0, -cut)));
            } else if (extent.top < cut) {
                slice.append(command);
            } else {
                next.append(moved(command, QPointF(0, -cut)));
            }
        }
        emitAt(slice, m_cursor);
        m_cursor += cut;
        m_bodyOnPage = true;
        rest = next;
        restHeight -= cut;
        newPage();
    }
    emitAt(rest, m_cursor);
    m_cursor += restHeight;
    m_bodyOnPage = true;
}

void ReportBuilder::beginGroup(Band header, Band footer, GroupOptions options)
{
    // The header waits for the group's first band, so that it never stands alone at a page's foot.
    m_groups.append(Group{std::move(header), std::move(footer), options, false});
}

bool ReportBuilder::placeWaitingHeaders(const BandCanvas *next)
{
    ensurePage();
    QList<BandCanvas> headers;
    QList<qsizetype> waiting;
    double height = 0;
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).headerPlaced)
            continue;
        waiting.append(i);
        if (m_groups.at(i).header) {
            headers.append(draw(m_groups.at(i).header));
            height += headers.last().height();
        }
    }
    if (waiting.isEmpty())
        return false;
    // The headers and the first band together: on a new page when they do not fit here (the new
    // page repeats only the headers placed before). A first band taller than a page still starts
    // below its header and is split as usual.
    const double together = height + (next ? std::min(next->height(), m_bodyBottom - m_margins.top()) : 0.0);
    if (!headers.isEmpty() && together > remaining() && m_bodyOnPage)
        newPage();
    for (qsizetype i : std::as_const(waiting))
        m_groups[i].headerPlaced = true;
    for (const BandCanvas &header : std::as_const(headers))
        place(header);
    return !headers.isEmpty();
}

void ReportBuilder::addDetail(const Band &detail)
{
    ensurePage();
    const BandCanvas canvas = draw(detail);
    // Right below its header the band stays, split if it must be.
    place(canvas, !placeWaitingHeaders(&canvas));
}

void ReportBuilder::endGroup()
{
    if (m_groups.isEmpty())
        return;
    if (!m_groups.last().headerPlaced) {
        const BandCanvas footer = draw(m_groups.last().footer);
        placeWaitingHeaders(m_groups.last().footer ? &footer : nullptr);
    }
    const Group group = m_groups.takeLast();
    if (group.footer)
        place(draw(group.footer));
    if (group.options.forceNewPage)
        m_breakPending = true;
}

RenderedReport ReportBuilder::finish()
{
    while (!m_groups.isEmpty())
        endGroup();
    if (m_summary)
        place(draw(m_summary));
    else if (!m_pageOpen)
        newPage();
    closePage();

    const QString pageCount = QString::number(m_report.pages.size());
    for (Page &page : m_report.pages) {
        for (PageCommand &command : page.commands) {
            if (auto *text = std::get_if<TextCommand>(&command))
                text->text.replace(BandCanvas::pageCountText(), pageCount);
        }
    }
    return std::move(m_report);
}

// --- bands every printout uses ---

Band letterheadBand(const Practice &practice, const FontSpec &font)
{
    return [practice, font](BandCanvas &canvas) {
        const struct
        {
            QString text;
            FontSpec font;
        } lines[] = {
            {practice.owner, font.withBold()},
            {practice.ownerLine2, font.withItalic()},
            {practice.ownerLine3, font.withItalic().withUnderline()},
        };
        for (const auto &line : lines) {
            if (line.text.trimmed().isEmpty())
                continue;
            canvas.growingText(QRectF(0, canvas.height(), canvas.width(), 0), line.text.trimmed(), line.font);
        }
    };
}

namespace {

Band programInfoBandWith(const Practice &practice, const QString &printed, const FontSpec &font)
{
    return [practice, printed, font](BandCanvas &canvas) {
        const double top = canvas.height();
        const double rowHeight = BandCanvas::textHeight(QStringLiteral("Ag"), font, canvas.width()) + 10;
        const double third = canvas.width() / 3;
        canvas.line(QPointF(0, top + 5), QPointF(canvas.width(), top + 5), 2);
        const QRectF row(0, top + 10, canvas.width(), rowHeight);
        canvas.text(QRectF(row.left(), row.top(), 2 * third, row.height()), practice.programInfo,
                    font.withBold().withItalic());
        canvas.text(QRectF(row.left() + third, row.top(), third, row.height()), printed, font,
                    Qt::AlignHCenter | Qt::AlignVCenter);
        canvas.text(QRectF(row.left() + 2 * third, row.top(), third, row.height()),
                    QStringLiteral("Strona: ") + QString::number(canvas.pageNumber()), font,
                    Qt::AlignRight | Qt::AlignVCenter);
    };
}

} // namespace

Band programInfoBand(const Practice &practice, const QDate &printed, const FontSpec &font)
{
    return programInfoBandWith(practice, printed.toString(u"dd.MM.yyyy"), font);
}

Band programInfoBand(const Practice &practice, const QDateTime &printed, const FontSpec &font)
{
    return programInfoBandWith(practice, printed.toString(u"dd.MM.yyyy HH:mm"), font);
}

namespace {

Band footerOf(Band letterhead, Band program)
{
    return [letterhead = std::move(letterhead), program = std::move(program)](BandCanvas &canvas) {
        canvas.band(letterhead);
        canvas.band(program);
    };
}

} // namespace

Band practiceFooterBand(const Practice &practice, const QDate &printed, const FontSpec &font)
{
    return footerOf(letterheadBand(practice, font), programInfoBand(practice, printed, font));
}

Band practiceFooterBand(const Practice &practice, const QDateTime &printed, const FontSpec &font)
{
    return footerOf(letterheadBand(practice, font), programInfoBand(practice, printed, font));
}

} // namespace vortan::reports
