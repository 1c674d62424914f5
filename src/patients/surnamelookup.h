#pragma once

#include <QSqlDatabase>
#include <QString>

class QAbstractItemModel;

namespace vortan::patients {

// The first row of a patient list in the usual order (see inUsualOrder), read whole, whose surname
// (in the given column), upper-cased with polishUpper, begins with the typed text upper-cased the
// same way; -1 when there is none. It is the row a scan from the top would find, but it is found
// by halves: the rows sorting before the text are passed over, compared by the database in the
// list's own collation, so only a few rows are looked at however long the list is.
int firstRowWithSurnameStartingWith(const QAbstractItemModel *list, int surnameColumn, const QSqlDatabase &db,
                                    const QString &typed);

} // namespace vortan::patients
