#include "debtors.h"

#include "reports/csvfile.h"
#include "reports/reporttable.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vortan::reports {

QString Debtors::statement(Sums sums)
{
    // Balances summed as NUMERIC(18,4), so a patient whose payments cover his visits sums to
    // exactly zero; the visits are summed per patient before the patients are read. Grouping by
    // an expression makes the engine sort the visits once instead of walking the patient index
    // (a random read per visit: five times slower over a million visits). For the balance alone
    // the settled visits (balance 0) add nothing and are left out before that sort.
    if (sums == Sums::Balance)
        return QStringLiteral(
            "select P.ID, P.NAZWISKO, P.IMIE, P.ADRES, P.MIASTO, 0, 0, D.SALDO "
            "from (select W.PACJENT + 0 as PACJENT, sum(cast(W.SALDO as numeric(18,4))) as SALDO "
            "from WIZYTY W where W.SALDO <> 0 group by 1 having sum(cast(W.SALDO as numeric(18,4))) < 0) D "
            "inner join PACJENCI P on P.ID = D.PACJENT "
            "order by P.NAZWISKO, P.IMIE, P.ID");
    return QStringLiteral(
        "select P.ID, P.NAZWISKO, P.IMIE, P.ADRES, P.MIASTO, D.WINIEN, D.WPLATA, D.SALDO "
        "from (select W.PACJENT + 0 as PACJENT, sum(cast(W.WINIEN as numeric(18,4))) as WINIEN, "
        "sum(cast(W.WPLATA as numeric(18,4))) as WPLATA, sum(cast(W.SALDO as numeric(18,4))) as SALDO "
        "from WIZYTY W group by 1 having sum(cast(W.SALDO as numeric(18,4))) < 0) D "
        "inner join PACJENCI P on P.ID = D.PACJENT "
        "order by P.NAZWISKO, P.IMIE, P.ID");
}

std::optional<QList<Debtors::Row>> Debtors::collect(const QSqlDatabase &db, Sums sums, QString *error)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision); // the sums stay exact
    query.prepare(statement(sums));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<Row> rows;
    while (query.next()) {
        Row row{query.value(0).toInt(),           query.value(1).toString().trimmed(), query.value(2).toString().trimmed(),
                query.value(3).toString().trimmed(), query.value(4).toString().trimmed(), moneyValue(query.value(5)),
                moneyValue(query.value(6)),        moneyValue(query.value(7))};
        // Printed to the grosz: a debt below half a grosz would read "0,00".
        if (row.balance.roundedToGrosze() < Money())
            rows.append(row);
    }
    return rows;
}

QString Debtors::nameAndAddress(const Row &row)
{
    return row.surname + u' ' + row.firstName + QStringLiteral(" : ") + row.address + QStringLiteral(", ") + row.city;
}

ReportJob Debtors::layOut(QList<Row> rows, Practice practice, QDate printed)
{
    const QString title = QStringLiteral("Zestawienie Dłużników");
    ReportBuilder report(title);
    report.setTitleBand(titleBand({title}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    const ReportTable table({{QStringLiteral("Nazwisko i imię : adres"), 5}, TableColumn::money(QStringLiteral("Saldo"), 1.4)},
                            report.bodyWidth());
    Money total;
    for (const Row &row : rows)
        total += row.balance;
    report.setSummary(table.row({QStringLiteral("RAZEM:"), moneyCell(total)}, {.bold = true, .lineAbove = true}));
    table.begin(report);
    for (const Row &row : rows) {
        report.addDetail(table.row({nameAndAddress(row), moneyCell(row.balance)}));
        co_yield report;
    }
    table.end(report);
    co_return report.finish();
}

RenderedReport Debtors::report(const QList<Row> &rows, const Practice &practice, const QDate &printed)
{
    return *layOut(rows, practice, printed).finish();
}

CsvTable Debtors::table(const QList<Row> &rows)
{
    CsvTable csv{{QStringLiteral("ID"), QStringLiteral("Nazwisko"), QStringLiteral("Imię"), QStringLiteral("Adres"),
                  QStringLiteral("Miasto"), QStringLiteral("Winien"), QStringLiteral("Wpłata"), QStringLiteral("Saldo")},
                 {}};
    for (const Row &row : rows)
        csv.rows.append({QString::number(row.patient), row.surname, row.firstName, row.address, row.city,
                         csvAmount(row.owed), csvAmount(row.paid), csvAmount(row.balance)});
    return csv;
}

} // namespace vortan::reports
