#pragma once

#include <QString>
#include <QStringList>

namespace vortan::billing {

// Serial port names as settings hold them. The settings keep the Windows names "COM1" ... "COM4";
// on Linux COMn is the n-th built-in serial device (/dev/ttyS0 for COM1). A device path is kept as
// written, so USB adapters and a simulated printer's terminal can be chosen too.
namespace SerialPorts {

QString devicePath(const QString &shown);
// COM1 ... COM4, then the USB serial adapters present now (by their stable /dev/serial/by-id
// names first, then /dev/ttyUSB*, /dev/ttyACM*).
QStringList offered();

} // namespace SerialPorts

} // namespace vortan::billing
