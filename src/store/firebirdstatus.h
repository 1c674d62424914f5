#pragma once

#include <QString>

#include <ibase.h>

namespace vortan::store {

// The Firebird client's own words for a status vector, one message per line.
QString firebirdStatusText(const ISC_STATUS *status);

} // namespace vortan::store
