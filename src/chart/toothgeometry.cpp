/*
 * Places the five-surface diagram of a tooth and finds which surface a point falls on. toothClass
 * sorts the permanent tooth numbers into nine diagram classes. frame gives the size for permanent
 * or milk teeth. rects combines the class and the frame into outer and inner rectangles, and
 * surfaceAt hit-tests those rectangles with a layout chosen by class.
 */
#include "toothgeometry.h"

#include <cmath>

namespace vortan::chart::ToothGeometry {

// Only the numbers 11-18, 21-28, 31-38 and 41-48 have a class; every other number, milk-tooth
// numbers included, gives 0.
int toothClass(int tooth)
{
    switch (tooth) {
    case 16: case 17: case 18: case 26: case 27: case 28:
        return 1;
    case 15: case 25:
        return 2;
    case 14: case 24:
        return 3;
    case 11: case 13: case 21: case 23:
        return 4;
    case 12: case 22:
        return 5;
    case 36: case 37: case 38: case 46: case 47: case 48:
        return 6;
    case 34: case 35: case 44: case 45:
        return 7;
    case 33: case 43:
        return 8;
    case 31: case 32: case 41: case 42:
        return 9;
    default:
        return 0;
    }
}

bool isBoxClass(int toothClass)
{
    return toothClass == 1 || toothClass == 2 || toothClass == 3 || toothClass == 6 || toothClass == 7;
}

bool isNarrowed(int toothClass)
{
    return toothClass == 2 || toothClass == 3 || toothClass == 5 || toothClass == 7 || toothClass == 9;
}

Frame frame(const QString &toothType)
{
    const bool permanent = toothType == QLatin1String("S");
    Frame f;
    f.height = permanent ? 40 : 36;
    f.x0 = f.y0 = permanent ? 1 : 4;
    // The width is 1.2 times the height, rounded: 48 for a height of 40, and 43.2 rounded to 43
    // for 36.
    f.width = int(std::lround(1.2 * f.height));
    return f;
}

Rects rects(int tooth, const QString &toothType)
{
    const int kind = toothClass(tooth);
    if (kind == 0)
        return {};
    const Frame f = frame(toothType);
    Rects r;
    if (isNarrowed(kind)) {
        // Narrowed permanent tooth: 1 + 47 / 8 = 6 on the left and 48 - 6 = 42 on the right.
        r.left = f.x0 + (f.width - f.x0) / 8;
        r.right = f.width - r.left;
    } else {
        r.left = f.x0;
        r.right = f.width;
    }
    r.top = f.y0;
    r.bottom = f.height;
    // The inner insets are a quarter of right, not of the width. A box permanent tooth gets
    // innerLeft 1 + 12 = 13, innerRight 36, innerTop 11 and innerBottom 30.
    r.innerLeft = r.left + r.right / 4;
    r.innerRight = r.right - r.right / 4;
    r.innerTop = f.y0 + f.height / 4;
    r.innerBottom = f.height - f.height / 4;
    return r;
}

int surfaceAt(int x, int y, int tooth, const QString &toothType)
{
    const int kind = toothClass(tooth);
    if (kind == 0)
        return 0;
    const Rects r = rects(tooth, toothType);
    // Strict comparisons, so a point on any rectangle edge belongs to no surface.
    const auto between = [](int low, int value, int high) { return low < value && value < high; };
    const bool leftStrip = between(r.left, x, r.innerLeft) && between(r.innerTop, y, r.innerBottom);
    const bool rightStrip = between(r.innerRight, x, r.right) && between(r.innerTop, y, r.innerBottom);
    const bool column = between(r.innerLeft, x, r.innerRight);

    // Each test may overwrite the one before, so order decides where regions meet. On tooth 16
    // (permanent), (20, 20) lies in the column between 11 and 30 and gives 5.
    int surface = 0;
    if (isBoxClass(kind)) {
        if (leftStrip)
            surface = 1;
        if (column && between(r.top, y, r.innerTop))
            surface = 2;
        if (rightStrip)
            surface = 3;
        if (column && between(r.innerBottom, y, r.bottom))
            surface = 4;
        if (column && between(r.innerTop, y, r.innerBottom))
            surface = 5;
    } else if (kind == 4 || kind == 5) { // the top strip belongs to the centre
        if (leftStrip)
            surface = 1;
        if (column && between(r.top, y, r.innerBottom))
            surface = 5;
        if (rightStrip)
            surface = 3;
        if (column && between(r.innerBottom, y, r.bottom))
            surface = 4;
    } else { // classes 8 and 9: the bottom strip belongs to the centre
        if (leftStrip)
            surface = 1;
        if (column && between(r.top, y, r.innerTop))
            surface = 2;
        if (rightStrip)
            surface = 3;
        if (column && between(r.innerTop, y, r.bottom))
            surface = 5;
    }
    return surface;
}

} // namespace vortan::chart::ToothGeometry
