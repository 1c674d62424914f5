#include "debtors.h"

#include "reports/csvfile.h"
#include "reports/reporttable.h"
#include "store/statement.h"
#include "store/transaction.h"

#include <QSet>

namespace vortan::reports {

namespace {

// A debt below half a grosz would print as "0,00": not a debt.
bool owes(Money balance)
{
    return balance.roundedToGrosze() < Money();
}

// The debtors whose names are read first: about a page of them, so the first page shows at once.
// The rest are read together.
constexpr qsizetype FirstNames = 60;
// Up to this many patients are looked up by number; more are found faster by reading the whole
// register once (each number in a list costs an index lookup).
constexpr qsizetype LookedUpByNumber = 500;

} // namespace

QString Debtors::statement()
{
    // Balances summed as NUMERIC(18,4), so a patient whose payments cover his visits sums to
    // exactly zero; the visits are summed per patient before the patients are read. Grouping by
    // an expression makes the engine sort the visits once instead of walking the patient index
    // (a random read per visit: five times slower over a million visits).
    return QStringLiteral(
        "select P.ID, P.NAZWISKO, P.IMIE, P.ADRES, P.MIASTO, D.WINIEN, D.WPLATA, D.SALDO "
        "from (select W.PACJENT + 0 as PACJENT, sum(cast(W.WINIEN as numeric(18,4))) as WINIEN, "
        "sum(cast(W.WPLATA as numeric(18,4))) as WPLATA, sum(cast(W.SALDO as numeric(18,4))) as SALDO "
        "from WIZYTY W group by 1 having sum(cast(W.SALDO as numeric(18,4))) < 0) D "
        "inner join PACJENCI P on P.ID = D.PACJENT "
        "order by P.NAZWISKO, P.IMIE, P.ID");
}

std::optional<QList<Debtors::Row>> Debtors::collect(const QSqlDatabase &db, QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(), {}, error, QSql::HighPrecision); // the sums stay exact
    if (!query)
        return std::nullopt;
    QList<Row> rows;
    while (query->next()) {
        Row row{query->value(0).toInt(),           query->value(1).toString().trimmed(), query->value(2).toString().trimmed(),
                query->value(3).toString().trimmed(), query->value(4).toString().trimmed(), moneyValue(query->value(5)),
                moneyValue(query->value(6)),        moneyValue(query->value(7))};
        if (owes(row.balance))
            rows.append(row);
    }
    return rows;
}

QString Debtors::balanceStatement()
{
    // As statement(), without the visits whose balance is 0; the patients are joined by a hash of
    // their table rather than looked up one by one.
    return QStringLiteral(
        "select P.ID, D.SALDO "
        "from (select W.PACJENT + 0 as PACJENT, sum(cast(W.SALDO as numeric(18,4))) as SALDO "
        "from WIZYTY W where W.SALDO <> 0 group by 1 having sum(cast(W.SALDO as numeric(18,4))) < 0) D "
        "inner join PACJENCI P on P.ID + 0 = D.PACJENT "
        "order by P.NAZWISKO, P.IMIE, P.ID");
}

std::optional<QList<Debtors::Balance>> Debtors::balances(const QSqlDatabase &db, QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, balanceStatement(), {}, error, QSql::HighPrecision);
    if (!query)
        return std::nullopt;
    QList<Balance> list;
    while (query->next()) {
        const Balance debtor{query->value(0).toInt(), moneyValue(query->value(1))};
        if (owes(debtor.balance))
            list.append(debtor);
    }
    return list;
}

std::optional<QHash<int, Debtors::Row>> Debtors::patients(const QSqlDatabase &db, const QList<int> &patients,
                                                          QString *error)
{
    QHash<int, Row> found;
    if (patients.isEmpty())
        return found;
    const bool byNumber = patients.size() <= LookedUpByNumber;
    const QSet<int> wanted(patients.cbegin(), patients.cend());
    QString sql = QStringLiteral("select ID, NAZWISKO, IMIE, ADRES, MIASTO from PACJENCI");
    QVariantList numbers;
    if (byNumber) {
        sql += QStringLiteral(" where ID in (%1)").arg(QStringList(patients.size(), QStringLiteral("?")).join(u','));
        for (const int patient : patients)
            numbers.append(patient);
    }
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, sql, numbers, error);
    if (!query)
        return std::nullopt;
    while (query->next()) {
        const int id = query->value(0).toInt();
        if (!wanted.contains(id))
            continue;
        Row row;
        row.patient = id;
        row.surname = query->value(1).toString().trimmed();
        row.firstName = query->value(2).toString().trimmed();
        row.address = query->value(3).toString().trimmed();
        row.city = query->value(4).toString().trimmed();
        found.insert(id, row);
    }
    return found;
}

QString Debtors::nameAndAddress(const Row &row)
{
    return row.surname + u' ' + row.firstName + QStringLiteral(" : ") + row.address + QStringLiteral(", ") + row.city;
}

ReportJob Debtors::layOut(QList<Balance> balances, QSqlDatabase db, Practice practice, QDate printed)
{
    return layOut(
        std::move(balances), [db](const QList<int> &ids, QString *error) { return patients(db, ids, error); },
        std::move(practice), printed);
}

ReportJob Debtors::layOut(QList<Balance> balances, PatientReader read, Practice practice, QDate printed)
{
    const QString title = QStringLiteral("Zestawienie Dłużników");
    ReportBuilder report(title);
    report.setTitleBand(titleBand({title}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    const ReportTable table({{QStringLiteral("Nazwisko i imię : adres"), 5}, TableColumn::money(QStringLiteral("Saldo"), 1.4)},
                            report.bodyWidth());
    Money total;
    table.begin(report);
    for (qsizetype first = 0; first < balances.size();) {
        const QList<Balance> part = balances.mid(first, first == 0 ? FirstNames : -1);
        first += part.size();
        QList<int> ids;
        for (const Balance &debtor : part)
            ids.append(debtor.patient);
        QString error;
        const std::optional<QHash<int, Row>> names = read(ids, &error);
        if (!names)
            co_return error;
        for (const Balance &debtor : part) {
            const auto found = names->constFind(debtor.patient);
            if (found == names->cend())
                continue;
            total += debtor.balance;
            report.addDetail(table.row({nameAndAddress(*found), moneyCell(debtor.balance)}));
            co_yield report;
        }
    }
    table.end(report);
    report.setSummary(table.row({QStringLiteral("RAZEM:"), moneyCell(total)}, {.bold = true, .lineAbove = true}));
    co_return report.finish();
}

RenderedReport Debtors::report(const QList<Row> &rows, const Practice &practice, const QDate &printed)
{
    QList<Balance> balances;
    QHash<int, Row> byNumber;
    for (const Row &row : rows) {
        balances.append({row.patient, row.balance});
        byNumber.insert(row.patient, row);
    }
    return *layOut(balances, [byNumber](const QList<int> &, QString *) { return std::optional(byNumber); }, practice,
                   printed)
                .finish();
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
