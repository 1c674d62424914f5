#include "visitstatistics.h"

#include "core/plural.h"
#include "store/statement.h"
#include "store/transaction.h"

namespace vortan::reports {

QString VisitStatistics::sexText(Sex sex)
{
    switch (sex) {
    case Sex::Women: return QStringLiteral("tylko KOBIETY");
    case Sex::Men: return QStringLiteral("tylko MĘŻCZYŹNI");
    case Sex::Any: break;
    }
    return {};
}

QString VisitStatistics::operatorText(AgeOperator op)
{
    switch (op) {
    case AgeOperator::Greater: return QStringLiteral(">");
    case AgeOperator::GreaterOrEqual: return QStringLiteral(">=");
    case AgeOperator::Less: return QStringLiteral("<");
    case AgeOperator::LessOrEqual: return QStringLiteral("<=");
    case AgeOperator::Equal: return QStringLiteral("=");
    }
    return {};
}

QString VisitStatistics::statement(const Criteria &criteria)
{
    // One pass over the period's visits counts them all and those that match. The birthday is the
    // date of birth plus 12·years calendar months (29 February giving 28 February); a patient
    // without a date of birth never matches by age.
    QStringList conditions;
    if (criteria.sex != Sex::Any)
        conditions << QStringLiteral("P.PLEC = ?");
    if (criteria.byAge)
        conditions << QStringLiteral("P.URODZONY is not null")
                   << QStringLiteral("W.DATA %1 dateadd(%2 month to P.URODZONY)")
                          .arg(operatorText(criteria.op))
                          .arg(12 * criteria.years);
    const QString matching = conditions.isEmpty() ? QStringLiteral("count(*)")
                                                  : QStringLiteral("count(case when ") + conditions.join(QStringLiteral(" and "))
                                                        + QStringLiteral(" then 1 end)");
    return QStringLiteral("select count(*), ") + matching
           + QStringLiteral(" from WIZYTY W inner join PACJENCI P on W.PACJENT = P.ID where W.DATA >= ? and W.DATA <= ?");
}

std::optional<VisitStatistics::Counts> VisitStatistics::count(const QSqlDatabase &db, const Criteria &criteria,
                                                              QString *error)
{
    QVariantList values;
    if (criteria.sex != Sex::Any)
        values.append(criteria.sex == Sex::Women ? QStringLiteral("K") : QStringLiteral("M"));
    values << criteria.from << criteria.to;
    store::ReadTransaction read(db);
    auto query = store::runStatement(db, statement(criteria), values, error);
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        if (error)
            *error = query->lastError().text();
        return std::nullopt;
    }
    return Counts{query->value(0).toInt(), query->value(1).toInt()};
}

QStringList VisitStatistics::printLines(const Criteria &criteria, const Counts &counts)
{
    const QString sex = sexText(criteria.sex);
    QString line1;
    QString line2;
    if (criteria.byAge) {
        const QString years = QString::number(criteria.years) + u' ' + yearsWord(criteria.years);
        line2 = QStringLiteral("Liczba Pacjentów");
        if (!sex.isEmpty())
            line2 += QStringLiteral(" (") + sex + u')';
        switch (criteria.op) {
        case AgeOperator::Greater: line2 += QStringLiteral(", którzy w dniu wizyty mieli ponad ") + years; break;
        case AgeOperator::GreaterOrEqual: line2 += QStringLiteral(", którzy w dniu wizyty byli w wieku od ") + years; break;
        case AgeOperator::Less: line2 += QStringLiteral(", którzy w dniu wizyty nie ukończyli ") + years; break;
        case AgeOperator::LessOrEqual: line2 += QStringLiteral(", którzy w dniu wizyty byli w wieku do ") + years; break;
        case AgeOperator::Equal: line2 += QStringLiteral(", którzy w dniu wizyty mieli urodziny"); break;
        }
        line2 += QStringLiteral(": ") + QString::number(counts.matching);
        line1 = QStringLiteral("Pacjenci w wieku ") + operatorText(criteria.op) + u' ' + QString::number(criteria.years);
    }
    if (!sex.isEmpty()) {
        line1 = line1.isEmpty() ? sex : line1 + QStringLiteral(", ") + sex;
        if (line2.isEmpty())
            line2 = sex + QStringLiteral(": ") + QString::number(counts.matching);
    }
    line1 = (line1.size() < 26 ? QStringLiteral("Kryterium wyboru Pacjentów: ") : QStringLiteral("Kryteria wyboru Pacjentów: "))
            + line1;
    if (!line2.isEmpty())
        line2 += QStringLiteral("\nLiczba wszystkich wizyt Pacjentów w podanym okresie wynosi: ") + QString::number(counts.all);
    else
        line2 = QStringLiteral("Liczba wizyt Pacjentów w podanym okresie wynosi: ") + QString::number(counts.all);
    return {line1, line2};
}

RenderedReport VisitStatistics::report(const Criteria &criteria, const Counts &counts, const PracticeDetails &practice,
                                       const QDate &printed)
{
    const QString title = QStringLiteral("Podliczenie ilości porad (wizyt) w okresie:");
    ReportBuilder report(QStringLiteral("Statystyka"));
    const FontSpec plain{QStringLiteral("Arial"), 11};
    const QStringList lines = printLines(criteria, counts);
    report.setTitleBand([=](BandCanvas &c) {
        c.band(letterheadWithNumbersBand(practice, plain.withSize(10)));
        c.band([&](BandCanvas &body) {
            double y = 120;
            y += body.growingText(QRectF(0, y, body.width(), 10), title, plain.withSize(14).withBold(), Qt::AlignHCenter);
            y += body.growingText(QRectF(0, y + 10, body.width(), 10), periodText(criteria.from, criteria.to, QStringLiteral(" - ")),
                                  plain.withSize(13).withBold(), Qt::AlignHCenter) + 100;
            for (const QString &line : lines)
                y += body.growingText(QRectF(0, y, body.width(), 10), line, plain) + 40;
            body.setHeight(y);
        });
    });
    report.setPageFooter(programInfoBand(practice.practice, printed));
    return report.finish();
}

} // namespace vortan::reports
