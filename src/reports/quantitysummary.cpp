#include "quantitysummary.h"

#include "reports/reporttable.h"
#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

namespace {

QString tableOf(QuantitySummary::Kind kind)
{
    switch (kind) {
    case QuantitySummary::Kind::Diagnoses: return QStringLiteral("ROZPOZNANIA");
    case QuantitySummary::Kind::Treatments: return QStringLiteral("LECZENIE");
    case QuantitySummary::Kind::Materials: return QStringLiteral("MATERIALY");
    }
    return {};
}

} // namespace

QString QuantitySummary::kindText(Kind kind)
{
    switch (kind) {
    case Kind::Diagnoses: return QStringLiteral("Rozpoznań");
    case Kind::Treatments: return QStringLiteral("Leczeń");
    case Kind::Materials: return QStringLiteral("Materiałów");
    }
    return {};
}

QString QuantitySummary::statement(Kind kind)
{
    // The visits of the period first (date index), then their entries: an outer join keeps that
    // order whatever the index statistics say, and the null test makes it an inner join again.
    return QStringLiteral("select T.OPIS, count(*) from WIZYTY W left join %1 T on T.WIZYTA = W.ID "
                          "where W.DATA >= ? and W.DATA <= ? and T.ID is not null group by T.OPIS order by T.OPIS")
                      .arg(tableOf(kind));
}

std::optional<QList<QuantitySummary::Row>> QuantitySummary::collect(const QSqlDatabase &db, const Criteria &criteria,
                                                                    QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(criteria.kind), {criteria.from, criteria.to}, error);
    if (!query)
        return std::nullopt;
    QList<Row> rows;
    while (query->next())
        rows.append({query->value(0).toString(), query->value(1).toInt()});
    return rows;
}

RenderedReport QuantitySummary::report(const Criteria &criteria, const QList<Row> &rows, const Practice &practice,
                                       const QDate &printed)
{
    const QString title = QStringLiteral("ZESTAWIENIE ILOŚCIOWE: ") + kindText(criteria.kind);
    ReportBuilder report(title);
    report.setTitleBand(titleBand({title, QStringLiteral("w okresie: ") + periodText(criteria.from, criteria.to)}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    ReportTable table({{QStringLiteral("Opis"), 5}, TableColumn::money(QStringLiteral("Liczba"), 1)}, report.bodyWidth());
    table.begin(report);
    for (const Row &row : rows)
        report.addDetail(table.row({row.description, QString::number(row.count)}));
    table.end(report);
    return report.finish();
}

CsvTable QuantitySummary::table(const QList<Row> &rows)
{
    CsvTable csv{{QStringLiteral("Opis"), QStringLiteral("Liczba")}, {}};
    for (const Row &row : rows)
        csv.rows.append({row.description, QString::number(row.count)});
    return csv;
}

} // namespace vortan::reports
