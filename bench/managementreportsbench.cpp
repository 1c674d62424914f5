#include "managementreportsbench.h"

#include "benchsupport.h"
#include "visitsbench.h"

#include "reports/dayvisits.h"
#include "reports/debtors.h"
#include "reports/doctorvisits.h"
#include "reports/patientturnover.h"
#include "reports/quantitysummary.h"
#include "reports/referrals.h"
#include "reports/reportrenderer.h"
#include "reports/visitstatistics.h"
#include "store/datastore.h"

#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace vortan;
using namespace vortan::reports;
using bench::engineMs;
using bench::medianMs;
using bench::report;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The first page as the preview draws it.
void drawFirstPage(const RenderedReport &rendered)
{
    static QImage screen(1100, 1500, QImage::Format_ARGB32_Premultiplied);
    if (rendered.pages.isEmpty())
        return;
    QPainter painter(&screen);
    renderPage(painter, rendered.pages.first(), QRectF(0, 0, screen.width(), screen.height()));
}

} // namespace

void measureManagementReports(int runs)
{
    out() << "Management reports (a million visits, the last year of them)\n" << Qt::flush;
    const QString folder = keptVisitsPractice();
    if (folder.isEmpty())
        return;
    qputenv("VORTAN_HOME", folder.toUtf8());
    bench::QuietUi ui;
    store::DataStore td(&ui);
    if (td.Open() != store::DataStore::OpenResult::Opened)
        return;
    const QSqlDatabase db = td.database();
    runs = std::min(runs, 3);
    const QDate to = QDate::currentDate();
    const QDate from = to.addYears(-1);
    const QDate printed = QDate::currentDate();
    const PracticeDetails practice = PracticeDetails::read(&td);
    QString error;
    int rows = 0;
    int pages = 0;
    const auto note = [&] { out() << "    (" << rows << " rows, " << pages << " pages)\n" << Qt::flush; };

    const QuantitySummary::Criteria quantities{QuantitySummary::Kind::Treatments, from, to};
    report(QStringLiteral("quantities of treatments, one year"), medianMs(runs, [&] {
               const auto list = QuantitySummary::collect(db, quantities, &error);
               const RenderedReport r = QuantitySummary::report(quantities, *list, practice.practice, printed);
               drawFirstPage(r);
               rows = int(list->size());
               pages = int(r.pages.size());
           }), 1000, engineMs(runs, db, QuantitySummary::statement(quantities.kind), {from, to}));
    note();

    const DoctorVisits::Criteria doctors{true, from, to};
    report(QStringLiteral("doctors' visits, one year"), medianMs(runs, [&] {
               const auto list = DoctorVisits::collect(db, doctors, &error);
               const RenderedReport r = DoctorVisits::report(doctors, *list, practice.practice, printed);
               drawFirstPage(r);
               rows = int(list->size());
               pages = int(r.pages.size());
           }), 1000, engineMs(runs, db, DoctorVisits::statement(), {from, to}));
    note();

    for (const auto &[label, first] : {std::pair{QStringLiteral("visits of a day"), to},
                                       std::pair{QStringLiteral("visits of a month"), to.addMonths(-1)},
                                       std::pair{QStringLiteral("visits of one year"), from}}) {
        report(label, medianMs(runs, [&, first = first] {
                   const auto list = DayVisits::collect(db, first, to, &error);
                   const RenderedReport r = DayVisits::report(first, to, *list, practice, printed);
                   drawFirstPage(r);
                   rows = int(list->size());
                   pages = int(r.pages.size());
               }), 1000, engineMs(runs, db, DayVisits::statement(), {first, to}));
        note();
    }

    // A patient with visits in the year.
    int patient = 1;
    {
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select first 1 PACJENT from WIZYTY where DATA >= ? order by DATA"));
        query.addBindValue(from);
        if (query.exec() && query.next())
            patient = query.value(0).toInt();
    }
    report(QStringLiteral("a patient's turnover, one year"), medianMs(runs, [&] {
               const auto result = PatientTurnover::collect(db, patient, from, to, &error);
               const RenderedReport r = PatientTurnover::report(from, to, *result, practice.practice, printed);
               drawFirstPage(r);
               rows = int(result->rows.size());
               pages = int(r.pages.size());
           }), 1000, engineMs(runs, db, PatientTurnover::statement(), {patient, patient, from, to}));
    note();

    report(QStringLiteral("debtors, all visits"), medianMs(runs, [&] {
               const auto list = Debtors::collect(db, &error);
               const RenderedReport r = Debtors::report(*list, practice.practice, printed);
               drawFirstPage(r);
               rows = int(list->size());
               pages = int(r.pages.size());
           }), 1000, engineMs(runs, db, Debtors::statement()));
    note();

    report(QStringLiteral("referrals"), medianMs(runs, [&] {
               const auto list = Referrals::collect(db, &error);
               const RenderedReport r = Referrals::report(*list, practice.practice, printed);
               drawFirstPage(r);
               rows = int(list->size());
               pages = int(r.pages.size());
           }), 1000, engineMs(runs, db, Referrals::statement()));
    note();

    VisitStatistics::Criteria statistics{from, to, VisitStatistics::Sex::Women, true, VisitStatistics::AgeOperator::GreaterOrEqual, 18};
    VisitStatistics::Counts counts;
    report(QStringLiteral("statistics, women aged 18 or more, one year"), medianMs(runs, [&] {
               counts = *VisitStatistics::count(db, statistics, &error);
               drawFirstPage(VisitStatistics::report(statistics, counts, practice, printed));
           }), 1000,
           engineMs(runs, db, QStringLiteral("select W.DATA, P.URODZONY from WIZYTY W inner join PACJENCI P on W.PACJENT = P.ID "
                                             "where W.DATA >= ? and W.DATA <= ? and P.PLEC = ? and P.URODZONY is not null"),
                    {from, to, QStringLiteral("K")}));
    out() << "    (" << counts.all << " visits, " << counts.matching << " matching)\n" << Qt::flush;
}
