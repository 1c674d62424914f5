#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace vortan::chart {

// One row of PERIO: one doctor's periodontal record of one tooth of a patient. An empty list entry
// is 0 here and NULL in the table.
struct PerioRecord
{
    static constexpr int Sites = 6; // GK1 ... GK6
    static constexpr int MaxDepth = 10;
    static constexpr int MaxMobility = 3;

    int id = 0;
    int patient = 0;
    int doctor = 0; // LEKARZE.LID
    int tooth = 0;
    int mobility = 0;            // RUCHOMOSC: 0 (empty), 1-3
    std::array<int, Sites> depths{}; // GK1-GK6: 0 (empty), 1-10
    QVariant stamp;

    static QString depthColumn(int site) { return QStringLiteral("GK%1").arg(site + 1); }
    // The measured values alike (not the identity or the stamp).
    bool sameValues(const PerioRecord &other) const { return mobility == other.mobility && depths == other.depths; }
};

// How a record is shown on its tooth: an arc along the gum, its colour by mobility and its width
// by the deepest pocket.
namespace Perio {

int greatestDepth(const PerioRecord &record);
// 0 (the thinnest line) with no depth, 1 for 1-3, 2 for 4-6, 3 for 7-10.
int arcWidth(const PerioRecord &record);
// Blue, purple, red for mobility 1, 2, 3; grey when empty.
QColor arcColour(int mobility);
// The tooth number typed for "Dodaj ząb": an integer naming one of the 32 teeth.
std::optional<int> toothFromEntry(const QString &entry);
// Draws the record's arc on a 48x69 picture of its tooth.
void drawArc(QImage &picture, const PerioRecord &record);
// The tooth's picture on the periodontal page: its chart glyph with the arcs of all the records
// of the tooth, of every doctor, in the order given.
QImage toothPicture(const QImage &glyph, const QList<PerioRecord> &records);

} // namespace Perio

} // namespace vortan::chart
