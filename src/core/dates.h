#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace vortan {

// Dates as the program shows and reads them: "dd.mm.yyyy", whatever the system's regional settings.
namespace DateText {
inline const QString Format = QStringLiteral("dd.MM.yyyy");
inline QString of(const QDate &date) { return date.isValid() ? date.toString(Format) : QString(); }
inline QDate parse(const QString &text) { return QDate::fromString(text.trimmed(), Format); }
} // namespace DateText

// The program speaks Polish whatever the session's LANG: day and month names of the date pickers,
// number forms. Set once at start, before any window exists.
inline void usePolishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

} // namespace vortan
