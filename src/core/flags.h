#pragma once

#include <QString>
#include <QVariant>

namespace vortan {

// One-character yes/no values of columns and settings: "T" yes, "F" no.
namespace Flag {
inline const QString Yes = QStringLiteral("T");
inline const QString No = QStringLiteral("F");

inline QString of(bool value) { return value ? Yes : No; }
// True only for exactly "T" (after trimming): the reading most settings use.
inline bool isYes(const QString &value) { return value.trimmed() == Yes; }
inline bool isYes(const QVariant &value) { return isYes(value.toString()); }
// True unless exactly "F": the reading of settings whose default is yes (CONFIRMDELETE).
inline bool isNotNo(const QString &value) { return value.trimmed() != No; }
inline bool isNotNo(const QVariant &value) { return isNotNo(value.toString()); }
} // namespace Flag

} // namespace vortan
