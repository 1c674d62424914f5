#include "referrals.h"

#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

QString Referrals::statement()
{
    return QStringLiteral(
        "select R.ID, R.NAZWISKO, R.IMIE, R.ADRES, R.MIASTO, P.ID, P.NAZWISKO, P.IMIE, P.ADRES, P.MIASTO "
        "from PACJENCI P inner join PACJENCI R on P.EXTID = R.ID "
        "where P.EXTID <> 0 and P.EXTID <> P.ID "
        "order by R.NAZWISKO, R.IMIE, R.ID, P.NAZWISKO, P.IMIE, P.ID");
}

std::optional<QList<Referrals::Row>> Referrals::collect(const QSqlDatabase &db, QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(), {}, error);
    if (!query)
        return std::nullopt;
    const auto person = [&query](int at) {
        return Person{query->value(at).toInt(), query->value(at + 1).toString().trimmed(),
                      query->value(at + 2).toString().trimmed(), query->value(at + 3).toString().trimmed(),
                      query->value(at + 4).toString().trimmed()};
    };
    QList<Row> rows;
    while (query->next())
        rows.append({person(0), person(5)});
    return rows;
}

QString Referrals::describe(const Person &person)
{
    return person.surname + u' ' + person.firstName + QStringLiteral(" : ") + person.address + QStringLiteral(", ")
           + person.city;
}

ReportJob Referrals::layOut(QList<Row> rows, Practice practice, QDate printed)
{
    const QString title = QStringLiteral("Zestawienie polecającyh nasz gabinet Pacjentów");
    ReportBuilder report(title);
    report.setTitleBand(titleBand({title}));
    report.setPageFooter(practiceFooterBand(practice, printed));
    const FontSpec plain;
    for (qsizetype at = 0; at < rows.size();) {
        const Person referrer = rows.at(at).referrer;
        report.beginGroup(
            [referrer, plain](BandCanvas &c) {
                double y = 20;
                y += c.growingText(QRectF(0, y, c.width(), 10), QStringLiteral("Z POLECENIA PACJENTA:"), plain.withBold());
                y += c.growingText(QRectF(40, y, c.width() - 40, 10), describe(referrer), plain.withBold());
                y += c.growingText(QRectF(0, y, c.width(), 10), QStringLiteral("przyszli do nas:"), plain.withItalic());
                c.setHeight(y + 5);
            },
            [](BandCanvas &c) { c.line(QPointF(0, 10), QPointF(c.width(), 10), 1, Qt::gray); c.setHeight(20); },
            {.repeatHeader = true});
        for (; at < rows.size() && rows.at(at).referrer.id == referrer.id; ++at) {
            const Person patient = rows.at(at).patient;
            report.addDetail([patient, plain](BandCanvas &c) {
                c.setHeight(c.growingText(QRectF(80, 0, c.width() - 80, 10), describe(patient), plain) + 4);
            });
            co_yield report;
        }
        report.endGroup();
    }
    co_return report.finish();
}

RenderedReport Referrals::report(const QList<Row> &rows, const Practice &practice, const QDate &printed)
{
    return *layOut(rows, practice, printed).finish();
}

CsvTable Referrals::table(const QList<Row> &rows)
{
    CsvTable csv{{QStringLiteral("ID polecającego"), QStringLiteral("Polecający"), QStringLiteral("ID"),
                  QStringLiteral("Nazwisko"), QStringLiteral("Imię"), QStringLiteral("Adres"), QStringLiteral("Miasto")},
                 {}};
    for (const Row &row : rows)
        csv.rows.append({QString::number(row.referrer.id), describe(row.referrer), QString::number(row.patient.id),
                         row.patient.surname, row.patient.firstName, row.patient.address, row.patient.city});
    return csv;
}

} // namespace vortan::reports
