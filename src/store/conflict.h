#pragma once

#include <QString>

namespace vortan::store {

// Shown when a row was changed by another workstation since this one read it: nothing is written
// and the user's input stays on the screen.
inline const QString ChangedElsewhereMessage = QStringLiteral("Dane zostały zmienione na innym stanowisku.\n"
                                                              "Zmiany nie zostały zapisane - odśwież dane i spróbuj ponownie.");

} // namespace vortan::store
