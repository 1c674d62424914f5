#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlQueryModel;

namespace vortan::patients {

// The first row of a patient list in the usual order (see inUsualOrder) whose surname, upper-cased
// with polishUpper, begins with the typed text upper-cased the same way; -1 when there is none.
// It is the row a scan from the top would find, but the list is read only as far as that row:
// the rows sorting before the text are passed over by halves, compared by the database in the
// list's own collation, and text no patient's surname begins with reads nothing at all.
int firstRowWithSurnameStartingWith(QSqlQueryModel *list, const QSqlDatabase &db, const QString &typed);

} // namespace vortan::patients
