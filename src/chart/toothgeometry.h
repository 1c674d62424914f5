#pragma once

#include <QString>

namespace vortan::chart {

// Where things are on a tooth's surface diagram (the small occlusal view with five surfaces: 1 left
// strip, 2 top strip, 3 right strip, 4 bottom strip, 5 centre) and which surface a click hits.
namespace ToothGeometry {

// The nine shapes of diagram: molars and premolars are boxes, front teeth have a centre column
// joined to the top (upper) or the bottom (lower) strip. 0 for a number that is no tooth.
int toothClass(int tooth);
bool isBoxClass(int toothClass);
// Premolars and the lateral incisors are drawn narrower.
bool isNarrowed(int toothClass);

// The outer and inner rectangles of a diagram.
struct Rects
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int innerLeft = 0, innerTop = 0, innerRight = 0, innerBottom = 0;

    bool operator==(const Rects &) const = default;
};

// A diagram's size and where it is drawn: a permanent tooth (type "S") 48x40 from (1, 1), a milk
// tooth 43x36 from (4, 4).
struct Frame
{
    int width = 0, height = 0, x0 = 0, y0 = 0;
};
Frame frame(const QString &toothType);
Rects rects(int tooth, const QString &toothType);

// The surface (1-5) under a point of the tooth's pictures, 0 when none. Edges belong to no region;
// where regions touch, the later test wins. Computed from the clicked tooth's own class and type.
int surfaceAt(int x, int y, int tooth, const QString &toothType);

} // namespace ToothGeometry

} // namespace vortan::chart
