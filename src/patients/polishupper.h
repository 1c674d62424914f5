#pragma once

#include <QString>

namespace vortan::patients {

// The one upper-casing of names and other searched text. Typed text is upper-cased with it before
// it is compared with UPPER(column) in SQL, and lists ordered by UPPER(column) are ordered the way
// it sorts, so both sides of every comparison agree letter for letter, Polish letters included.
//
// Firebird's UPPER over the register's columns (VARCHAR CHARACTER SET WIN1250 COLLATE PXW_PLK)
// was checked against every character of Windows-1250 on a delivered database: it upper-cases
// every letter whose capital exists in the code page (ą→Ą, ć→Ć, ę→Ę, ł→Ł, ń→Ń, ó→Ó, ś→Ś, ź→Ź,
// ż→Ż, and the other Central European letters: ä, č, ř, ü, ...), with or without the collation
// named again in the expression, so no REPLACE chain is needed. It leaves ß and µ alone, whose
// capitals ("SS", Greek Μ) the code page does not hold. This function does the same: a letter
// whose capital could not be stored stays as it is, and no letter ever becomes two.
QString polishUpper(const QString &text);

} // namespace vortan::patients
