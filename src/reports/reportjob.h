#pragma once

#include "reports/pagecommands.h"

#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace vortan::reports {

class ReportBuilder;

// A report laid out a piece at a time. A year of visits runs to thousands of pages: laid out whole
// it would keep the window frozen and the preview empty for seconds. A long layout is written as
// a coroutine that hands back its builder after each row,
//
//     ReportJob layOut(QList<Row> rows, Practice practice)   // by value: the job outlives the caller
//     {
//         ReportBuilder report(title);
//         for (const Row &row : rows) {
//             report.addDetail(...);
//             co_yield report;
//         }
//         co_return report.finish();
//     }
//
// and the preview runs it in short slices between events, showing the pages already complete
// while the rest follows. A layout that reads as it goes may fail between rows: it co_returns the
// error text instead of the report. Copies of a job share it.
class ReportJob
{
public:
    using Outcome = std::variant<RenderedReport, QString>;
    struct promise_type;

    ReportJob() = default;
    // A report already laid out whole: a job that is done from the start.
    ReportJob(RenderedReport report);

    bool isNull() const { return !m_state; }
    bool isDone() const;
    // Runs the layout for about `budget`, one step at least, and stops early once the first page
    // is complete; true once it is done.
    bool run(std::chrono::milliseconds budget);
    // Runs what is left. The whole report, or nothing and the reason in `error`.
    std::optional<RenderedReport> finish(QString *error = nullptr);

    // The report's title and orientation, and its pages complete so far: all of them once done
    // (page counts filled in). Empty for a failed job.
    QString title() const;
    QPageLayout::Orientation orientation() const;
    int completePageCount() const;
    const Page &page(int index) const;
    // Why the layout failed; empty while it runs and when it succeeded.
    QString error() const;

private:
    struct State;
    explicit ReportJob(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

struct ReportJob::promise_type
{
    const ReportBuilder *builder = nullptr; // from the last co_yield
    std::optional<Outcome> outcome;         // from co_return
    std::exception_ptr exception;

    ReportJob get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(const ReportBuilder &report) noexcept
    {
        builder = &report;
        return {};
    }
    void return_value(Outcome result) { outcome = std::move(result); }
    void unhandled_exception() { exception = std::current_exception(); }
};

} // namespace vortan::reports
