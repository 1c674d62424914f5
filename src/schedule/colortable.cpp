/*
 * Reads and writes colors.dat as a table of 30 entries, each 12 little-endian bytes, looks up and
 * sets doctors' colours, and gives new doctors free palette backgrounds. In memory the table
 * always has Capacity entries. Only used entries are written, so after a reload they sit packed at
 * the front. loadGivingColorsTo chains load, giveColorsTo and save.
 */
#include "colortable.h"

#include "core/programfolder.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace vortan::schedule {

QString ColorTable::filePath()
{
    return ProgramFolder::filePath(QStringLiteral("colors.dat"));
}

ColorTable ColorTable::fromBytes(const QByteArray &bytes)
{
    ColorTable table;
    // A trailing partial entry and anything past 30 entries are ignored: 40 bytes give 3 entries,
    // and the last 4 bytes are dropped.
    const int count = int(std::min<qsizetype>(bytes.size() / EntrySize, Capacity));
    for (int i = 0; i < count; ++i) {
        const uchar *entry = reinterpret_cast<const uchar *>(bytes.constData()) + i * EntrySize;
        table.m_entries[i] = {qFromLittleEndian<qint32>(entry), qFromLittleEndian<quint32>(entry + 4),
                              qFromLittleEndian<quint32>(entry + 8)};
    }
    return table;
}

QByteArray ColorTable::toBytes() const
{
    QByteArray bytes;
    for (const Entry &entry : m_entries) {
        // Unused entries are left out of the file.
        if (entry.lid == 0)
            continue;
        uchar raw[EntrySize];
        qToLittleEndian<qint32>(entry.lid, raw);
        qToLittleEndian<quint32>(entry.background, raw + 4);
        qToLittleEndian<quint32>(entry.text, raw + 8);
        bytes.append(reinterpret_cast<const char *>(raw), EntrySize);
    }
    return bytes;
}

bool ColorTable::load()
{
    clear();
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *this = fromBytes(file.read(Capacity * EntrySize));
    return true;
}

bool ColorTable::fileExists() const
{
    return QFile::exists(filePath());
}

bool ColorTable::save() const
{
    ProgramFolder::ensureExists();
    // QSaveFile writes to a temporary file and replaces colors.dat only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toBytes());
    return file.commit();
}

ColorTable::Entry ColorTable::colorsOf(int lid) const
{
    // LID 0 marks unused entries, so it never matches, and the result is white on white.
    if (lid != 0)
        for (const Entry &entry : m_entries)
            if (entry.lid == lid)
                return entry;
    return {lid, White, White};
}

bool ColorTable::setColors(int lid, quint32 background, quint32 text)
{
    // 0 is refused because it is the mark of an unused entry.
    if (lid == 0)
        return false;
    for (Entry &entry : m_entries)
        if (entry.lid == lid) {
            entry.background = background;
            entry.text = text;
            return true;
        }
    for (Entry &entry : m_entries)
        if (entry.lid == 0) {
            entry = {lid, background, text};
            return true;
        }
    return false;
}

const QList<quint32> &ColorTable::palette()
{
    // 0x00BBGGRR: light blue, light green, light yellow, pink, lavender, peach, mint, sand, sky,
    // lilac, lime, salmon.
    static const QList<quint32> colors = {0x00F0D8A8, 0x00A8F0A8, 0x0090F0F8, 0x00D0B8FF, 0x00F0C0D8, 0x0098C8FF,
                                          0x00D0F0C0, 0x00A0D8E8, 0x00FFE8B0, 0x00FFB8E0, 0x0080F0D0, 0x00A0A8FF};
    return colors;
}

bool ColorTable::giveColorsTo(const QList<int> &lids)
{
    const auto hasOwn = [this](int lid) {
        const Entry entry = colorsOf(lid);
        // White on white counts as having no colours of its own.
        return entry.background != White || entry.text != White;
    };
    bool changed = false;
    for (int lid : lids) {
        if (lid == 0 || hasOwn(lid))
            continue;
        QList<quint32> used;
        // The used colours are gathered again for each doctor, so colours given earlier in this
        // loop count as taken.
        for (const Entry &entry : std::as_const(m_entries))
            if (entry.lid != 0 && entry.lid != lid)
                used << entry.background;
        // Past the palette's end colours repeat, in the same order.
        quint32 background = palette().at(int(used.size() % palette().size()));
        for (quint32 colour : palette())
            if (!used.contains(colour)) {
                background = colour;
                break;
            }
        // The text colour is black.
        changed = setColors(lid, background, 0x00000000) || changed;
    }
    return changed;
}

ColorTable ColorTable::loadGivingColorsTo(const QList<int> &lids)
{
    ColorTable table;
    // load() is false when the file is missing or cannot be opened, and the file is then written.
    const bool existed = table.load();
    // A file that cannot be written leaves the colours in memory for this showing.
    if (table.giveColorsTo(lids) || !existed)
        table.save();
    return table;
}

void ColorTable::clear()
{
    m_entries = QList<Entry>(Capacity);
}

} // namespace vortan::schedule
