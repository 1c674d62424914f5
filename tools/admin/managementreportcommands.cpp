#include "managementreportcommands.h"

#include "toolstore.h"

#include "core/dates.h"
#include "reports/csvfile.h"
#include "reports/dayvisits.h"
#include "reports/debtors.h"
#include "reports/doctorvisits.h"
#include "reports/patientturnover.h"
#include "reports/quantitysummary.h"
#include "reports/referrals.h"
#include "reports/visitstatistics.h"

namespace vortan::admin {

namespace {

const QString Pdf = QStringLiteral("--pdf");
const QString Csv = QStringLiteral("--csv");

// The output options given, or an exit status for a call without any.
bool hasOutput(const ReportOptions &options, bool table, QTextStream &err)
{
    if (options.has(Pdf) || (table && options.has(Csv)))
        return true;
    err << (table ? "Podaj --pdf PLIK albo --csv PLIK.\n" : "Podaj --pdf PLIK.\n");
    return false;
}

struct Period
{
    QDate from;
    QDate to;
};

std::optional<Period> periodOf(const ReportOptions &options, const QDate &from, const QDate &to, QTextStream &err)
{
    QString problem;
    const std::optional<QDate> first = options.date(QStringLiteral("--from"), from, &problem);
    const std::optional<QDate> last = first ? options.date(QStringLiteral("--to"), to, &problem) : std::nullopt;
    if (!first || !last) {
        err << problem << "\n";
        return std::nullopt;
    }
    return Period{*first, *last};
}

// Writes what was asked: the PDF, the CSV or both. The exit status.
int writeOutputs(const ReportOptions &options, const reports::RenderedReport &report,
                 const std::optional<reports::CsvTable> &table, QTextStream &out, QTextStream &err)
{
    if (options.has(Pdf)) {
        if (const int status = writeReportPdf(report, options.value(Pdf), out, err); status != 0)
            return status;
    }
    if (table && options.has(Csv)) {
        QString error;
        if (!reports::writeCsv(options.value(Csv), table->header, table->rows, &error)) {
            err << error << "\n";
            return 1;
        }
        out << "Zapisano: " << options.value(Csv) << " (wierszy: " << table->rows.size() << ")\n";
    }
    return 0;
}

// Runs `work` over the tool's connection; connection failures give status 2.
template<class Work>
int withStore(const ReportOptions &options, QTextStream &err, Work work)
{
    ToolConnection connection(QStringLiteral("vortan-admin-management-report"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    ToolStore store(connection.database());
    return work(store);
}

int failed(const QString &error, QTextStream &err)
{
    err << error << "\n";
    return 1;
}

} // namespace

int quantitiesReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    const QString kind = options.value(QStringLiteral("--kind")).toLower();
    reports::QuantitySummary::Criteria criteria;
    if (kind == QLatin1String("diagnoses"))
        criteria.kind = reports::QuantitySummary::Kind::Diagnoses;
    else if (kind == QLatin1String("treatments"))
        criteria.kind = reports::QuantitySummary::Kind::Treatments;
    else if (kind == QLatin1String("materials"))
        criteria.kind = reports::QuantitySummary::Kind::Materials;
    else {
        err << "Opcja --kind: diagnoses, treatments albo materials.\n";
        return 2;
    }
    const QDate today = QDate::currentDate();
    const std::optional<Period> period = periodOf(options, reports::monthEarlier(today), today, err);
    if (!period)
        return 2;
    criteria.from = period->from;
    criteria.to = period->to;
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto rows = reports::QuantitySummary::collect(store.database(), criteria, &error);
        if (!rows)
            return failed(error, err);
        return writeOutputs(options,
                            reports::QuantitySummary::report(criteria, *rows, reports::PracticeDetails::read(&store).practice, today),
                            reports::QuantitySummary::table(*rows), out, err);
    });
}

int doctorVisitsReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    const QDate today = QDate::currentDate();
    reports::DoctorVisits::Criteria criteria{false, today, today};
    const bool period = options.has(QStringLiteral("--from")) || options.has(QStringLiteral("--to"));
    int lid = 0;
    if (period) {
        QString problem;
        const std::optional<int> doctor = options.id(QStringLiteral("--doctor"), &problem);
        if (!doctor) {
            err << problem << "\nZestawienie za okres wymaga --doctor LID i hasła Lekarza w zmiennej VORTAN_PASSWORD.\n";
            return 2;
        }
        lid = *doctor;
        const std::optional<Period> dates = periodOf(options, QDate(today.year(), today.month(), 1), today, err);
        if (!dates)
            return 2;
        criteria = {true, dates->from, dates->to};
    }
    return withStore(options, err, [&](ToolStore &store) {
        if (period && !reports::DoctorVisits::mayPrintPeriod(&store, lid, qEnvironmentVariable("VORTAN_PASSWORD")))
            return failed(reports::DoctorVisits::AccessDenied, err);
        QString error;
        const auto rows = reports::DoctorVisits::collect(store.database(), criteria, &error);
        if (!rows)
            return failed(error, err);
        return writeOutputs(options,
                            reports::DoctorVisits::report(criteria, *rows, reports::PracticeDetails::read(&store).practice, today),
                            reports::DoctorVisits::table(*rows), out, err);
    });
}

int dayVisitsReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    const QDate today = QDate::currentDate();
    const std::optional<Period> period = periodOf(options, today, today, err);
    if (!period)
        return 2;
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto rows = reports::DayVisits::collect(store.database(), period->from, period->to, &error);
        if (!rows)
            return failed(error, err);
        if (rows->isEmpty())
            return failed(reports::DayVisits::NoVisits, err);
        return writeOutputs(options,
                            reports::DayVisits::report(period->from, period->to, *rows, reports::PracticeDetails::read(&store), today),
                            reports::DayVisits::table(*rows), out, err);
    });
}

int patientTurnoverReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    QString problem;
    const std::optional<int> patient = options.id(QStringLiteral("--patient"), &problem);
    if (!patient) {
        err << problem << "\n";
        return 2;
    }
    const QDate today = QDate::currentDate();
    const std::optional<Period> period = periodOf(options, QDate(today.year(), 1, 1), today, err);
    if (!period)
        return 2;
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto result = reports::PatientTurnover::collect(store.database(), *patient, period->from, period->to, &error);
        if (!result)
            return failed(error, err);
        return writeOutputs(options,
                            reports::PatientTurnover::report(period->from, period->to, *result,
                                                             reports::PracticeDetails::read(&store).practice, today),
                            reports::PatientTurnover::table(*result), out, err);
    });
}

int debtorsReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto rows = reports::Debtors::collect(store.database(), &error);
        if (!rows)
            return failed(error, err);
        return writeOutputs(options,
                            reports::Debtors::report(*rows, reports::PracticeDetails::read(&store).practice, QDate::currentDate()),
                            reports::Debtors::table(*rows), out, err);
    });
}

int referralsReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, true, err))
        return 2;
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto rows = reports::Referrals::collect(store.database(), &error);
        if (!rows)
            return failed(error, err);
        return writeOutputs(options,
                            reports::Referrals::report(*rows, reports::PracticeDetails::read(&store).practice, QDate::currentDate()),
                            reports::Referrals::table(*rows), out, err);
    });
}

int statisticsReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    if (!hasOutput(options, false, err))
        return 2;
    using Stats = reports::VisitStatistics;
    const QDate today = QDate::currentDate();
    const std::optional<Period> period = periodOf(options, QDate(today.year(), 1, 1), today, err);
    if (!period)
        return 2;
    Stats::Criteria criteria;
    criteria.from = period->from;
    criteria.to = period->to;
    if (options.has(QStringLiteral("--sex"))) {
        const QString sex = options.value(QStringLiteral("--sex")).toUpper();
        if (sex != QLatin1String("K") && sex != QLatin1String("M")) {
            err << "Opcja --sex: K (kobiety) albo M (mężczyźni).\n";
            return 2;
        }
        criteria.sex = sex == QLatin1String("K") ? Stats::Sex::Women : Stats::Sex::Men;
    }
    if (options.has(QStringLiteral("--age"))) {
        const QString op = options.value(QStringLiteral("--age"));
        const Stats::AgeOperator ops[] = {Stats::AgeOperator::Greater, Stats::AgeOperator::GreaterOrEqual,
                                          Stats::AgeOperator::Less, Stats::AgeOperator::LessOrEqual,
                                          Stats::AgeOperator::Equal};
        bool known = false;
        for (const Stats::AgeOperator candidate : ops)
            if (Stats::operatorText(candidate) == op) {
                criteria.op = candidate;
                known = true;
            }
        bool ok = false;
        criteria.years = options.value(QStringLiteral("--years")).toInt(&ok);
        if (!known || !ok || criteria.years < 1 || criteria.years > 99) {
            err << "Opcje --age >|>=|<|<=|= i --years 1..99 podaje się razem.\n";
            return 2;
        }
        criteria.byAge = true;
    }
    return withStore(options, err, [&](ToolStore &store) {
        QString error;
        const auto counts = Stats::count(store.database(), criteria, &error);
        if (!counts)
            return failed(error, err);
        out << "Wszystkich wizyt: " << counts->all << "\nZgodnie z kryteriami: " << counts->matching << "\n";
        return writeOutputs(options, Stats::report(criteria, *counts, reports::PracticeDetails::read(&store), today),
                            std::nullopt, out, err);
    });
}

} // namespace vortan::admin
