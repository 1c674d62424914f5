#pragma once

#include <QByteArray>
#include <QString>

namespace vortan {

// Windows-1250 (Central European) conversion, written out here so the bytes never depend on which
// codecs ICU or Qt happen to ship. Text columns, INI files and exchange files of the Windows
// programs hold these bytes.
//
// The five bytes the code page leaves undefined (81, 83, 88, 90, 98) decode to the C1 controls of
// the same number and encode back to them, as Windows' own conversion does. Thus decode() never
// loses a byte and encode(decode(bytes)) == bytes for any input.
namespace Win1250 {

// Characters outside the code page become '?' and set *ok to false (emoji, Cyrillic, ...).
QByteArray encode(const QString &text, bool *ok = nullptr);
QString decode(const QByteArray &bytes);
bool canEncode(const QString &text);
// The first character (a whole code point) that cannot be encoded, or an empty string; for the
// message that names it.
QString firstUnencodable(const QString &text);

} // namespace Win1250

} // namespace vortan
