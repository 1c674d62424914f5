#include "visitstatistics.h"

#include "core/plural.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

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

bool VisitStatistics::ageMatches(const QDate &visit, const QDate &born, AgeOperator op, int years)
{
    if (!visit.isValid() || !born.isValid())
        return false;
    const QDate birthday = born.addMonths(12 * years);
    switch (op) {
    case AgeOperator::Greater: return visit > birthday;
    case AgeOperator::GreaterOrEqual: return visit >= birthday;
    case AgeOperator::Less: return visit < birthday;
    case AgeOperator::LessOrEqual: return visit <= birthday;
    case AgeOperator::Equal: return visit == birthday;
    }
    return false;
}

std::optional<VisitStatistics::Counts> VisitStatistics::count(const QSqlDatabase &db, const Criteria &criteria,
                                                              QString *error)
{
    store::ReadTransaction read(db);
    const QString from = QStringLiteral("from WIZYTY W inner join PACJENCI P on W.PACJENT = P.ID "
                                        "where W.DATA >= ? and W.DATA <= ?");
    const auto fail = [error](const QSqlQuery &query) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    };
    Counts counts;
    QSqlQuery all(db);
    all.prepare(QStringLiteral("select count(*) ") + from);
    all.addBindValue(criteria.from);
    all.addBindValue(criteria.to);
    if (!all.exec() || !all.next())
        return fail(all);
    counts.all = all.value(0).toInt();

    QString sex;
    if (criteria.sex != Sex::Any)
        sex = QStringLiteral(" and P.PLEC = ?");
    QSqlQuery matching(db);
    matching.setForwardOnly(true);
    if (!criteria.byAge)
        matching.prepare(QStringLiteral("select count(*) ") + from + sex);
    else
        matching.prepare(QStringLiteral("select W.DATA, P.URODZONY ") + from + sex
                         + QStringLiteral(" and P.URODZONY is not null"));
    matching.addBindValue(criteria.from);
    matching.addBindValue(criteria.to);
    if (criteria.sex != Sex::Any)
        matching.addBindValue(criteria.sex == Sex::Women ? QStringLiteral("K") : QStringLiteral("M"));
    if (!matching.exec())
        return fail(matching);
    if (!criteria.byAge) {
        if (!matching.next())
            return fail(matching);
        counts.matching = matching.value(0).toInt();
        return counts;
    }
    while (matching.next())
        if (ageMatches(matching.value(0).toDate(), matching.value(1).toDate(), criteria.op, criteria.years))
            ++counts.matching;
    return counts;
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
