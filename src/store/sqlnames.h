#pragma once

#include <QString>
#include <QStringList>

namespace vortan::store {

// Table and column names that go into SQL text are the program's own constants; this refuses
// anything else, so no typed text can ever become part of a statement.
namespace SqlNames {
bool isIdentifier(const QString &name);

// "insert into TABLE (A, B) values (?, ?)": the one way rows are inserted from a column -> value map;
// bind the values in the order of the columns.
QString insertStatement(const QString &table, const QStringList &columns);

// "The row still carries the stamp it had when read", for one bound TIMESTAMP. Compared to the
// millisecond, as far as the program reads a stamp back.
inline const QString StampUnchanged = QStringLiteral("ABS(DATEDIFF(MILLISECOND FROM STAMP TO CAST(? AS TIMESTAMP))) < 1");
}

} // namespace vortan::store
