#pragma once

#include "core/money.h"

#include <QObject>
#include <QString>

namespace vortan::billing {

struct ReceiptLine;

// The calls a fiscal printer answers.
enum class FiscalCall { StatusText, Display, BeginReceipt, Line, EndReceipt, CancelReceipt };

// The answer to one call: 0 done; 1 ... 255 the printer's own error number; below zero a fault of
// the link itself (FiscalPrinter::LinkFault).
struct FiscalReply
{
    FiscalCall call = FiscalCall::StatusText;
    int code = 0;
    QString text; // the status text, for StatusText

    bool ok() const { return code == 0; }
};

// A fiscal printer reached through its port. Opening is immediate; every other call returns at
// once and is answered later by exactly one replied() signal, in the order the calls were made,
// so the window never waits on the device. Each exchange has a time limit: a printer that stays
// silent answers NoAnswer instead of hanging the program.
class FiscalPrinter : public QObject
{
    Q_OBJECT
public:
    enum LinkFault { NoAnswer = -1, GarbledAnswer = -2, PortNotOpen = -3, PortFailure = -4 };

    using QObject::QObject;

    // Opens the port (a name as shown, "COM1", or a device path) at the speed. Opening the port
    // that is already open only sets the speed; another port is closed first. False with the reason.
    virtual bool open(const QString &port, int baud, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Calls made and not yet answered.
    virtual bool isBusy() const = 0;

    virtual void requestStatusText() = 0;
    virtual void showOnDisplay(const QString &line1, const QString &line2) = 0;
    virtual void beginReceipt() = 0;
    virtual void sendLine(const ReceiptLine &line) = 0;
    virtual void endReceipt(const QString &till, Money paid, Money total) = 0;
    // Throws the open receipt away; nothing of it counts in the printer's totals.
    virtual void cancelReceipt() = 0;

    // The message a person reads for a reply's code: the printer's error texts as its maker words
    // them, our own for the link's faults; empty for 0.
    static QString messageFor(int code);

signals:
    void replied(const vortan::billing::FiscalReply &reply);
};

} // namespace vortan::billing

Q_DECLARE_METATYPE(vortan::billing::FiscalReply)
