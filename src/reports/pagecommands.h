#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <variant>

namespace vortan::reports {

// Every report is laid out in tenths of a millimetre on the page, whatever it is later drawn on:
// the preview at any zoom, a printer or a PDF. Text is measured at this resolution too, so line
// breaks and page breaks come out the same everywhere.
constexpr double UnitsPerMm = 10.0;
constexpr double LayoutDpi = 25.4 * UnitsPerMm; // 254 dots per inch

// A4 in layout units, turned as asked.
inline QSizeF a4PageSize(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Landscape ? QSizeF(2970, 2100) : QSizeF(2100, 2970);
}

// A font as the layouts name it. The old layouts name Windows fonts; these map to the metric
// compatible fonts installed here (Arial to Liberation Sans, Times to Liberation Serif, Verdana to
// DejaVu Sans), so text keeps the width it was designed for.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    static QString installedFamily(const QString &family)
    {
        QString key = family.trimmed().toLower();
        if (key.endsWith(QLatin1String(" ce")))
            key.chop(3);
        if (key == QLatin1String("arial") || key == QLatin1String("ms sans serif") || key == QLatin1String("helvetica"))
            return QStringLiteral("Liberation Sans");
        if (key == QLatin1String("times") || key == QLatin1String("times new roman"))
            return QStringLiteral("Liberation Serif");
        if (key == QLatin1String("courier") || key == QLatin1String("courier new"))
            return QStringLiteral("Liberation Mono");
        if (key == QLatin1String("verdana"))
            return QStringLiteral("DejaVu Sans");
        return family;
    }

    // The font for a device of `deviceDpi` dots per inch whose painter is scaled so that one
    // layout unit is one unit of the painter: text then has the same size in layout units on
    // every device. With the default it is the font to measure with at the layout resolution.
    QFont font(double deviceDpi = LayoutDpi) const
    {
        QFont f(installedFamily(family));
        f.setPointSizeF(pointSize * LayoutDpi / deviceDpi);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strikeOut);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    FontSpec withBold(bool on = true) const { FontSpec s = *this; s.bold = on; return s; }
    FontSpec withItalic(bool on = true) const { FontSpec s = *this; s.italic = on; return s; }
    FontSpec withUnderline(bool on = true) const { FontSpec s = *this; s.underline = on; return s; }
    FontSpec withStrikeOut(bool on = true) const { FontSpec s = *this; s.strikeOut = on; return s; }
    FontSpec withSize(double points) const { FontSpec s = *this; s.pointSize = points; return s; }
};

// The drawing commands of a page, all in layout units from the page's top left corner.
struct TextCommand
{
    QRectF rect;
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false; // break the text into lines inside the rectangle
};

struct LineCommand
{
    QPointF from;
    QPointF to;
    double width = 2; // pen width in layout units
    QColor color = Qt::black;
};

struct BoxCommand
{
    QRectF rect;
    double width = 2;
    QColor color = Qt::black;
};

struct FillCommand
{
    QRectF rect;
    QColor color;
};

struct PictureCommand
{
    QRectF rect;
    QImage image;
};

using PageCommand = std::variant<TextCommand, LineCommand, BoxCommand, FillCommand, PictureCommand>;

struct Page
{
    QSizeF size = a4PageSize(QPageLayout::Portrait);
    QList<PageCommand> commands;
};

struct RenderedReport
{
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Page> pages;
};

} // namespace vortan::reports
