#pragma once

#include "chart/chartpainter.h"
#include "chart/chartstates.h"
#include "chart/texturecache.h"
#include "chart/toothdictionary.h"

#include <QLabel>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vortan::chart {

// One picture of a tooth on the chart: its glyph or its surface diagram. A press hands the
// position in the picture to the page.
class ToothPicture : public QLabel
{
    Q_OBJECT
public:
    ToothPicture(int tooth, QWidget *parent);
    int tooth() const { return m_tooth; }

signals:
    void pressed(int tooth, QPoint position, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_tooth;
};

// "Diagram zębów": the dental chart of the card. The Plan and Zrobione toolbars choose the state a
// click on a tooth records; "Cofnij" takes back the last change of one tooth, "Czyść" clears all.
// Every change of a tooth's string repaints it and its neighbours from the plain glyphs, so the
// chart shown always equals the chart opened afresh.
class ChartPage : public QWidget
{
    Q_OBJECT
public:
    ChartPage(const QString &textureFolder, QWidget *parent = nullptr);

    // A new opening of the card: the dictionary and textures of this database, the teeth as read.
    void open(const ToothDictionary &dictionary, TextureCache::Source textures, const ChartStates &teeth,
              const QSet<int> &photos, const QSet<int> &descriptions);
    const ChartStates &teeth() const { return m_teeth; }
    // After the card's save: what is held now counts as read.
    void markSaved() { m_teeth.markSaved(); }
    void setMarkers(const QSet<int> &photos, const QSet<int> &descriptions);

    QTabWidget *toolbars() const { return m_toolbars; }
    QToolButton *stateButton(const QString &name) const; // "p1" ... "d17"
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *clearButton() const { return m_clear; }
    ToothPicture *glyphPicture(int tooth) const;
    ToothPicture *diagramPicture(int tooth) const;
    QLabel *photoMarker(int tooth) const { return m_photoMarkers.value(tooth); }
    QLabel *descriptionMarker(int tooth) const { return m_descriptionMarkers.value(tooth); }
    // The tooth's glyph as shown now (null before the first opening).
    QImage glyphImage(int tooth) const;
    QMenu *toothMenu() const { return m_menu; }
    int currentTooth() const { return m_current; }
    // The pictures as shown, on the panel's background.
    QImage panelImage() const;

signals:
    void modified();
    // The tooth menu's and the markers' requests; the card does the work.
    void descriptionRequested(int tooth);
    void photographRequested(int tooth);
    // The teeth lack dictionary rows: reported once per opening.
    void dictionaryRowsMissing(const QList<int> &teeth);

public slots:
    void recordStateOnTooth(int tooth, QPoint position, Qt::MouseButton button);
    void undoLastChange();
    void clearAllTeeth();
    void setToothPermanent();
    void setToothMilk();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaintTooth(int tooth);
    void repaintAll();
    void changeState(int tooth, const QString &state);
    void setType(const QString &type);

    ToothDictionary m_dictionary;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<ChartPainter> m_painter;
    QString m_textureFolder;
    ChartStates m_teeth;
    QWidget *m_panel;
    QTabWidget *m_toolbars;
    QButtonGroup *m_plan, *m_done;
    QPushButton *m_undo, *m_clear;
    QMenu *m_menu;
    QAction *m_describe, *m_photograph, *m_permanent, *m_milk;
    QHash<int, ToothPicture *> m_glyphs, m_diagrams;
    QHash<int, QLabel *> m_photoMarkers, m_descriptionMarkers;
    QSet<int> m_photos, m_descriptions;
    int m_current = 0;
    int m_stateNumber = -1;
    bool m_busy = false;
    std::optional<std::pair<int, QString>> m_undoSlot;
};

} // namespace vortan::chart
