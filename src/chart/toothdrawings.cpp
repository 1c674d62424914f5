/*
 * Converts the tooth dictionary's columns to ToothRow values and back, and draws the program's own
 * teeth and fill textures. shapeOf gives a vector tooth for the last digit of a tooth number, in
 * lower-right orientation. placement mirrors or flips that shape for the tooth's quadrant. draw
 * maps the shape, keeps an inset crown polygon and the canal points, and renders the glyph and
 * outline bitmaps. drawn and dictionaryColumns hand that result out as a row or as columns, and
 * every picture passes through bitmapBytes and fromBitmapBytes.
 */
#include "toothdrawings.h"

#include "imaging/picturefile.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace vortan::chart {

// Starts from 0, so an empty crown gives 0 and negative x values never count; crown x values 10,
// 38, 24 give 38.
int ToothRow::crownRight() const
{
    int right = 0;
    for (const QPoint &p : crown)
        right = std::max(right, p.x());
    return right;
}

// The first point seeds the result whatever its x; later points replace it only when positive and
// smaller. For x values 5, 0, 3 the 0 is skipped and the result is 3.
int ToothRow::crownLeft() const
{
    if (crown.isEmpty())
        return 0;
    int left = crown.first().x();
    for (qsizetype i = 1; i < crown.size(); ++i)
        if (crown.at(i).x() > 0 && crown.at(i).x() < left)
            left = crown.at(i).x();
    return left;
}

ToothRow ToothRow::fromColumns(const QVariantMap &row)
{
    // A missing or non-numeric column reads as 0 through toInt.
    const auto number = [&](const char *column) { return row.value(QLatin1String(column)).toInt(); };
    ToothRow tooth;
    tooth.tooth = number("NUMERZEBA");
    tooth.glyph = ToothDrawings::fromBitmapBytes(row.value(QStringLiteral("IKONA")));
    tooth.outline = ToothDrawings::fromBitmapBytes(row.value(QStringLiteral("ZAB")));
    // The polygon ends before the first missing point.
    for (int n = 1; n <= 10; ++n) {
        // Only a null x ends the polygon; a null y beside a present x becomes 0. At most ten
        // points are read.
        const QVariant x = row.value(QStringLiteral("RX%1").arg(n)), y = row.value(QStringLiteral("RY%1").arg(n));
        if (x.isNull())
            break;
        tooth.crown << QPoint(x.toInt(), y.toInt());
    }
    // Missing point columns leave that point at (0, 0).
    tooth.dot = {number("ZX"), number("ZY")};
    tooth.canalEntrance = {number("K1SX"), number("K1SY")};
    tooth.canalEnd = {number("K1X"), number("K1Y")};
    tooth.retreatmentEnd = {number("K2X"), number("K2Y")};
    tooth.apex = {number("OWX"), number("OWY")};
    return tooth;
}

