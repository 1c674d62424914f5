/*
 * Turns periodontal records into their drawing on a tooth. The deepest of the six sites sets the
 * pen width and the mobility sets its colour; drawArc paints one arc with these. toothPicture
 * starts from the tooth glyph, or from a blank white 48x69 image, and draws each record's arc in
 * turn, so later records paint over earlier ones. toothFromEntry parses a typed tooth number.
 */
#include "periorecord.h"

#include "chartstates.h"

#include <QPainter>

#include <algorithm>

namespace vortan::chart::Perio {

int greatestDepth(const PerioRecord &record)
{
    // depths always has six elements, so max_element never returns the end iterator.
    return *std::max_element(record.depths.cbegin(), record.depths.cend());
}

int arcWidth(const PerioRecord &record)
{
    // Example: depths {2,5,0,0,7,1} give 7, which falls past 6, so the width is 3.
    const int depth = greatestDepth(record);
    if (depth <= 0)
        return 0;
    if (depth <= 3)
        return 1;
    if (depth <= 6)
        return 2;
    return 3;
}

QColor arcColour(int mobility)
{
    switch (mobility) {
    case 1: return QColor(0, 0, 255);
    case 2: return QColor(128, 0, 128);
    case 3: return QColor(255, 0, 0);
    default: return QColor(128, 128, 128);
    }
}

std::optional<int> toothFromEntry(const QString &entry)
{
    bool ok = false;
    const int tooth = entry.trimmed().toInt(&ok);
    // Text that is not an integer, or an integer that is not a chart tooth, gives no tooth.
    if (!ok || !ChartStates::isTooth(tooth))
        return std::nullopt;
    return tooth;
}

void drawArc(QImage &picture, const PerioRecord &record)
{
    // A record with a number outside the chart's teeth, or a null picture, draws nothing.
    if (!ChartStates::isTooth(record.tooth) || picture.isNull())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(arcColour(record.mobility), arcWidth(record)));
    // Upper teeth: the upper half of the ellipse (2,33)-(46,47), from its right end to its left;
    // lower teeth: the lower half of (2,16)-(46,30), from its left end to its right.
    if (record.tooth < 30)
        painter.drawArc(QRect(QPoint(2, 33), QPoint(45, 46)), 0, 180 * 16);
    else
        painter.drawArc(QRect(QPoint(2, 16), QPoint(45, 29)), 180 * 16, 180 * 16);
}

QImage toothPicture(const QImage &glyph, const QList<PerioRecord> &records)
{
    // A null glyph gets a blank canvas of the drawing's size filled white; otherwise the glyph is
    // converted to RGB32 so it can be painted in one fixed format.
    QImage picture = glyph.isNull() ? QImage(48, 69, QImage::Format_RGB32) : glyph.convertToFormat(QImage::Format_RGB32);
    if (glyph.isNull())
        picture.fill(Qt::white);
    for (const PerioRecord &record : records)
        drawArc(picture, record);
    return picture;
}

} // namespace vortan::chart::Perio
