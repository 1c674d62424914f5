#pragma once

#include "chart/periochart.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStringListModel;

namespace vortan::store {
class RecordStore;
}

namespace vortan::chart {

class ToothPicture;

// "Wywiad Periodontologiczny": the patient's periodontal records, one per tooth and doctor. The
// list "Ząb Nr" chooses the record the depth and mobility lists edit; the band below shows each
// tooth's chart glyph with the arcs of all its records. Adding and removing a tooth are written at
// once; measured values wait in the records' edit buffer for the card's save.
class PerioPage : public QWidget
{
    Q_OBJECT
public:
    explicit PerioPage(QWidget *parent = nullptr);

    // A new opening of the card: the patient's records as stored; new rows get this doctor.
    bool open(store::RecordStore *store, int patientId, int doctor, QString *error);
    // Where the tooth pictures come from: the chart's glyphs as they are now.
    void setGlyphSource(std::function<QImage(int tooth)> source) { m_glyphs = std::move(source); }

    PerioChart &records() { return m_records; }
    const PerioChart &records() const { return m_records; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int index);

    QListView *toothList() const { return m_list; }
    QComboBox *depthBox(int site) const { return m_depths.at(site); }
    QComboBox *mobilityBox() const { return m_mobility; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }
    bool measurementsCovered() const;
    ToothPicture *toothPicture(int tooth) const { return m_pictures.value(tooth); }
    QImage bandImage() const;

signals:
    void modified();
    // A press on a tooth picture: the chart records its chosen state there, as on the chart.
    void toothPressed(int tooth, QPoint position);

public slots:
    // Every tooth's picture made again from the chart's glyph and all its records.
    void redrawAllTeeth();
    void redrawTooth(int tooth);
    void addTooth();
    void removeCurrentTooth();

private:
    void reloadRows(int currentId);
    void showCurrentRow();
    void updateCoverAndButtons();
    void depthChosen(int site, int index);
    void mobilityChosen(int index);

    store::RecordStore *m_store = nullptr;
    int m_patientId = 0;
    int m_doctor = 0;
    PerioChart m_records;
    int m_current = -1;
    bool m_showing = false; // the lists are being set from the row: no edit
    std::function<QImage(int)> m_glyphs;

    QListView *m_list;
    QStringListModel *m_listModel;
    QPushButton *m_add, *m_remove;
    QStackedWidget *m_cover;
    QList<QComboBox *> m_depths;
    QComboBox *m_mobility;
    QWidget *m_band;
    QHash<int, ToothPicture *> m_pictures;
};

} // namespace vortan::chart
