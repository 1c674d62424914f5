/*
 * Builds the chart's pictures pixel by pixel on RGB32 images. glyph() starts from the dictionary
 * row's plain picture, or a white sheet, and walks state positions 30 down to 11. It hands each
 * Planned or Done letter to paintState, which draws that state with a Canvas, thick QPainter lines
 * or textured crown polygons; bridge states also read the screen neighbours' strings. diagram()
 * draws the surface diagram from ToothGeometry's rectangles, with a disc per surface letter, and
 * missingDiagram() gives its greyed form. panel() lays every tooth's glyph, diagram and markers
 * onto panelBackground() at the places toothLeft and the *Rect functions compute.
 */
#include "chartpainter.h"

#include "texturecache.h"
#include "toothgeometry.h"
#include "toothstate.h"

#include <QPainter>
#include <QPainterPath>
#include <QQueue>

namespace vortan::chart {

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Silver(192, 192, 192);
const QColor Teal(0, 128, 128);
const QColor Grey(128, 128, 128);

// Drawing with the raster rules the chart's pictures are defined by: rectangles and ellipses
// given by two corners cover up to, not including, the right and bottom one; a line leaves out
// its end pixel.
class Canvas
{
public:
    // Holds a reference only: the image must outlive the Canvas, and each call opens its own
    // QPainter on it, so nothing is buffered between calls.
    explicit Canvas(QImage &image) : m_image(image) {}

    // pen colours outlines and lines, brush the interiors; callers set both before each shape and
    // surfaceDisc restores them afterwards.
    QColor pen = Qt::black;
    QColor brush = Qt::white;

