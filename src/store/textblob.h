#pragma once

#include <QString>
#include <QVariant>

namespace vortan::store {

// A text BLOB as read: the driver hands it over as UTF-8 bytes, other text as a string.
inline QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

} // namespace vortan::store
