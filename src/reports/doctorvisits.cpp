#include "doctorvisits.h"

#include "core/dates.h"
#include "reports/reporttable.h"
#include "reports/csvfile.h"
#include "schedule/currentdoctor.h"
#include "schedule/doctorrepository.h"
#include "schedule/passwordscrambler.h"
#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

QString DoctorVisits::statement()
{
    // The period's visits by the date index, each doctor by his number (outer join, then only
    // visits with a doctor): the order holds whatever the index statistics say.
    return QStringLiteral(
        "select W.LEKARZ, L.TYTULLEKARZA, L.NAZWALEKARZA, W.DATA, W.PACJENTINFO, W.WINIEN, W.WPLATA, W.SALDO "
        "from WIZYTY W left join LEKARZE L on W.LEKARZ = L.LID "
        "where W.DATA >= ? and W.DATA <= ? and L.LID is not null order by W.LEKARZ, W.DATA, W.GODZINA, W.ID");
}

bool DoctorVisits::mayPrintPeriod(store::RecordStore *store, int currentLid, const QString &typedPassword)
{
    if (!store || currentLid <= 0)
        return false;
    const std::optional<schedule::Doctor> doctor = schedule::DoctorRepository(store).byLid(currentLid);
    if (!doctor)
        return false;
    if (doctor->level != schedule::Permissions::Administrator && doctor->level != schedule::Permissions::Doctor)
        return false;
    return schedule::PasswordScrambler::matches(typedPassword, doctor->password);
}

std::optional<QList<DoctorVisits::Row>> DoctorVisits::collect(const QSqlDatabase &db, const Criteria &criteria,
                                                              QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(), {criteria.from, criteria.to}, error);
    if (!query)
        return std::nullopt;
    QList<Row> rows;
    while (query->next()) {
        const QString title = query->value(1).toString().trimmed();
        const QString name = query->value(2).toString().trimmed();
        rows.append({query->value(0).toInt(), title.isEmpty() ? name : title + u' ' + name, query->value(3).toDate(),
                     query->value(4).toString(), moneyValue(query->value(5)), moneyValue(query->value(6)),
                     moneyValue(query->value(7))});
    }
    return rows;
}

ReportJob DoctorVisits::layOut(Criteria criteria, QList<Row> rows, Practice practice, QDate printed)
{
    const QString title = QStringLiteral("Zestawienie wizyt Lekarza");
    ReportBuilder report(title);
    const QString when = criteria.period ? QStringLiteral("w okresie: ") + periodText(criteria.from, criteria.to)
                                         : QStringLiteral("za dzień: ") + DateText::of(criteria.from);
    report.setTitleBand(titleBand({title, when}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    const ReportTable table({{QStringLiteral("DATA"), 1.2}, {QStringLiteral("PACJENT"), 3.4},
                             TableColumn::money(QStringLiteral("WINIEN"), 1.5),
                             TableColumn::money(QStringLiteral("WPŁATA"), 1.5),
                             TableColumn::money(QStringLiteral("SALDO"), 1.5)},
                            report.bodyWidth());
    const FontSpec plain;
    for (qsizetype at = 0; at < rows.size();) {
        const Row &first = rows.at(at);
        const Band header = table.header();
        report.beginGroup(
            [doctor = first.doctor, header, plain](BandCanvas &c) {
                c.growingText(QRectF(0, 10, c.width(), 10), doctor, plain.withSize(11).withBold());
                c.band(header);
            },
            {}, {.repeatHeader = true});
        Money owed, paid, balance;
        for (; at < rows.size() && rows.at(at).lid == first.lid; ++at) {
            const Row &row = rows.at(at);
            owed += row.owed;
            paid += row.paid;
            balance += row.balance;
            report.addDetail(table.row({DateText::of(row.date), row.patient, moneyCell(row.owed), moneyCell(row.paid),
                                        moneyCell(row.balance)}));
            co_yield report;
        }
        report.addDetail(table.rowSpans({QStringLiteral("RAZEM:"), moneyCell(owed), moneyCell(paid), moneyCell(balance)},
                                        {2, 1, 1, 1}, {.bold = true, .lineAbove = true}));
        report.endGroup();
    }
    co_return report.finish();
}

RenderedReport DoctorVisits::report(const Criteria &criteria, const QList<Row> &rows, const Practice &practice,
                                    const QDate &printed)
{
    return *layOut(criteria, rows, practice, printed).finish();
}

CsvTable DoctorVisits::table(const QList<Row> &rows)
{
    CsvTable csv{{QStringLiteral("LEKARZ"), QStringLiteral("DATA"), QStringLiteral("PACJENT"), QStringLiteral("WINIEN"),
                  QStringLiteral("WPŁATA"), QStringLiteral("SALDO")},
                 {}};
    for (const Row &row : rows)
        csv.rows.append({row.doctor, DateText::of(row.date), row.patient, csvAmount(row.owed), csvAmount(row.paid),
                         csvAmount(row.balance)});
    return csv;
}

} // namespace vortan::reports
