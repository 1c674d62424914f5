#pragma once

#include "core/money.h"

#include <QString>

namespace vortan::billing {

// The amount due written out in Polish words for an invoice ("słownie"), e.g. 2 312,19 gives
// "dwa tysiące trzysta dwanaście zł dziewiętnaście gr.". The amount is first taken to whole grosze
// (ties to even), so 0,995 zł reads "jeden zł zero gr."; a negative amount is preceded by "minus".
// Amounts of a billion złoty or more give an empty text.
QString amountInWords(Money amount);

} // namespace vortan::billing
