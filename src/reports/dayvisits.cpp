#include "dayvisits.h"

#include "core/dates.h"
#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

QString DayVisits::statement()
{
    // Named columns: the doctor's and the patient's rows share names (PESEL, OPIS, ID). The
    // period's visits come first by the date index (outer joins keep that order whatever the index
    // statistics say; the null tests keep only visits with their doctor and patient).
    return QStringLiteral(
        "select W.DATA, W.GODZINA, L.LID, L.TYTULLEKARZA, L.NAZWALEKARZA, L.OPIS as LEKARZOPIS, "
        "P.IMIE, P.NAZWISKO, P.PESEL as PACJENTPESEL, P.URODZONY, P.ADRES, P.MIASTO, W.PRZEBIEG "
        "from WIZYTY W left join LEKARZE L on W.LEKARZ = L.LID left join PACJENCI P on W.PACJENT = P.ID "
        "where W.DATA >= ? and W.DATA <= ? and L.LID is not null and P.ID is not null order by W.DATA, L.LID, W.GODZINA, W.ID");
}

std::optional<QList<DayVisits::Row>> DayVisits::collect(const QSqlDatabase &db, const QDate &from, const QDate &to,
                                                        QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(), {from, to}, error);
    if (!query)
        return std::nullopt;
    QList<Row> rows;
    while (query->next()) {
        Row row;
        row.date = query->value(0).toDate();
        row.time = query->value(1).toTime();
        row.lid = query->value(2).toInt();
        row.doctorTitle = query->value(3).toString().trimmed();
        row.doctorName = query->value(4).toString().trimmed();
        row.doctorLicence = query->value(5).toString().trimmed();
        row.firstName = query->value(6).toString().trimmed();
        row.surname = query->value(7).toString().trimmed();
        row.pesel = query->value(8).toString().trimmed();
        row.born = query->value(9).toDate();
        row.address = query->value(10).toString().trimmed();
        row.city = query->value(11).toString().trimmed();
        const QVariant course = query->value(12);
        row.course = course.typeId() == QMetaType::QByteArray ? QString::fromUtf8(course.toByteArray()) : course.toString();
        rows.append(row);
    }
    return rows;
}

QString DayVisits::patientLine(const Row &row)
{
    return row.firstName + u' ' + row.surname + QStringLiteral("; PESEL: ") + row.pesel
           + QStringLiteral(" ; DATA URODZENIA: ") + DateText::of(row.born) + QStringLiteral("; ADRES: ") + row.address
           + QStringLiteral(", ") + row.city;
}

std::optional<bool> DayVisits::any(const QSqlDatabase &db, const QDate &from, const QDate &to, QString *error)
{
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, QStringLiteral("select first 1 1 from WIZYTY where DATA >= ? and DATA <= ?"),
                                     {from, to}, error);
    if (!query)
        return std::nullopt;
    return query->next();
}

ReportJob DayVisits::layOut(QSqlDatabase db, QDate from, QDate to, PracticeDetails practice, QDate printed)
{
    return layOut(from, to, [db](const QDate &day, QString *error) { return collect(db, day, day, error); },
                  std::move(practice), printed);
}

ReportJob DayVisits::layOut(QDate from, QDate to, DayReader read, PracticeDetails practice, QDate printed)
{
    const bool oneDay = from == to;
    const QString title = oneDay ? QStringLiteral("Zestawienie wizyt z dnia: ") + DateText::of(from)
                                 : QStringLiteral("Zestawienie wizyt z okresu: ");
    ReportBuilder report(oneDay ? title : title.trimmed());
    const FontSpec plain;
    report.setTitleBand([=](BandCanvas &c) {
        c.band(letterheadWithNumbersBand(practice, plain));
        c.band(titleBand(oneDay ? QStringList{title} : QStringList{title, periodText(from, to, QStringLiteral(" - "))},
                         plain));
    });
    report.setPageFooter(programInfoBand(practice.practice, printed, plain));
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        QString error;
        const std::optional<QList<Row>> rows = read(day, &error);
        if (!rows)
            co_return error;
        for (qsizetype at = 0; at < rows->size();) {
            const Row first = rows->at(at);
            report.beginGroup(
                [first, plain](BandCanvas &c) {
                    double y = 20;
                    const QString doctor = (first.doctorTitle.isEmpty() ? QString() : first.doctorTitle + u' ')
                                           + first.doctorName + QStringLiteral("; nr prawa wykonywania zawodu: ")
                                           + first.doctorLicence;
                    y += c.growingText(QRectF(0, y, c.width() * 0.62, 10), doctor, plain.withBold());
                    const double right = c.width() * 0.65;
                    c.text(QRectF(right, 0, c.width() - right, 50), QString(60, u'.'), plain, Qt::AlignRight | Qt::AlignBottom);
                    c.text(QRectF(right, 50, c.width() - right, 40), DateText::of(first.date), plain,
                           Qt::AlignRight | Qt::AlignVCenter);
                    y = std::max(y, 90.0) + 10;
                    c.line(QPointF(0, y), QPointF(c.width(), y), 2);
                    c.setHeight(y + 10);
                },
                {}, {.repeatHeader = true});
            for (; at < rows->size() && rows->at(at).lid == first.lid; ++at) {
                const Row &row = rows->at(at);
                report.addDetail([row, plain](BandCanvas &c) {
                    double y = c.growingText(QRectF(0, 5, c.width(), 10), patientLine(row), plain.withBold()) + 5;
                    c.text(QRectF(20, y, c.width() - 20, 40), QStringLiteral("Przebieg wizyty"),
                           plain.withItalic().withUnderline());
                    y += 45;
                    y += c.growingText(QRectF(40, y, c.width() - 40, 10), row.course, plain);
                    c.setHeight(y + 20);
                });
                co_yield report;
            }
            report.endGroup();
        }
        co_yield report; // a long run of days without visits must not hold the window either
    }
    co_return report.finish();
}

RenderedReport DayVisits::report(const QDate &from, const QDate &to, const QList<Row> &rows,
                                 const PracticeDetails &practice, const QDate &printed)
{
    // The rows come by date; each day takes its own.
    const auto ofDay = [rows, at = qsizetype(0)](const QDate &day, QString *) mutable {
        QList<Row> taken;
        for (; at < rows.size() && rows.at(at).date <= day; ++at) {
            if (rows.at(at).date == day)
                taken.append(rows.at(at));
        }
        return std::optional(taken);
    };
    return *layOut(from, to, ofDay, practice, printed).finish();
}

CsvTable DayVisits::table(const QList<Row> &rows)
{
    CsvTable csv{{QStringLiteral("DATA"), QStringLiteral("GODZINA"), QStringLiteral("LEKARZ"),
                  QStringLiteral("NR PRAWA WYKONYWANIA ZAWODU"), QStringLiteral("IMIĘ"), QStringLiteral("NAZWISKO"),
                  QStringLiteral("PESEL"), QStringLiteral("DATA URODZENIA"), QStringLiteral("ADRES"),
                  QStringLiteral("MIASTO"), QStringLiteral("PRZEBIEG WIZYTY")},
                 {}};
    for (const Row &row : rows)
        csv.rows.append({DateText::of(row.date), row.time.isValid() ? row.time.toString(QStringLiteral("HH:mm")) : QString(),
                         (row.doctorTitle.isEmpty() ? QString() : row.doctorTitle + u' ') + row.doctorName,
                         row.doctorLicence, row.firstName, row.surname, row.pesel, DateText::of(row.born), row.address,
                         row.city, row.course});
    return csv;
}

} // namespace vortan::reports