namespace ToothDrawings {

namespace {

// A tooth as drawn for the lower right jaw: crown up, occlusal edge near y = 4, the neck (crown/root
// boundary) at y = 27, the roots below it.
struct Shape
{
    QList<QPoint> crown;
    QPainterPath roots;
    QPoint canalEntrance, canalEnd, apex;
    QString name;
};

// The neck's y in the unplaced drawing; crowns end on it and roots start one pixel above it.
constexpr int Neck = 27;

// The root leaves the neck at left, bulges half a pixel outwards at 45% of its length and narrows
// to apexX - 1. A quadratic cap dips one pixel below apexY, and the mirrored curve returns to
// right. For root(18, 30, 24, 63) the length is 36, so the side control points sit at y 43.2.
QPainterPath root(double left, double right, double apexX, double apexY)
{
    // A tapering root from the neck to a rounded apex.
    QPainterPath path(QPointF(left, Neck - 1));
    const double length = apexY - Neck;
    path.cubicTo(QPointF(left - 0.5, Neck + length * 0.45), QPointF(apexX - 3, apexY - length * 0.12),
                 QPointF(apexX - 1, apexY));
    path.quadTo(QPointF(apexX, apexY + 1), QPointF(apexX + 1, apexY));
    path.cubicTo(QPointF(apexX + 3, apexY - length * 0.12), QPointF(right + 0.5, Neck + length * 0.45),
                 QPointF(right, Neck - 1));
    path.closeSubpath();
    return path;
}

// Positions 1-5 have their own cases; every other value, including 0 and 9, takes the molar
// branch.
Shape shapeOf(int position)
{
    Shape s;
    switch (position) {
    case 1:
    case 2: {
        // Central incisor: half-width 8 and neck half-width 6, so the crown spans x 16-32 and
        // narrows to 18-30 at the neck. The lateral incisor uses 7 and 5.
        const int half = position == 1 ? 8 : 7, neck = position == 1 ? 6 : 5;
        const int apex = position == 1 ? 63 : 61;
        s.name = position == 1 ? QStringLiteral("siekacz przyśrodkowy") : QStringLiteral("siekacz boczny");
        s.crown = {{24 - neck, Neck}, {24 - half, 14}, {24 - half, 7}, {24 - half + 2, 4}, {24, 4},
                   {24 + half - 2, 4}, {24 + half, 7}, {24 + half, 14}, {24 + neck, Neck}};
        s.roots = root(24 - neck, 24 + neck, 24, apex);
        s.canalEntrance = {24, Neck};
        s.canalEnd = {24, apex - 2};
        s.apex = {24, apex};
        break;
    }
    case 3:
        s.name = QStringLiteral("kieł");
        s.crown = {{17, Neck}, {15, 15}, {16, 9}, {20, 5}, {24, 2}, {28, 5}, {32, 9}, {33, 15}, {31, Neck}};
        s.roots = root(17, 31, 24, 66);
        s.canalEntrance = {24, Neck};
        s.canalEnd = {24, 64};
        s.apex = {24, 66};
        break;
    case 4:
    case 5: {
        const int apex = position == 4 ? 61 : 60;
        s.name = position == 4 ? QStringLiteral("przedtrzonowiec pierwszy") : QStringLiteral("przedtrzonowiec drugi");
        s.crown = {{16, Neck}, {13, 15}, {14, 8}, {18, 4}, {24, 7}, {30, 4}, {34, 8}, {35, 15}, {32, Neck}};
        s.roots = root(16, 32, 24, apex);
        s.canalEntrance = {24, Neck};
        s.canalEnd = {24, apex - 2};
        s.apex = {24, apex};
        break;
    }
    default: {
        // Molars: two roots, the canal line and the post in the front one.
        const int narrow = (position - 6) * 2; // 0, 2, 4 pixels in from each side
        const int apex = 58 - (position - 6) * 2;
        s.name = position == 6 ? QStringLiteral("trzonowiec pierwszy")
                 : position == 7 ? QStringLiteral("trzonowiec drugi") : QStringLiteral("trzonowiec trzeci");
        const int l = 6 + narrow, r = 42 - narrow;
        s.crown = {{l + 4, Neck}, {l, 15}, {l + 2, 7}, {l + 8, 4}, {24, 7}, {r - 8, 4}, {r - 2, 7}, {r, 15}, {r - 4, Neck}};
        const int frontApex = l + 8, backApex = r - 8;
        s.roots = root(l + 4, 22, frontApex, apex).united(root(26, r - 4, backApex, apex));
        // The canal enters at the middle of the front root's neck; for position 6 that is (10 +
        // 22) / 2 = 16.
        s.canalEntrance = {(l + 4 + 22) / 2, Neck};
        s.canalEnd = {frontApex, apex - 2};
        s.apex = {frontApex, apex};
        break;
    }
    }
    return s;
}

// Lower teeth as drawn; upper ones turned crown down; the patient's left side mirrored.
QTransform placement(int tooth)
{
    // Quadrants 1 and 2 are upper and quadrants 2 and 3 are left. Mirroring maps x to 48 - x and
    // flipping maps y to 68 - y. Tooth 21 therefore takes both, and its occlusal point (24, 4)
    // lands at (24, 64).
    QTransform t;
    const int quadrant = tooth / 10;
    const bool upper = quadrant <= 2, left = quadrant == 2 || quadrant == 3;
    if (left)
        t = t * QTransform(-1, 0, 0, 1, GlyphWidth, 0);
    if (upper)
        t = t * QTransform(1, 0, 0, -1, 0, GlyphHeight - 1);
    return t;
}

const QColor Line(70, 70, 70);
const QColor Enamel(255, 255, 255);
const QColor Dentine(246, 240, 226);

struct Drawing
{
    ToothRow row;
    QPainterPath silhouette, crownPath;
    QString name;
};

Drawing draw(int tooth)
{
    // The shape comes from the last digit; placement comes from the tens.
    const Shape shape = shapeOf(tooth % 10);
    const QTransform t = placement(tooth);
    Drawing d;
    d.name = shape.name;
    d.row.tooth = tooth;
    QPolygon crown;
    for (const QPoint &p : shape.crown)
        crown << t.map(p);
    // The stored polygon lies a pixel inside the drawn crown, so the texture never covers the line.
    const QPoint centre = crown.boundingRect().center();
    for (const QPoint &p : crown)
        d.row.crown << p + QPoint(p.x() < centre.x() ? 1 : p.x() > centre.x() ? -1 : 0,
                                  p.y() < centre.y() ? 1 : p.y() > centre.y() ? -1 : 0);
    d.crownPath.addPolygon(QPolygonF(crown));
    d.crownPath.closeSubpath();
    // Crown and roots overlap at the neck, so they are united and simplified into one outline that
    // is stroked once.
    d.silhouette = d.crownPath.united(t.map(shape.roots)).simplified();
    d.row.canalEntrance = t.map(shape.canalEntrance);
    d.row.canalEnd = t.map(shape.canalEnd);
    d.row.apex = t.map(shape.apex);
    // The retreatment line stops short of the apex: the canal is filled only part of the way.
    d.row.retreatmentEnd = d.row.canalEntrance + (d.row.canalEnd - d.row.canalEntrance) * 0.6;
    const QPoint top = t.map(QPoint(24, 4)), neck = t.map(QPoint(24, Neck));
    // The dot's x is the mapped centre line. Its y is halfway between the occlusal edge and the
    // neck: (4 + 27) / 2 = 15 for a lower tooth and (64 + 41) / 2 = 52 for an upper one.
    d.row.dot = QPoint(t.map(QPoint(24, 0)).x(), (top.y() + neck.y()) / 2);

    // The plain glyph: dentine-coloured roots, white crown, one line for the outline and the neck.
    QImage glyph(GlyphWidth, GlyphHeight, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    {
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(d.silhouette, Dentine);
        // The crown is painted white over the dentine only where it lies inside the silhouette.
        p.fillPath(d.crownPath.intersected(d.silhouette), Enamel);
        p.setPen(QPen(Line, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The first and last crown points are the two neck corners at y = Neck, so this line marks
        // the crown/root boundary.
        const QPointF neckLeft = t.map(QPointF(shape.crown.first())), neckRight = t.map(QPointF(shape.crown.last()));
        p.drawLine(neckLeft, neckRight);
        p.drawPath(d.silhouette);
    }
    d.row.glyph = glyph;
    // The outline: the same line on white, without shading, crisp so white stays exactly white.
    QImage outline(OutlineWidth, GlyphHeight, QImage::Format_RGB32);
    outline.fill(Qt::white);
    {
        QPainter p(&outline);
        // No antialiasing render hint is set, so each pixel is either black or white.
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(d.silhouette);
    }
    d.row.outline = outline;
    return d;
}

} // namespace

ToothRow drawn(int tooth)
{
    return draw(tooth).row;
}

QVariantMap dictionaryColumns(int tooth)
{
    const Drawing d = draw(tooth);
    const ToothRow &r = d.row;
    QVariantMap row;
    // Columns not set here are left to the caller.
    const auto set = [&](const QString &column, const QVariant &value) { row.insert(column, value); };
    set(QStringLiteral("NUMERZEBA"), tooth);
    set(QStringLiteral("NAZWA"), d.name.left(20));
    set(QStringLiteral("IKONA"), bitmapBytes(r.glyph));
    set(QStringLiteral("ZAB"), bitmapBytes(r.outline));
    set(QStringLiteral("LICZBAKORZENI"), tooth % 10 >= 6 ? 2 : 1);
    set(QStringLiteral("STATUS"), QStringLiteral("T"));
    set(QStringLiteral("ZX"), r.dot.x());
    set(QStringLiteral("ZY"), r.dot.y());
    set(QStringLiteral("K1SX"), r.canalEntrance.x());
    set(QStringLiteral("K1SY"), r.canalEntrance.y());
    set(QStringLiteral("K1X"), r.canalEnd.x());
    set(QStringLiteral("K1Y"), r.canalEnd.y());
    set(QStringLiteral("K2X"), r.retreatmentEnd.x());
    set(QStringLiteral("K2Y"), r.retreatmentEnd.y());
    set(QStringLiteral("OWX"), r.apex.x());
    set(QStringLiteral("OWY"), r.apex.y());
    // The shapes here have nine crown points; the guard keeps the columns within RX10/RY10.
    for (qsizetype n = 0; n < r.crown.size() && n < 10; ++n) {
        set(QStringLiteral("RX%1").arg(n + 1), r.crown.at(n).x());
        set(QStringLiteral("RY%1").arg(n + 1), r.crown.at(n).y());
    }
    return row;
}

QStringList textureNames()
{
    return {QStringLiteral("back1_red"), QStringLiteral("back1_blue"), QStringLiteral("back2_red"),
            QStringLiteral("back2_blue")};
}

// Any name not ending in "red" is blue, and any name not starting with "back1" gets the
// cross-hatched crown pattern.
QImage texture(const QString &name)
{
    const QColor colour = name.endsWith(QLatin1String("red")) ? QColor(255, 0, 0) : QColor(0, 0, 255);
    const QColor light = name.endsWith(QLatin1String("red")) ? QColor(255, 200, 200) : QColor(200, 200, 255);
    QImage tile(8, 8, QImage::Format_RGB32);
    if (name.startsWith(QLatin1String("back1"))) {
        // Veneer: a light face with a diagonal line.
        tile.fill(light);
        // One anti-diagonal from (0, 7) to (7, 0); tiled, these pixels join into continuous
        // diagonal lines.
        for (int i = 0; i < 8; ++i)
            tile.setPixelColor(i, 7 - i, colour);
    } else {
        // Crown: solid with a light cross-hatch.
        tile.fill(colour);
        // Both diagonals, crossing in the tile's middle.
        for (int i = 0; i < 8; ++i) {
            tile.setPixelColor(i, i, light);
            tile.setPixelColor(i, 7 - i, light);
        }
    }
    return tile;
}

QVariantMap textureColumns()
{
    QVariantMap columns;
    // Each key is the name upper-cased, so back1_red becomes BACK1_RED.
    for (const QString &name : textureNames())
        columns.insert(name.toUpper(), bitmapBytes(texture(name)));
    return columns;
}

QByteArray bitmapBytes(const QImage &image)
{
    return imaging::PictureFile::bitmapOf(image);
}

QImage fromBitmapBytes(const QVariant &stored)
{
    const QByteArray bytes = stored.toByteArray();
    // An empty or null stored value gives a null image, which ToothRow users can test for.
    if (bytes.isEmpty())
        return {};
    // The format is taken from the bytes themselves; converting to RGB32 gives every loaded
    // picture the same pixel format as the drawn ones.
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

} // namespace ToothDrawings

} // namespace vortan::chart
