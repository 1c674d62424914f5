#pragma once

#include <Qt>

namespace vortan::app {

// The service items of the menus ("Uporządkuj Vx", "Usuń wielokrotne wpisy Pacjentów", "Brakujące
// wizyty") appear only when the menu was opened by the left mouse button alone with Ctrl and
// Shift held, and nothing else.
inline bool serviceItemsVisible(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return buttons == Qt::LeftButton && modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace vortan::app
