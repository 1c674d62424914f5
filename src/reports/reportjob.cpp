#include "reportjob.h"

#include "reports/reportbuilder.h"

#include <QElapsedTimer>

namespace vortan::reports {

struct ReportJob::State
{
    std::coroutine_handle<promise_type> layout; // none for a report laid out whole
    std::optional<RenderedReport> result;
    QString error;

    ~State()
    {
        if (layout)
            layout.destroy();
    }

    bool done() const { return !layout || layout.done(); }

    void step()
    {
        layout.resume();
        promise_type &promise = layout.promise();
        if (promise.exception)
            std::rethrow_exception(std::exchange(promise.exception, nullptr));
        if (!layout.done())
            return;
        if (promise.outcome) {
            if (auto *report = std::get_if<RenderedReport>(&*promise.outcome))
                result = std::move(*report);
            else
                error = std::get<QString>(*promise.outcome);
        }
        promise.builder = nullptr; // spent with the coroutine's frame
    }

    // The report so far: the finished one, else what the builder has laid out.
    const RenderedReport *report() const
    {
        if (result)
            return &*result;
        if (layout && layout.promise().builder)
            return &layout.promise().builder->laidOut();
        return nullptr;
    }
};

ReportJob ReportJob::promise_type::get_return_object()
{
    auto state = std::make_shared<State>();
    state->layout = std::coroutine_handle<promise_type>::from_promise(*this);
    return ReportJob(std::move(state));
}

ReportJob::ReportJob(RenderedReport report) : m_state(std::make_shared<State>())
{
    m_state->result = std::move(report);
}

bool ReportJob::isDone() const
{
    return !m_state || m_state->done();
}

bool ReportJob::run(std::chrono::milliseconds budget)
{
    if (isDone())
        return true;
    QElapsedTimer clock;
    clock.start();
    // The first page is shown the moment it is complete, whatever the next steps would take.
    const bool firstPage = completePageCount() == 0;
    do {
        m_state->step();
    } while (!m_state->done() && clock.elapsed() < budget.count() && !(firstPage && completePageCount() > 0));
    return m_state->done();
}

std::optional<RenderedReport> ReportJob::finish(QString *error)
{
    while (!isDone())
        m_state->step();
    if (m_state && m_state->result)
        return m_state->result;
    if (error)
        *error = m_state ? m_state->error : QString();
    return std::nullopt;
}

QString ReportJob::title() const
{
    const RenderedReport *report = m_state ? m_state->report() : nullptr;
    return report ? report->title : QString();
}

QPageLayout::Orientation ReportJob::orientation() const
{
    const RenderedReport *report = m_state ? m_state->report() : nullptr;
    return report ? report->orientation : QPageLayout::Portrait;
}

int ReportJob::completePageCount() const
{
    if (!m_state)
        return 0;
    if (m_state->result)
        return int(m_state->result->pages.size());
    if (m_state->layout && m_state->layout.promise().builder && !m_state->layout.done())
        return m_state->layout.promise().builder->completePageCount();
    return 0;
}

const Page &ReportJob::page(int index) const
{
    return m_state->report()->pages.at(index);
}

QString ReportJob::error() const
{
    return m_state ? m_state->error : QString();
}

} // namespace vortan::reports
