#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QVariantMap>

namespace vortan::chart {

// One tooth of the tooth dictionary (Zebyslw) as the chart paints with it: the plain glyph, the
// outline laid over crown-type states, the crown polygon and the points of the root and canal.
// Coordinates are in the 48x69 glyph picture.
struct ToothRow
{
    int tooth = 0;
    QImage glyph;        // IKONA
    QImage outline;      // ZAB; its white pixels are transparent
    QList<QPoint> crown; // RX1/RY1 ... RXk/RYk
    QPoint dot;          // ZX, ZY: the caries or filling dot
    QPoint canalEntrance; // K1SX, K1SY; K1SY is also the crown/root boundary
    QPoint canalEnd;     // K1X, K1Y
    QPoint retreatmentEnd; // K2X, K2Y
    QPoint apex;         // OWX, OWY: periapical marks; OWY also ends the post and implant bars

    bool isUpper() const { return tooth < 31; }
    // The crown's extent across the glyph: the largest x of its points, and the smallest positive
    // one, starting from the first point.
    int crownRight() const;
    int crownLeft() const;

    // Read from the dictionary row's columns (IKONA and ZAB as bitmap bytes).
    static ToothRow fromColumns(const QVariantMap &row);
};

// Our own drawings of the 32 teeth and of the four fill textures, made as vector drawings and
// rendered to the bitmaps the dictionary and the configuration row store. Incisors, canines,
// premolars and molars have their own crown and roots; upper teeth stand crown down, lower ones
// crown up, and the left half of the mouth is the mirror of the right.
namespace ToothDrawings {

constexpr int GlyphWidth = 48;
constexpr int GlyphHeight = 69;
// Drawn at x = (48 - 44) div 2 - 2 = 0, so the outline lies exactly on the glyph.
constexpr int OutlineWidth = 44;

ToothRow drawn(int tooth);
// The Zebyslw columns of a tooth (all but ID, STAMP, PSTAMP), pictures as BMP bytes.
QVariantMap dictionaryColumns(int tooth);

// "back1_red", "back1_blue", "back2_red", "back2_blue": the veneer and crown fills.
QStringList textureNames();
QImage texture(const QString &name);
// BACK1_RED ... BACK2_BLUE -> BMP bytes, for the configuration row.
QVariantMap textureColumns();

// A picture as the dictionary and the configuration row store it: a Windows bitmap file.
QByteArray bitmapBytes(const QImage &image);
QImage fromBitmapBytes(const QVariant &stored);

} // namespace ToothDrawings

} // namespace vortan::chart
