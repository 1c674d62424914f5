#pragma once

#include <QObject>

#include <atomic>
#include <thread>

namespace vortan::app {

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, kill, Ctrl+C) end the program the way "Zamknij"
// does. The database client installs handlers of its own and runs threads of its own; a signal
// handled there would pull the engine down under us. So the three signals are blocked in every
// thread (block() runs first thing in main, before any thread exists, and threads inherit the
// mask) and one thread of ours waits for them and hands them to the window thread.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Blocks the three signals in the calling thread and in every thread it starts later, and
    // restores the usual mask in child processes started with fork(). Call before anything else.
    static void block();
    // Unblocks the three signals in the calling thread; for a child process before it runs a program.
    static void unblockInChild();

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    // Queued to the thread this object lives in; once per signal.
    void received(int signalNumber);

private:
    void wait();

    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace vortan::app
