#include "terminationsignals.h"

#include <QMetaObject>

#include <pthread.h>
#include <signal.h>

namespace vortan::app {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::block()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A program started from here must not inherit the blocked signals.
    pthread_atfork(nullptr, nullptr, &TerminationSignals::unblockInChild);
}

void TerminationSignals::unblockInChild()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    m_thread = std::thread([this] { wait(); });
}

TerminationSignals::~TerminationSignals()
{
    m_stopping = true;
    // Wakes the waiting thread; the signal is blocked there, so only its sigwait() sees it.
    pthread_kill(m_thread.native_handle(), SIGHUP);
    m_thread.join();
}

void TerminationSignals::wait()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    for (;;) {
        int number = 0;
        if (sigwait(&set, &number) != 0)
            continue;
        if (m_stopping)
            return;
        QMetaObject::invokeMethod(this, [this, number] { emit received(number); }, Qt::QueuedConnection);
    }
}

} // namespace vortan::app
