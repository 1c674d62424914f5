#include "visitsheet.h"

#include "store/statement.h"

#include "store/textblob.h"
#include "store/transaction.h"

namespace vortan::visits {

namespace {

std::optional<Money> moneyOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return Money::fromDouble(value.toDouble());
}

} // namespace

QString VisitSheet::title() const
{
    return number >= 1 ? QStringLiteral("Wydruk Wizyty nr: ") + QString::number(number) : QStringLiteral("Wydruk Wizyty");
}

std::optional<VisitSheet> VisitSheet::read(const QSqlDatabase &db, int visitId, QString *error)
{
    store::ReadTransaction read(db);
    if (!read.isActive()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    // The doctor is the visit's own: a visit without one has none (the join finds no row).
    auto visit = store::runStatement(db, QStringLiteral(
        "select w.ID as VISIT_ID, w.LP as VISIT_LP, w.PACJENTINFO as PATIENT_INFO, w.DATA as VISIT_DATE, "
        "w.GODZINA as VISIT_TIME, w.PRZEBIEG as COURSE, w.WINIEN as OWED, w.WPLATA as PAID, w.SALDO as BALANCE, "
        "l.TYTULLEKARZA as DOCTOR_TITLE, l.NAZWALEKARZA as DOCTOR_NAME "
        "from WIZYTY w left join LEKARZE l on l.LID = w.LEKARZ where w.ID = ?"), {visitId}, error);
    if (!visit)
        return std::nullopt;
    if (!visit->next()) {
        if (error)
            *error = NothingToPrint;
        return std::nullopt;
    }
    VisitSheet sheet;
    sheet.id = visit->value(QStringLiteral("VISIT_ID")).toInt();
    sheet.number = std::max(visit->value(QStringLiteral("VISIT_LP")).toInt(), 0);
    sheet.patientInfo = visit->value(QStringLiteral("PATIENT_INFO")).toString();
    sheet.date = visit->value(QStringLiteral("VISIT_DATE")).toDate();
    sheet.time = visit->value(QStringLiteral("VISIT_TIME")).toTime();
    sheet.description = store::textOf(visit->value(QStringLiteral("COURSE")));
    sheet.owed = moneyOf(visit->value(QStringLiteral("OWED")));
    sheet.paid = moneyOf(visit->value(QStringLiteral("PAID")));
    sheet.balance = moneyOf(visit->value(QStringLiteral("BALANCE")));
    sheet.doctorTitle = visit->value(QStringLiteral("DOCTOR_TITLE")).toString().trimmed();
    sheet.doctorName = visit->value(QStringLiteral("DOCTOR_NAME")).toString().trimmed();

    auto lines = store::runStatement(db, QStringLiteral("select k.LP as LINE_LP, k.OPIS as LINE_TEXT, k.WINIEN as LINE_OWED "
                                                 "from KOSZTY k where k.WIZYTA = ? order by k.LP, k.ID"),
                              {visitId}, error);
    if (!lines)
        return std::nullopt;
    while (lines->next())
        sheet.lines.append({lines->value(0).toInt(), lines->value(1).toString(), moneyOf(lines->value(2))});

    auto cfg = store::runStatement(db, QStringLiteral("select first 1 c.OWNER as OWNER, c.OWNERL2 as OWNERL2, "
                                               "c.OWNERL3 as OWNERL3, c.PROGINFO as PROGINFO from Cfg c order by c.ID"),
                            {}, error);
    if (!cfg)
        return std::nullopt;
    if (cfg->next()) {
        sheet.owner = cfg->value(0).toString().trimmed();
        sheet.ownerLine2 = cfg->value(1).toString().trimmed();
        sheet.ownerLine3 = cfg->value(2).toString().trimmed();
        sheet.programInfo = cfg->value(3).toString().trimmed();
    }
    return sheet;
}

} // namespace vortan::visits
