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
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toBytes());
    return file.commit();
}

ColorTable::Entry ColorTable::colorsOf(int lid) const
{
    if (lid != 0)
        for (const Entry &entry : m_entries)
            if (entry.lid == lid)
                return entry;
    return {lid, White, White};
}

bool ColorTable::setColors(int lid, quint32 background, quint32 text)
{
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

void ColorTable::clear()
{
    m_entries = QList<Entry>(Capacity);
}

} // namespace vortan::schedule
