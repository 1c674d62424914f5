#pragma once

#include <QTextStream>

namespace vortan::admin {

// "fiscal-simulator": a POSNET Thermal printer played on a pseudo-terminal until Ctrl+C or SIGTERM.
// Prints the device path to put into the receipt window's port, then one line per receipt it
// closes or cancels. Returns the exit code.
int fiscalSimulatorCommand(QTextStream &out, QTextStream &err);

} // namespace vortan::admin
