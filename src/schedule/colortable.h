#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vortan::schedule {

// The doctors' colours in the appointment book, kept by each workstation in colors.dat in the
// program folder: up to 30 entries of 12 bytes, little-endian: LID, background, text colour
// (Windows colour values 0x00BBGGRR). An unused entry has LID 0; an unknown doctor is white on
// white.
class ColorTable
{
public:
    static constexpr int Capacity = 30;
    static constexpr int EntrySize = 12;
    static constexpr quint32 White = 0x00FFFFFF;

    struct Entry
    {
        qint32 lid = 0;
        quint32 background = White;
        quint32 text = White;
        bool operator==(const Entry &) const = default;
    };

    static QString filePath();

    // Reads colors.dat; a missing or unreadable file leaves every entry unused.
    bool load();
    bool fileExists() const;
    // Writes every used entry, atomically; false when the file cannot be written.
    bool save() const;

    static ColorTable fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    Entry colorsOf(int lid) const; // white on white when the doctor has no entry
    // Sets a doctor's colours: his own entry, else the first unused one. False when all 30 are
    // taken by other doctors.
    bool setColors(int lid, quint32 background, quint32 text);
    // A doctor without colours of his own (no entry, or white on white, as a new installation
    // writes them) gets the first background of the palette no other doctor has, with black text.
    // True when any doctor was given colours.
    bool giveColorsTo(const QList<int> &lids);
    // Light backgrounds that black text reads well on, all different, as Windows colour values.
    static const QList<quint32> &palette();
    // colors.dat read, and written back when these doctors had to be given colours (a missing
    // file is written as well).
    static ColorTable loadGivingColorsTo(const QList<int> &lids);
    void clear();
    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Entry> m_entries = QList<Entry>(Capacity);
};

} // namespace vortan::schedule
