#pragma once

#include "core/money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vortan::reports {

// Tables for spreadsheets and accounting imports: fields separated by ';', amounts with a decimal
// comma and no grouping, lines ended by CR LF, UTF-8 with its byte-order mark (so the Polish
// letters survive), and the file replaced only once it is complete.

// A field, quoted when it holds a separator, a quote or a line break.
QString csvField(const QString &text);
// "-1234,50": two decimals, a comma, no grouping.
QString csvAmount(Money amount);
// One line of fields, with its CR LF.
QString csvLine(const QStringList &fields);

bool writeCsvText(const QString &path, const QString &csv, QString *error);
bool writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows, QString *error);

} // namespace vortan::reports
