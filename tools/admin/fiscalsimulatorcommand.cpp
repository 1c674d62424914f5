#include "fiscalsimulatorcommand.h"

#include "billing/fiscalsim/printersimulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vortan::admin {

using billing::PrinterSimulator;

int fiscalSimulatorCommand(QTextStream &out, QTextStream &err)
{
    // Ctrl+C and SIGTERM are read from a descriptor in the event loop, so the terminal is closed
    // properly instead of the process being torn down in a signal handler.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    const int stopDescriptor = ::signalfd(-1, &stop, SFD_CLOEXEC);
    if (stopDescriptor < 0) {
        err << "Nie można czekać na sygnał zakończenia.\n";
        return 1;
    }

    PrinterSimulator simulator;
    if (!simulator.isReady()) {
        err << "Nie można utworzyć terminala symulatora: " << simulator.errorString() << "\n";
        ::close(stopDescriptor);
        return 1;
    }
    QObject::connect(&simulator, &PrinterSimulator::receiptClosed, [&out](const PrinterSimulator::ClosedReceipt &r) {
        out << "Paragon: " << r.lines.size() << " poz., razem " << r.total << ", wpłata " << r.paid << ", kasa "
            << r.till << "\n";
        for (const PrinterSimulator::SoldLine &line : r.lines)
            out << "  " << line.name << "  " << line.quantity << " x " << line.price << " = " << line.value << " "
                << line.letter << "\n";
        out.flush();
    });
    QObject::connect(&simulator, &PrinterSimulator::receiptCancelled, [&out] {
        out << "Paragon anulowany\n";
        out.flush();
    });
    QSocketNotifier stopped(stopDescriptor, QSocketNotifier::Read);
    QObject::connect(&stopped, &QSocketNotifier::activated, [stopDescriptor] {
        signalfd_siginfo info{};
        if (::read(stopDescriptor, &info, sizeof info) > 0)
            QCoreApplication::quit();
    });

    out << "Symulator drukarki fiskalnej POSNET Thermal (tryb niefiskalny).\n"
        << "Port do wpisania w ustawieniach paragonu:\n"
        << simulator.devicePath() << "\n"
        << "Ctrl+C kończy pracę symulatora.\n";
    out.flush();
    QCoreApplication::exec();
    ::close(stopDescriptor);
    out << "Symulator zakończył pracę.\n";
    out.flush();
    return 0;
}

} // namespace vortan::admin
