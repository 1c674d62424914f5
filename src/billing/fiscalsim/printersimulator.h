#pragma once

#include "core/money.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QSocketNotifier;

namespace vortan::billing {

// A POSNET Thermal printer played on a pseudo-terminal, for the tests and for a practice trying the
// program without a printer: put devicePath() into the receipt window's port. It reads the
// protocol of thermalprotocol.h, checks every sequence's control byte and fields, keeps the open
// receipt, and answers ENQ, DLE and LBERNRQ as the printer does, with the maker's error numbers.
// Faults can be injected: an error number, silence or a garbled answer for a given command.
class PrinterSimulator : public QObject
{
    Q_OBJECT
public:
    struct SoldLine
    {
        QString name;
        QString quantity; // as received
        QString letter;
        QString price;
        QString value;
    };
    struct ClosedReceipt
    {
        QList<SoldLine> lines;
        QString till;
        QString paid;
        QString total;
    };

    explicit PrinterSimulator(QObject *parent = nullptr);
    ~PrinterSimulator() override;

    bool isReady() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    QString devicePath() const { return m_devicePath; }

    // The rate letters the printer sells under ("ABCDEFGZ" unless told otherwise).
    void setActiveLetters(const QString &letters) { m_letters = letters; }

    // Injected faults, for the given command ("$h", "$l", "$e" for the end, "$e0" for a
    // cancellation, "$d") on its n-th arrival from now (1: the next one):
    //  - the command is refused with the error number;
    //  - the command and the ENQ after it get no answer at all (the printer seems dead once);
    //  - the command is done but the ENQ after it is answered with bytes that mean nothing.
    void failCommand(const QByteArray &command, int errorNumber, int occurrence = 1);
    void silenceCommand(const QByteArray &command, int occurrence = 1);
    void garbleCommand(const QByteArray &command, int occurrence = 1);
    // A printer switched off: nothing is answered until switched on again.
    void setSilent(bool silent) { m_silent = silent; }

    // What it saw and did.
    QList<QByteArray> sequences() const { return m_sequences; } // every ESC P ... ESC \ received, whole
    QList<ClosedReceipt> receipts() const { return m_receipts; }
    int cancelledReceipts() const { return m_cancelled; }
    bool inTransaction() const { return m_inTransaction; }
    QList<SoldLine> openLines() const { return m_lines; }
    QStringList display() const { return m_display; }
    int lastError() const { return m_lastError; }

signals:
    void receiptClosed(const vortan::billing::PrinterSimulator::ClosedReceipt &receipt);
    void receiptCancelled();

private:
    enum class Fault { Error, Silence, Garble };
    struct Injection
    {
        QByteArray command;
        Fault fault;
        int errorNumber = 0;
        int countdown = 1;
    };

    void readInput();
    void take(char byte);
    void handleSequence(const QByteArray &whole);
    int execute(const QByteArray &command, const QByteArray &parameters, const QByteArray &data);
    int sellLine(const QByteArray &parameters, const QByteArray &data);
    int closeReceipt(const QByteArray &data);
    void answer(const QByteArray &bytes);
    std::optional<Injection> injectionFor(const QByteArray &command);

    int m_master = -1;
    int m_slave = -1; // held open so the terminal lives between the program's openings
    QSocketNotifier *m_notifier = nullptr;
    QString m_devicePath;
    QString m_error;

    QByteArray m_pending; // a sequence being received
    bool m_inSequence = false;
    bool m_swallowEnq = false;
    bool m_garbleEnq = false;
    bool m_silent = false;

    QString m_letters = QStringLiteral("ABCDEFGZ");
    QList<Injection> m_injections;
    QList<QByteArray> m_sequences;
    bool m_fiscal = false;
    bool m_inTransaction = false;
    bool m_lastDone = true;
    bool m_lastTransactionDone = true;
    int m_lastError = 0;
    QList<SoldLine> m_lines;
    Money m_sum;
    QList<ClosedReceipt> m_receipts;
    int m_cancelled = 0;
    QStringList m_display;
};

} // namespace vortan::billing
