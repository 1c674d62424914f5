#pragma once

#include <QColor>

namespace vortan::schedule {

// Colours as the colour file keeps them: Windows values 0x00BBGGRR.
inline QColor colorOf(quint32 value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

inline quint32 windowsColorOf(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

} // namespace vortan::schedule
