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
void drawPage(const Page &page)
{
    static QImage screen(1100, 1500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    renderPage(painter, page, QRectF(0, 0, screen.width(), screen.height()));
}

// As the preview runs a job: slices until the first page is complete, which it draws.
void showFirstPage(ReportJob job)
{
    while (job.completePageCount() == 0 && !job.run(std::chrono::milliseconds(40))) {
    }
    if (job.completePageCount() > 0)
        drawPage(job.page(0));
}

// One report: from the menu to its first page in the preview; the read against the bare
// statement; the whole layout for scale.
//   "  what: first page 120.3 ms (goal 1000 ms); read 80.2 ms, bare statement 75.0 ms, ratio 1.07
//    (goal <= 2); whole report 900.1 ms, 1 568 pages"
void reportFigures(const QString &what, double firstPageMs, double readMs, double engineMs, double wholeMs, int pages)
{
    out() << "  " << what << ": first page " << QString::number(firstPageMs, 'f', 1) << " ms (goal 1000 ms); read "
          << QString::number(readMs, 'f', 1) << " ms, bare statement " << QString::number(engineMs, 'f', 1)
          << " ms, ratio " << QString::number(engineMs > 0 ? readMs / engineMs : 0, 'f', 2)
          << " (goal <= 2); whole report " << QString::number(wholeMs, 'f', 1) << " ms, " << pages << " pages\n"
          << Qt::flush;
}

// Measures a report read by `read` (which keeps its rows) and laid out by `job`. The preview
// reads with `read` too, unless the job reads as it goes and the preview only `checks` first.
void measure(int runs, const QSqlDatabase &db, const QString &what, const std::function<void()> &read,
             const std::function<ReportJob()> &job, const QString &statement, const QVariantList &values,
             const std::function<void()> &check = {})
{
    const double firstPage = medianMs(runs, [&] {
        check ? check() : read();
        showFirstPage(job());
    });
    const double readMs = medianMs(runs, read);
    int pages = 0;
    const double whole = medianMs(runs, [&] { pages = int(job().finish()->pages.size()); });
    reportFigures(what, firstPage, readMs, engineMs(runs, db, statement, values), whole, pages);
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

    const QuantitySummary::Criteria quantities{QuantitySummary::Kind::Treatments, from, to};
    QList<QuantitySummary::Row> quantityRows;
    measure(runs, db, QStringLiteral("quantities of treatments, one year"),
            [&] { quantityRows = *QuantitySummary::collect(db, quantities, &error); },
            [&] { return ReportJob(QuantitySummary::report(quantities, quantityRows, practice.practice, printed)); },
            QuantitySummary::statement(quantities.kind), {from, to});

    const DoctorVisits::Criteria doctors{true, from, to};
    QList<DoctorVisits::Row> doctorRows;
    measure(runs, db, QStringLiteral("doctors' visits, one year"), [&] { doctorRows = *DoctorVisits::collect(db, doctors, &error); },
            [&] { return DoctorVisits::layOut(doctors, doctorRows, practice.practice, printed); },
            DoctorVisits::statement(), {from, to});

    // The preview reads the visits a day at a time as it lays them out; the CSV reads them whole.
    for (const auto &[label, first] : {std::pair{QStringLiteral("visits of a day"), to},
                                       std::pair{QStringLiteral("visits of a month"), to.addMonths(-1)},
                                       std::pair{QStringLiteral("visits of one year"), from}}) {
        measure(runs, db, label, [&, first = first] { DayVisits::collect(db, first, to, &error); },
                [&, first = first] { return DayVisits::layOut(db, first, to, practice, printed); }, DayVisits::statement(),
                {first, to}, [&, first = first] { DayVisits::any(db, first, to, &error); });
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
    std::optional<PatientTurnover::Result> turnover;
    measure(runs, db, QStringLiteral("a patient's turnover, one year"),
            [&] { turnover = PatientTurnover::collect(db, patient, from, to, &error); },
            [&] { return ReportJob(PatientTurnover::report(from, to, *turnover, practice.practice, printed)); },
            PatientTurnover::statement(), {patient, patient, from, to});

    // The preview reads the balances first and the names a page at a time; the CSV reads whole.
    QList<Debtors::Balance> balances;
    measure(runs, db, QStringLiteral("debtors, all visits"), [&] { balances = *Debtors::balances(db, &error); },
            [&] { return Debtors::layOut(balances, db, practice.practice, printed); }, Debtors::balanceStatement(), {});
    out() << "    (" << balances.size() << " debtors)\n";
    report(QStringLiteral("debtors with the sums owed and paid, for the CSV"),
           medianMs(runs, [&] { Debtors::collect(db, &error); }), 1000, engineMs(runs, db, Debtors::statement()));

    QList<Referrals::Row> referralRows;
    measure(runs, db, QStringLiteral("referrals"), [&] { referralRows = *Referrals::collect(db, &error); },
            [&] { return Referrals::layOut(referralRows, practice.practice, printed); }, Referrals::statement(), {});
    out() << "    (" << referralRows.size() << " referred patients)\n";

    VisitStatistics::Criteria statistics{from, to, VisitStatistics::Sex::Women, true, VisitStatistics::AgeOperator::GreaterOrEqual, 18};
    VisitStatistics::Counts counts;
    measure(runs, db, QStringLiteral("statistics, women aged 18 or more, one year"),
            [&] { counts = *VisitStatistics::count(db, statistics, &error); },
            [&] { return ReportJob(VisitStatistics::report(statistics, counts, practice, printed)); },
            VisitStatistics::statement(statistics), {QStringLiteral("K"), from, to});
    out() << "    (" << counts.all << " visits, " << counts.matching << " matching)\n" << Qt::flush;
}
