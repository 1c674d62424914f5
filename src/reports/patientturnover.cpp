#include "patientturnover.h"

#include "core/dates.h"
#include "reports/csvfile.h"
#include "reports/reporttable.h"
#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

namespace {

QString nameOf(const QVariant &surname, const QVariant &firstName)
{
    return QString(surname.toString().trimmed() + u' ' + firstName.toString().trimmed()).trimmed();
}

} // namespace

QString PatientTurnover::statement()
{
    // The few patients first, then their visits by the patient index (an outer join keeps that
    // order; the date test drops patients without visits in the period).
    return QStringLiteral(
        "select P.ID, P.NAZWISKO, P.IMIE, W.DATA, sum(cast(W.WINIEN as numeric(18,4))), "
        "sum(cast(W.WPLATA as numeric(18,4))), sum(cast(W.SALDO as numeric(18,4))) "
        "from PACJENCI P left join WIZYTY W on W.PACJENT = P.ID "
        "where (P.ID = ? or P.EXTID = ?) and W.DATA >= ? and W.DATA <= ? "
        "group by P.ID, P.NAZWISKO, P.IMIE, W.DATA order by P.NAZWISKO, P.IMIE, P.ID, W.DATA");
}

std::optional<QString> PatientTurnover::patientName(const QSqlDatabase &db, int patient, QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, QStringLiteral("select NAZWISKO, IMIE from PACJENCI where ID = ?"), {patient}, error);
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        if (error)
            *error = NoPatient;
        return std::nullopt;
    }
    return nameOf(query->value(0), query->value(1));
}

std::optional<PatientTurnover::Result> PatientTurnover::collect(const QSqlDatabase &db, int patient, const QDate &from,
                                                                const QDate &to, QString *error)
{
    if (patient <= 0) {
        if (error)
            *error = NoPatient;
        return std::nullopt;
    }
    store::ReadTransaction read(db);
    Result result;
    const std::optional<QString> name = patientName(db, patient, error);
    if (!name)
        return std::nullopt;
    result.patientName = *name;
    auto query = store::runStatement(db, statement(), {patient, patient, from, to}, error,
                                     QSql::HighPrecision); // the sums stay exact
    if (!query)
        return std::nullopt;
    while (query->next())
        result.rows.append({query->value(0).toInt(), nameOf(query->value(1), query->value(2)), query->value(3).toDate(),
                            moneyValue(query->value(4)), moneyValue(query->value(5)), moneyValue(query->value(6))});
    return result;
}

RenderedReport PatientTurnover::report(const QDate &from, const QDate &to, const Result &result,
                                       const Practice &practice, const QDate &printed)
{
    ReportBuilder report(QStringLiteral("Zestawienie obrotów wybranego Pacjenta"));
    report.setTitleBand(titleBand({QStringLiteral("Zestawienie obrotów wybranego Pacjenta\nw okresie: ")
                                       + periodText(from, to, QStringLiteral(" - ")),
                                   QStringLiteral("Zestawienie dla: ") + result.patientName
                                       + QStringLiteral(" i pacjentów z polecenia.")}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    const ReportTable table({{QStringLiteral("Nazwisko i imię"), 3.2}, {QStringLiteral("Data wizyty"), 1.3},
                             TableColumn::money(QStringLiteral("Winien"), 1.5),
                             TableColumn::money(QStringLiteral("Wpłata"), 1.5),
                             TableColumn::money(QStringLiteral("Saldo"), 1.5)},
                            report.bodyWidth());
    Money owed, paid, balance;
    for (const Row &row : result.rows) {
        owed += row.owed;
        paid += row.paid;
        balance += row.balance;
    }
    report.setSummary(table.rowSpans({QStringLiteral("RAZEM:"), moneyCell(owed), moneyCell(paid), moneyCell(balance)},
                                     {2, 1, 1, 1}, {.bold = true, .lineAbove = true}));
    table.begin(report);
    for (const Row &row : result.rows)
        report.addDetail(table.row({row.name, DateText::of(row.date), moneyCell(row.owed), moneyCell(row.paid),
                                    moneyCell(row.balance)}));
    table.end(report);
    return report.finish();
}

CsvTable PatientTurnover::table(const Result &result)
{
    CsvTable csv{{QStringLiteral("Nazwisko i imię"), QStringLiteral("Data wizyty"), QStringLiteral("Winien"),
                  QStringLiteral("Wpłata"), QStringLiteral("Saldo")},
                 {}};
    for (const Row &row : result.rows)
        csv.rows.append({row.name, DateText::of(row.date), csvAmount(row.owed), csvAmount(row.paid), csvAmount(row.balance)});
    return csv;
}

} // namespace vortan::reports
