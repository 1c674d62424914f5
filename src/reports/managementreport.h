#pragma once

#include "reports/reportbuilder.h"

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace vortan::store {
class RecordStore;
}

namespace vortan::reports {

// What the management reports share: the period, the practice as the reports print it, amounts
// read from the database and the rows a report also writes as CSV.

// "dd.mm.yyyy do dd.mm.yyyy"
QString periodText(const QDate &from, const QDate &to, const QString &joiner = QStringLiteral(" do "));

// The same day a calendar month earlier; the last day of the shorter month when that day is
// missing (31 March gives 28 or 29 February).
inline QDate monthEarlier(const QDate &date) { return date.addMonths(-1); }

// An amount as the database hands it: a double column or a NUMERIC sum read in high precision
// (text), so a sum made in fixed point keeps its exact value.
Money moneyValue(const QVariant &value);
// "1 234,50 zł"
inline QString moneyCell(Money amount) { return moneyText(amount, true); }

// The practice with the numbers some reports print in their heading.
struct PracticeDetails
{
    Practice practice;
    QString regon; // OWNERREGON
    QString nip;   // OWNERNIP

    static PracticeDetails fromCfg(const QVariantMap &cfg);
    // From the configuration row; empty lines when it cannot be read.
    static PracticeDetails read(store::RecordStore *store);
};

// The letterhead followed by "REGON: ..." and "NIP: ..." lines.
Band letterheadWithNumbersBand(const PracticeDetails &practice, const FontSpec &font = {});
// A heading of one or more centred lines, the first larger and bold.
Band titleBand(const QStringList &lines, const FontSpec &font = {});

// The rows of a report that is a table, for its CSV file.
struct CsvTable
{
    QStringList header;
    QList<QStringList> rows;
};

} // namespace vortan::reports