    // Takes one off the larger corner, so fill(0, 0, 48, 69) covers x 0..47 and y 0..68, exactly
    // 48×69 pixels.
    void fill(int x1, int y1, int x2, int y2, const QColor &colour)
    {
        // Corners in either order (the post bar of an upper tooth has them swapped).
        const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
        QPainter(&m_image).fillRect(r, colour);
    }
    void rectangle(int x1, int y1, int x2, int y2)
    {
        fill(x1, y1, x2, y2, brush);
        // Fill first, then the outline, so the pen edge lies on the outermost pixels of the filled
        // box and is not covered by it.
        frame(x1, y1, x2, y2, pen);
    }
    void frame(int x1, int y1, int x2, int y2, const QColor &colour)
    {
        QPainter p(&m_image);
        p.setPen(QPen(colour, 0));
        p.setBrush(Qt::NoBrush);
        // A zero-width pen on QRect(x1, y1, x2-1, y2-1) outlines pixels x1..x2-1, the same ones
        // fill covers; unlike fill, the corners must already be ordered.
        p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    }
    void line(int x1, int y1, int x2, int y2)
    {
        // Bresenham, without the end point.
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        // err starts at dx + dy with dy negative; its sign decides which axis steps next.
        int err = dx + dy, x = x1, y = y1;
        // Each pixel is plotted before stepping, and the loop ends on reaching (x2, y2), so the
        // end pixel is never drawn and a zero-length line draws nothing.
        while (x != x2 || y != y2) {
            plot(x, y, pen);
            const int e2 = 2 * err;
            // Both tests can pass on one pass, which gives a diagonal step.
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    void ellipse(int x1, int y1, int x2, int y2)
    {
        QPainter p(&m_image);
        p.setPen(QPen(pen, 0));
        p.setBrush(brush);
        // Outline in pen and interior in brush, bounded by the same half-open box as fill.
        p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    }
    void polygon(const QPolygon &points)
    {
        QPainter p(&m_image);
        p.setPen(QPen(pen, 0));
        p.setBrush(brush);
        p.drawPolygon(points);
    }
    // Repaints with the brush the connected area of `colour` around (x, y).
    void floodFill(int x, int y, const QColor &colour)
    {
        // Alpha is forced opaque on both sides, so pixels compare by RGB alone.
        const QRgb from = colour.rgb() | 0xff000000, to = brush.rgb() | 0xff000000;
        // When brush equals the colour to replace, repainted pixels would still match and be
        // queued again without end, so nothing is done. It also returns at once when the start is
        // outside the image or not of that colour.
        if (from == to || !m_image.rect().contains(x, y) || (m_image.pixel(x, y) | 0xff000000) != from)
            return;
        QQueue<QPoint> queue;
        queue.enqueue({x, y});
        // Each pixel is repainted as it is queued, so it stops matching `from` and enters the
        // queue at most once.
        m_image.setPixel(x, y, to);
        while (!queue.isEmpty()) {
            const QPoint p = queue.dequeue();
            // Four neighbours only: areas touching at a corner stay separate.
            for (const QPoint &n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
                if (m_image.rect().contains(n) && (m_image.pixel(n) | 0xff000000) == from) {
                    m_image.setPixel(n, to);
                    queue.enqueue(n);
                }
        }
    }
    void plot(int x, int y, const QColor &colour)
    {
        // Points outside the image are dropped silently.
        if (m_image.rect().contains(x, y))
            m_image.setPixelColor(x, y, colour);
    }

private:
    QImage &m_image;
};

// Drawn with QPainter rather than Canvas: `width` pixels wide, with round caps, so both end points
// are covered.
void thickLine(QImage &image, QPointF from, QPointF to, const QColor &colour, int width)
{
    QPainter p(&image);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
}

// Paints the largest centred square disc whose side is a multiple of 3 and fits the box. For a
// 10×7 box, d = min(9, 6) = 6, so the disc spans x1+2..x1+8 and y1..y1+6.
void surfaceDisc(Canvas &canvas, QChar mark, int x1, int y1, int x2, int y2)
{
    // Any letter other than Planned or Done paints white, which blanks the surface.
    const QColor colour = mark == ToothState::Planned ? Red : mark == ToothState::Done ? Blue : QColor(Qt::white);
    const int w = x2 - x1, h = y2 - y1;
    const int d = std::min((w / 3) * 3, (h / 3) * 3);
    int left = x1 + (w - d) / 2, top = y1 + (h - d) / 2, right = left + d, bottom = top + d;
    // A side of 2 pixels or less grows by one on each side. A 4×2 box gives d = min(3, 0) = 0, so
    // width and height both become 2.
    if (right - left <= 2) {
        --left;
        ++right;
    }
    if (bottom - top <= 2) {
        --top;
        ++bottom;
    }
    // The caller's pen and brush come back afterwards, so the outlines drawn after the discs keep
    // their colours.
    const QColor pen = canvas.pen, brush = canvas.brush;
    canvas.pen = colour;
    canvas.brush = colour;
    canvas.ellipse(left, top, right, bottom);
    canvas.pen = pen;
    canvas.brush = brush;
}

// The outline shapes of a diagram; discs in between for the front classes, as they are drawn.
void diagramShapes(Canvas &c, int toothClass, const ToothGeometry::Rects &g, const QString *discs)
{
    const int L = g.left, T = g.top, R = g.right, B = g.bottom, IL = g.innerLeft, IT = g.innerTop,
              IR = g.innerRight, IB = g.innerBottom;
    // Letter i of the state string; '-' when there are no discs or the string is too short, which
    // surfaceDisc paints white.
    const auto at = [&](int i) { return discs && discs->size() > i ? discs->at(i) : QChar(u'-'); };
    // Box classes: the outer and inner rectangles and four diagonals joining their corners, giving
    // five surfaces.
    if (ToothGeometry::isBoxClass(toothClass)) {
        c.fill(L, T, R, B, c.brush);
        c.rectangle(L, T, R, B);
        c.rectangle(IL, IT, IR, IB);
        c.line(L, T, IL, IT);
        c.line(R, T, IR, IT);
        c.line(IL, IB, L, B);
        c.line(IR, IB, R, B);
        if (discs) {
            // Discs in surface order: left, top, right, bottom, then the centre inset two pixels
            // inside the inner box.
            surfaceDisc(c, at(0), L, IT, IL, IB);
            surfaceDisc(c, at(1), IL, T, IR, IT);
            surfaceDisc(c, at(2), IR, IT, R, IB);
            surfaceDisc(c, at(3), IL, IB, IR, B);
            surfaceDisc(c, at(4), IL + 2, IT + 2, IR - 2, IB - 2);
        }
        return;
    }
    if (toothClass == 5) {
        c.ellipse(IL, T, IR, B);
        c.floodFill(IR - IL, B - T, Qt::white);
    }
    // Classes 4 and 8 fill the inner column at full height; the others only the inner rectangle.
    if (toothClass == 4 || toothClass == 8)
        c.fill(IL, T, IR, B, c.brush);
    else
        c.fill(IL, IT, IR, IB, c.brush);
    c.rectangle(IL, T, IR, B);
    if (toothClass == 4)
        c.rectangle(IL, T, IR, IB - 1);
    else if (toothClass == 5)
        c.rectangle(IL, T, IR, IB);
    else
        c.rectangle(IL, IT + 1, IR, B);
    // Side trapezoids join the inner column's full height to the outer edge at inner height; the
    // right one uses R-1 and IR-1 to stay inside the half-open box the fills use.
    c.polygon(QPolygon({{IL, T}, {IL, B}, {L, IB}, {L, IT}, {IL, T}}));
    c.polygon(QPolygon({{IR - 1, T}, {R - 1, IT}, {R - 1, IB}, {IR - 1, B}, {IR - 1, T}}));
    if (discs) {
        surfaceDisc(c, at(0), L, IT, IL, IB);
        surfaceDisc(c, at(1), IL, T + 1, IR - 1, IT);
        surfaceDisc(c, at(2), IR, IT, R - 1, IB);
        surfaceDisc(c, at(3), IL, IB, IR - 1, B);
        surfaceDisc(c, at(4), IL + 2, IT + 2, IR - 3, IB - 2);
    }
    c.brush = c.pen;
    // Edges redrawn in the pen colour over the polygons' outlines: both outer sides, the inner
    // right side and the top.
    c.line(L, IT, L, IB);
    c.line(R - 1, IT, R - 1, IB);
    c.line(IR - 1, IT, IR - 1, IB);
    c.line(IL, T, IR - 1, T);
}

// position is 1-based; a string shorter than it counts as unmarked.
bool isMarked(const QString &state, int position)
{
    return state.size() >= position
           && (state.at(position - 1) == ToothState::Planned || state.at(position - 1) == ToothState::Done);
}

} // namespace

ChartPainter::ChartPainter(const ToothDictionary *dictionary, TextureCache *textures)
    : m_dictionary(dictionary), m_textures(textures)
{
}

// Numbers below 31, quadrants 1 and 2, give the upper row; every other number gives the lower one.
const QList<int> &ChartPainter::screenRow(int tooth)
{
    static const QList<int> upper = {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
    static const QList<int> lower = {48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
    return tooth < 31 ? upper : lower;
}

// For 11, index 7 in the upper row, the result is {11, 12, 21}. For 18, index 0, it is {18, 17}. A
// number not in its row (index -1) yields itself alone.
QList<int> ChartPainter::affectedBy(int tooth)
{
    const QList<int> &row = screenRow(tooth);
    const qsizetype i = row.indexOf(tooth);
    QList<int> teeth{tooth};
    if (i > 0)
        teeth << row.at(i - 1);
    if (i >= 0 && i + 1 < row.size())
        teeth << row.at(i + 1);
    return teeth;
}

QImage ChartPainter::glyph(int tooth, const ChartStates &chart) const
{
    return glyph(tooth, chart.state(tooth), chart);
}

QImage ChartPainter::glyph(int tooth, const QString &state, const ChartStates &chart) const
{
    // Without a dictionary, or a row for this tooth, the result is a null image.
    const ToothRow *row = m_dictionary ? m_dictionary->row(tooth) : nullptr;
    if (!row)
        return {};
    // A row without a glyph starts from a white sheet of the standard glyph size.
    QImage picture = row->glyph.isNull() ? QImage(ToothDrawings::GlyphWidth, ToothDrawings::GlyphHeight, QImage::Format_RGB32)
                                         : row->glyph.convertToFormat(QImage::Format_RGB32);
    if (row->glyph.isNull())
        picture.fill(Qt::white);
    // Higher positions first; lower ones paint over them.
    for (int p = 30; p >= 11; --p) {
        // Positions descend, so any string shorter than 30 returns the unmarked picture at once,
        // before the plain-tooth test.
        if (state.size() < p)
            return picture;
        const QChar letter = state.at(p - 1);
        if (letter != ToothState::Planned && letter != ToothState::Done)
            continue;
        // Position p holds state code k = p - 10, so 30..11 give 20..1.
        const int k = p - 10;
        paintState(picture, *row, state, k, letter, chart);
        // After RootToRebuild the lower positions are not drawn at all.
        if (k == ToothState::RootToRebuild)
            break;
    }
    // A state showing the plain tooth discards every mark drawn and returns the plain glyph, or
    // the white sheet when there is none.
    if (ToothState::showsPlainTooth(state))
        return row->glyph.isNull() ? picture : row->glyph.convertToFormat(QImage::Format_RGB32);
    return picture;
}

void ChartPainter::outlineAndCrown(QImage &picture, const ToothRow &row, const QString &texture) const
{
    if (!row.outline.isNull()) {
        // Centres the outline in the 48×69 glyph, shifted two pixels left: a 40×60 outline lands
        // at (2, 4).
        const int x0 = (48 - row.outline.width()) / 2 - 2, y0 = (69 - row.outline.height()) / 2;
        const QImage outline = row.outline.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < outline.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(outline.constScanLine(y));
            for (int x = 0; x < outline.width(); ++x)
                if ((line[x] & 0xffffff) != 0xffffff && picture.rect().contains(x0 + x, y0 + y))
                    picture.setPixel(x0 + x, y0 + y, line[x]);
        }
    }
    // A polygon needs at least three points; without a texture cache only the outline is drawn.
    if (row.crown.size() < 3 || !m_textures)
        return;
    const QImage tile = m_textures->texture(texture);
    if (tile.isNull())
        return; // neither the file nor the configuration holds it: nothing to fill with
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(tile)); // tiled from the picture's origin, not scaled
    p.drawPolygon(QPolygon(row.crown.cbegin(), row.crown.cend()));
}

void ChartPainter::bridgeConnectors(QImage &picture, const ToothRow &row, const QColor &colour, const ChartStates &chart) const
{
    const int tooth = row.tooth;
    // Connectors run along a fixed row, y 52 for upper teeth and 17 for lower.
    const int y = row.isUpper() ? 52 : 17;
    const QList<int> &screen = screenRow(tooth);
    const qsizetype i = screen.indexOf(tooth);
    bool left = false, right = false;
    // The two ends of the screen row, 18 and 28 or 48 and 38, connect only towards the other
    // teeth.
    if (i == 0) {
        right = true; // 18 and 48 connect inward only
    } else if (i == screen.size() - 1) {
        left = true;
    } else {
        left = ToothState::isBridgeElement(chart.state(screen.at(i - 1)));
        right = ToothState::isBridgeElement(chart.state(screen.at(i + 1)));
        // A middle element with no bridge neighbour on either side still gets its left connector.
        if (!left && !right)
            left = true;
    }
    // Each connector is 5 pixels wide and runs from the crown's edge to the glyph's edge, 0 or 48.
    if (left)
        thickLine(picture, QPointF(row.crownLeft(), y), QPointF(0, y), colour, 5);
    if (right)
        thickLine(picture, QPointF(row.crownRight(), y), QPointF(48, y), colour, 5);
}

void ChartPainter::paintState(QImage &picture, const ToothRow &row, const QString &state, int k, QChar letter,
                              const ChartStates &chart) const
{
    // Planned draws red, Done blue; the texture names carry the same colour word, e.g.
    // "back2_red".
    const QColor colour = letter == ToothState::Planned ? Red : Blue;
    const QString textureColour = letter == ToothState::Planned ? QStringLiteral("red") : QStringLiteral("blue");
    const int W = picture.width(), H = picture.height();
    const bool upper = row.isUpper();
    // ks is the row's canal entrance and ow its apex, the anchors of the root and canal marks.
    const QPoint ks = row.canalEntrance, ow = row.apex;
    Canvas c(picture);
    switch (k) {
    case ToothState::CanalRetreatment:
        thickLine(picture, ks, row.retreatmentEnd, colour, 3);
        break;
    case ToothState::Missing: {
        // Erases the whole glyph; a 48×69 glyph gets the 48×40 diagram at (0, 14).
        c.fill(0, 0, W, H, Qt::white);
        // The greyed diagram, laid in the middle of the erased glyph.
        QPainter(&picture).drawImage((W - DiagramWidth) / 2, (H - DiagramHeight) / 2, missingDiagram(row.tooth));
        break;
    }
    case ToothState::Healthy:
        // Replaces everything painted so far with the plain glyph, so marks of higher positions
        // are lost.
        if (!row.glyph.isNull())
            picture = row.glyph.convertToFormat(QImage::Format_RGB32);
        break;
    case ToothState::Extraction:
        // Two 3-pixel diagonals, corner to corner, cross the glyph.
        thickLine(picture, {1, 1}, {48, 69}, colour, 3);
        thickLine(picture, {48, 1}, {1, 69}, colour, 3);
        break;
    case ToothState::Luxation: {
        QPainter p(&picture);
        p.setPen(QPen(colour, 3));
        // Two arcs about the tooth: the left half of the ellipse, then the right half.
        p.drawArc(QRect(QPoint(1, 1), QPoint(W - 2, H - 2)), 45 * 16, 180 * 16);
        p.drawArc(QRect(QPoint(1, 1), QPoint(46, 67)), 225 * 16, 180 * 16);
        break;
    }
    case ToothState::Resection:
        // Drawn from the crown's right edge at apex height to its left edge at canal-entrance
        // height.
        thickLine(picture, QPointF(row.crownRight(), ow.y()), QPointF(row.crownLeft(), ks.y()), colour, 3);
        break;
    case ToothState::RootToRebuild:
        // Upper teeth are erased from the canal entrance down to the bottom, lower teeth from the
        // top down to it.
        if (upper)
            c.fill(0, ks.y(), W, H, Qt::white);
        else
            c.fill(0, 0, W, ks.y(), Qt::white);
        break;
    case ToothState::ApexTriangle: {
        // Five pixels away from the glyph's middle: an apex below y 30 points down, any other up.
        const int tipY = ow.y() > 30 ? ow.y() + 5 : ow.y() - 5;
        c.pen = colour;
        c.brush = colour;
        c.polygon(QPolygon({{ow.x() - 5, ow.y()}, {ow.x() + 5, ow.y()}, {ow.x(), tipY}}));
        break;
    }
    case ToothState::PeriapicalLesion:
        c.pen = colour;
        c.brush = colour;
        // A 6×6 disc centred on the apex.
        c.ellipse(ow.x() - 3, ow.y() - 3, ow.x() + 3, ow.y() + 3);
        break;
    case ToothState::RootCanal:
        thickLine(picture, ks, row.canalEnd, colour, 3);
        break;
    case ToothState::Implant: {
        // Erases the glyph, then draws a 6-pixel bar in the state colour between entrance and
        // apex; fill sorts the corners, so this works for either direction.
        c.fill(0, 0, 48, 69, Qt::white);
        c.fill(ks.x() - 3, ks.y(), ks.x() + 3, ow.y(), colour);
        // s is the direction from the entrance into the root: +1 down for upper teeth, -1 up for
        // lower.
        const int m = ks.x(), y = ks.y(), s = upper ? 1 : -1;
        c.pen = Qt::black;
        c.brush = Qt::black;
        // A black head three rows deep at the canal entrance, widest on its middle row.
        c.polygon(QPolygon({{m - 4, y}, {m - 5, y + s}, {m - 6, y + 2 * s}, {m - 4, y + 3 * s}, {m + 4, y + 3 * s},
                            {m + 6, y + 2 * s}, {m + 5, y + s}, {m + 4, y}}));
        if (upper) {
            // Each loop always draws its first stroke and then one every two pixels. Upper strokes
            // start at apex + 2 and run up to entrance + 1; lower ones start at entrance + 2 and
            // run up to apex - 2.
            for (int j = ow.y() + 2; j == ow.y() + 2 || j - 1 <= y; j += 2)
                c.line(m - 3, j, m + 3, j + 1);
        } else {
            for (int j = y + 2; j == y + 2 || j + 1 <= ow.y() - 1; j += 2)
                c.line(m - 3, j, m + 3, j + 1);
        }
        break;
    }
    case ToothState::Post: {
        c.fill(0, 0, 48, 69, Qt::white);
        c.fill(ks.x() - 3, ks.y(), ks.x() + 3, ow.y(), colour);
        const int m = ks.x(), y = ks.y(), s = upper ? 1 : -1;
        // A core 15 pixels deep and 8 wide, with a 4-pixel notch cut 10 pixels in from its open
        // end; white inside, black outline.
        const QPolygon core({{m - 4, y}, {m - 4, y + 15 * s}, {m - 2, y + 15 * s}, {m - 2, y + 10 * s},
                             {m + 2, y + 10 * s}, {m + 2, y + 15 * s}, {m + 4, y + 15 * s}, {m + 4, y}});
        c.pen = Qt::black;
        c.brush = Qt::white;
        c.polygon(core);
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 0));
        p.drawPolyline(core);
        break;
    }
    case ToothState::BridgeCrown:
    case ToothState::BridgePontic:
        // A crown textured with back2 in the state colour, plus connectors towards the bridge
        // neighbours.
        outlineAndCrown(picture, row, QStringLiteral("back2_") + textureColour);
        bridgeConnectors(picture, row, colour, chart);
        break;
    case ToothState::Crown:
        outlineAndCrown(picture, row, QStringLiteral("back2_") + textureColour);
        break;
    case ToothState::Veneer:
        outlineAndCrown(picture, row, QStringLiteral("back1_") + textureColour);
        break;
    case ToothState::CariesOrFilling: {
        // The dot's colour comes from surfaceDotLetter's result, not from `letter`; a null result
        // draws nothing.
        const QChar dot = ToothState::surfaceDotLetter(state);
        if (dot.isNull())
            break;
        c.pen = c.brush = dot == ToothState::Done ? Blue : Red;
        c.ellipse(row.dot.x() - 3, row.dot.y() - 3, row.dot.x() + 3, row.dot.y() + 3);
        break;
    }
    default:
        break;
    }
}

QImage ChartPainter::diagram(int tooth, const QString &state, const QString &type)
{
    // Class 0 means no diagram; such a tooth gets a blank white picture.
    const int toothClass = ToothGeometry::toothClass(tooth);
    QImage picture(DiagramWidth, DiagramHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (toothClass == 0)
        return picture;
    // A marked position 26 shows the greyed diagram whatever the type.
    if (isMarked(state, 26))
        return missingDiagram(tooth);
    const ToothGeometry::Frame f = ToothGeometry::frame(type);
    const ToothGeometry::Rects g = ToothGeometry::rects(tooth, type);
    Canvas c(picture);
    c.fill(f.x0, f.y0, f.width, f.height, Silver);
    // Outlines are blue for type "S" and teal for any other type.
    const bool permanent = type == QLatin1String("S");
    c.pen = permanent ? Blue : Teal;
    c.brush = Qt::white;
    // A 'K' in the third character of the string draws white outlines on silver.
    if (state.size() >= 3 && state.at(2) == u'K') {
        c.pen = Qt::white;
        c.brush = Silver;
    }
    // Discs are drawn only for strings longer than 4 that hold a Planned or Done letter somewhere.
    const bool discs = state.size() > 4 && (state.contains(ToothState::Planned) || state.contains(ToothState::Done));
    diagramShapes(c, toothClass, g, discs ? &state : nullptr);
    return picture;
}

QImage ChartPainter::missingDiagram(int tooth)
{
    const int toothClass = ToothGeometry::toothClass(tooth);
    QImage picture(DiagramWidth, DiagramHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (toothClass == 0)
        return picture;
    // Geometry always comes from type "S", whatever the tooth's type.
    const ToothGeometry::Rects g = ToothGeometry::rects(tooth, QStringLiteral("S"));
    Canvas c(picture);
    c.fill(1, 1, 48, 40, Silver);
    c.pen = Qt::white;
    c.brush = Silver;
    diagramShapes(c, toothClass, g, nullptr);
    // Box classes get both rectangles framed again in white after diagramShapes.
    if (ToothGeometry::isBoxClass(toothClass)) {
        c.frame(g.left, g.top, g.right, g.bottom, Qt::white);
        c.frame(g.innerLeft, g.innerTop, g.innerRight, g.innerBottom, Qt::white);
    }
    return picture;
}

int ChartPainter::toothLeft(int tooth)
{
    const int quadrant = tooth / 10, d = tooth % 10;
    // Quadrants 1 and 4 count outward from the midline to the left: 11 → 338, 18 → 2. Quadrants 2
    // and 3 start at 392: 21 → 392, 28 → 728.
    return quadrant == 1 || quadrant == 4 ? 2 + 48 * (8 - d) : 392 + 48 * (d - 1);
}

QRect ChartPainter::glyphRect(int tooth)
{
    // Upper glyphs sit at y 112, lower ones at y 264, in 48×69 cells.
    return QRect(toothLeft(tooth), tooth < 31 ? 112 : 264, 48, 69);
}

QRect ChartPainter::diagramRect(int tooth)
{
    // Upper diagrams start at y 181 and end at 220, lower ones start at y 224, on either side of
    // the line at y 222.
    return QRect(toothLeft(tooth), tooth < 31 ? 181 : 224, DiagramWidth, DiagramHeight);
}

QRect ChartPainter::photoMarkerRect(int tooth)
{
    // The photo marker takes the cell's left 18 pixels, above upper glyphs (y 107) and below lower
    // ones (y 327).
    return QRect(toothLeft(tooth) + 1, tooth < 31 ? 107 : 327, 18, 9);
}

QRect ChartPainter::descriptionMarkerRect(int tooth)
{
    // Placed 30 pixels in, it ends flush with the 48-pixel cell's right edge.
    return QRect(toothLeft(tooth) + 30, tooth < 31 ? 107 : 327, 18, 9);
}

QImage ChartPainter::photoMarker()
{
    // A small camera.
    QImage marker(18, 9, QImage::Format_RGB32);
    marker.fill(Qt::white);
    QPainter p(&marker);
    p.fillRect(QRect(3, 2, 12, 7), QColor(40, 90, 160));
    p.fillRect(QRect(6, 1, 5, 1), QColor(40, 90, 160));
    p.setPen(Qt::white);
    p.setBrush(QColor(180, 210, 240));
    p.drawEllipse(QRect(7, 3, 4, 4));
    return marker;
}

QImage ChartPainter::descriptionMarker()
{
    // A note: a page with lines of text.
    QImage marker(18, 9, QImage::Format_RGB32);
    marker.fill(Qt::white);
    QPainter p(&marker);
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(255, 240, 170));
    p.drawRect(QRect(4, 0, 10, 8));
    for (int y = 2; y <= 6; y += 2)
        p.drawLine(6, y, 12, y);
    return marker;
}

QImage ChartPainter::panelBackground()
{
    QImage panel(PanelWidth, PanelHeight, QImage::Format_RGB32);
    panel.fill(QColor(240, 240, 240));
    QPainter p(&panel);
    // A white band covers y 106..336 on the light-grey ground.
    p.fillRect(QRect(0, 106, 778, 231), Qt::white);
    p.setPen(Grey);
    // Grey separators stand 48 pixels apart, on the cell boundaries of toothLeft; 388 is left out
    // and gets the black midline.
    for (int x : {50, 98, 146, 194, 242, 290, 338, 440, 488, 536, 584, 632, 680, 728})
        p.drawLine(x, 110, x, 110 + 222);
    p.setPen(Qt::black);
    p.drawLine(388, 110, 388, 110 + 222);
    // The horizontal black line at y 222 separates the upper and lower diagrams.
    p.drawLine(6, 222, 6 + 771, 222);
    return panel;
}

QImage ChartPainter::panel(const ChartStates &chart, const QSet<int> &photos, const QSet<int> &descriptions) const
{
    QImage panel = panelBackground();
    QPainter p(&panel);
    const QImage photo = photoMarker(), description = descriptionMarker();
    // Every one of the 32 teeth gets its glyph, if any, and its diagram; markers appear only for
    // numbers in the two sets.
    for (int tooth : ChartStates::teeth()) {
        const QImage g = glyph(tooth, chart);
        if (!g.isNull()) {
            // Centred in its place.
            const QRect r = glyphRect(tooth);
            p.drawImage(r.x() + (r.width() - g.width()) / 2, r.y() + (r.height() - g.height()) / 2, g);
        }
        // The diagram is drawn even when the tooth has no glyph.
        p.drawImage(diagramRect(tooth).topLeft(), diagram(tooth, chart.state(tooth), chart.type(tooth)));
        if (photos.contains(tooth))
            p.drawImage(photoMarkerRect(tooth).topLeft(), photo);
        if (descriptions.contains(tooth))
            p.drawImage(descriptionMarkerRect(tooth).topLeft(), description);
    }
    return panel;
}

} // namespace vortan::chart
