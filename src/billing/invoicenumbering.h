#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace vortan::billing {

// Invoice numbers: the running number within a year or a month and the printed number built from
// the configured pattern.
namespace Numbering {

// 'M' monthly or 'R' yearly; an empty or unknown setting numbers yearly, so every invoice gets a
// number.
QChar modeOf(const QString &setting);

struct Period
{
    QDate first;
    QDate last;
};
// The calendar month ('M') or year of the date.
Period periodOf(QChar mode, const QDate &date);

// CODENUMBER: the running number right-aligned in 10 characters, so text order equals number order.
QString codeText(int number);
// The running number of a CODENUMBER text; 0 when empty or not a number.
int codeValue(const QString &code);

// The pattern in use: the setting, or "N/RRRR" when it is empty.
QString patternOf(const QString &mask);
// A stored prefix or suffix counts only from two characters on.
QString affixOf(const QString &setting);

// The printed number: "RRRR" the year and "MM" the month of the issue date, "PR" the prefix, "SF"
// the suffix, each "N" the running number (letters in any case); everything else is copied.
QString format(const QString &pattern, int number, const QDate &issueDate, const QString &prefix,
               const QString &suffix);

// One more than the greatest running number used in the period of the issue date, counting every
// invoice whose sale date or issue date lies in it (a back-dated invoice still holds its number).
// Run it inside the write transaction that stores the invoice, after the numbering lock was taken.
std::optional<int> nextNumber(const QSqlDatabase &db, QChar mode, const QDate &issueDate, QString *error);

} // namespace Numbering

} // namespace vortan::billing
