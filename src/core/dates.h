#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace vortan {

// Dates as the program shows and reads them: "dd.mm.yyyy", whatever the system's regional settings.
namespace DateText {
inline const QString Format = QStringLiteral("dd.MM.yyyy");
inline QString of(const QDate &date) { return date.isValid() ? date.toString(Format) : QString(); }
inline QDate parse(const QString &text) { return QDate::fromString(text.trimmed(), Format); }
// A column's value as a printout shows it: a date (or the date of a timestamp) as above, anything
// else as its trimmed text.
inline QString ofValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return of(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return of(value.toDateTime().date());
    return value.toString().trimmed();
}
} // namespace DateText

// The program speaks Polish whatever the session's LANG: day and month names of the date pickers,
// number forms. Set once at start, before any window exists.
inline void usePolishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

} // namespace vortan
