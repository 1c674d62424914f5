#pragma once

#include "chartstates.h"
#include "toothdictionary.h"

#include <QImage>
#include <QRect>
#include <QSet>

namespace vortan::chart {

class TextureCache;

// Paints the chart's pictures from the teeth's state strings: each tooth's glyph (its plain
// picture with the states drawn on it), its surface diagram and the whole chart panel. Every
// picture is made afresh from the plain glyph and the strings, so a picture never keeps a mark
// its string no longer holds, and what is shown after any change equals a freshly opened chart.
// A glyph depends on its own string and on whether its screen neighbours take part in a bridge
// (its connectors point at them): when a string changes, repaint affectedBy(tooth).
class ChartPainter
{
public:
    static constexpr int PanelWidth = 782;
    static constexpr int PanelHeight = 345;
    static constexpr int DiagramWidth = 48;
    static constexpr int DiagramHeight = 40;

    ChartPainter(const ToothDictionary *dictionary, TextureCache *textures);

    // Null when the tooth has no dictionary row.
    QImage glyph(int tooth, const ChartStates &chart) const;
    QImage glyph(int tooth, const QString &state, const ChartStates &chart) const;
    static QImage diagram(int tooth, const QString &state, const QString &type);
    static QImage missingDiagram(int tooth);

    // The teeth whose glyph follows a change of this tooth's string: itself and its neighbours.
    static QList<int> affectedBy(int tooth);
    // The teeth of a row in screen order, left to right.
    static const QList<int> &screenRow(int tooth);

    // Where things are on the chart panel.
    static int toothLeft(int tooth);
    static QRect glyphRect(int tooth);
    static QRect diagramRect(int tooth);
    static QRect photoMarkerRect(int tooth);
    static QRect descriptionMarkerRect(int tooth);
    static QImage photoMarker();
    static QImage descriptionMarker();

    // The whole panel as the card shows it (background, separators, 64 pictures, markers).
    QImage panel(const ChartStates &chart, const QSet<int> &photos = {}, const QSet<int> &descriptions = {}) const;
    // The background alone, on which the pictures are laid.
    static QImage panelBackground();

private:
    void paintState(QImage &picture, const ToothRow &row, const QString &state, int k, QChar letter,
                    const ChartStates &chart) const;
    void outlineAndCrown(QImage &picture, const ToothRow &row, const QString &texture) const;
    void bridgeConnectors(QImage &picture, const ToothRow &row, const QColor &colour, const ChartStates &chart) const;

    const ToothDictionary *m_dictionary;
    TextureCache *m_textures;
};

} // namespace vortan::chart
