#include "printersimulator.h"

#include "billing/fiscal/receipt.h"
#include "billing/fiscal/thermalprotocol.h"

#include <QSocketNotifier>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vortan::billing {

namespace {

// An amount as the printer takes it: digits with "." before the decimals, nothing else.
std::optional<Money> amountOf(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 12 || text.contains(',') || text.contains(' '))
        return std::nullopt;
    return Money::parse(QString::fromLatin1(text));
}

// Errors of this simulation, in the maker's numbering.
enum PrinterError {
    ControlByte = 2,
    Parameters = 3,
    Name = 16,
    Quantity = 17,
    RateLetter = 18,
    Price = 19,
    Gross = 20,
    NotInTransaction = 21,
    NothingSold = 23,
    Paid = 26,
    Total = 27,
    CloseWithoutTransaction = 29,
    PaidSyntax = 30,
    TillCode = 41,
    TransactionOpen = 95,
    UnknownCommand = 255,
};

} // namespace

PrinterSimulator::PrinterSimulator(QObject *parent) : QObject(parent)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        return;
    }
    m_devicePath = QString::fromLocal8Bit(::ptsname(m_master));
    m_slave = ::open(m_devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        termios raw{};
        if (::tcgetattr(m_slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_slave, TCSANOW, &raw);
        }
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PrinterSimulator::readInput);
}

PrinterSimulator::~PrinterSimulator()
{
    delete m_notifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PrinterSimulator::failCommand(const QByteArray &command, int errorNumber, int occurrence)
{
    m_injections << Injection{command, Fault::Error, errorNumber, occurrence};
}

void PrinterSimulator::silenceCommand(const QByteArray &command, int occurrence)
{
    m_injections << Injection{command, Fault::Silence, 0, occurrence};
}

void PrinterSimulator::garbleCommand(const QByteArray &command, int occurrence)
{
    m_injections << Injection{command, Fault::Garble, 0, occurrence};
}

void PrinterSimulator::readInput()
{
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            take(buffer[i]);
    }
}

void PrinterSimulator::take(char byte)
{
    if (m_inSequence) {
        m_pending.append(byte);
        if (m_pending.size() == 2 && byte != 'P') {
            m_inSequence = false; // an ESC that starts no sequence
        } else if (m_pending.endsWith(QByteArray("\x1b\\"))) {
            m_inSequence = false;
            handleSequence(m_pending);
        } else if (m_pending.size() > 1024) {
            m_inSequence = false;
        }
        return;
    }
    if (byte == Thermal::Esc) {
        m_pending = QByteArray(1, byte);
        m_inSequence = true;
    } else if (byte == Thermal::Enq) {
        if (m_silent || m_swallowEnq) {
            m_swallowEnq = false;
        } else if (m_garbleEnq) {
            m_garbleEnq = false;
            answer("\x15?");
        } else {
            unsigned char status = 0x60;
            if (m_fiscal)
                status |= Thermal::StatusFiscal;
            if (m_lastDone)
                status |= Thermal::StatusCommandDone;
            if (m_inTransaction)
                status |= Thermal::StatusInTransaction;
            if (m_lastTransactionDone)
                status |= Thermal::StatusTransactionDone;
            answer(QByteArray(1, char(status)));
        }
    } else if (byte == Thermal::Dle) {
        if (!m_silent)
            answer(QByteArray(1, char(0x70 | Thermal::DeviceOnLine)));
    }
}

std::optional<PrinterSimulator::Injection> PrinterSimulator::injectionFor(const QByteArray &command)
{
    for (qsizetype i = 0; i < m_injections.size(); ++i)
        if (m_injections[i].command == command && --m_injections[i].countdown <= 0)
            return m_injections.takeAt(i);
    return std::nullopt;
}

void PrinterSimulator::handleSequence(const QByteArray &whole)
{
    if (m_silent)
        return;
    m_sequences << whole;
    const Thermal::Sequence sequence = Thermal::parseBody(whole.mid(2, whole.size() - 4));
    if (sequence.command == "#n") {
        answer(QByteArray(1, Thermal::Esc) + "P1#E" + QByteArray::number(m_lastError) + Thermal::Esc + '\\');
        return;
    }
    const QByteArray which = sequence.command == "$e" && sequence.parameters.startsWith('0') ? QByteArray("$e0")
                                                                                             : sequence.command;
    const std::optional<Injection> injected = injectionFor(which);
    int code = 0;
    if (injected && injected->fault == Fault::Silence) {
        m_swallowEnq = true;
        return;
    }
    if (injected && injected->fault == Fault::Error)
        code = injected->errorNumber;
    else if (!sequence.checked || !sequence.checkOk)
        code = ControlByte;
    else
        code = execute(sequence.command, sequence.parameters, sequence.data);
    if (injected && injected->fault == Fault::Garble)
        m_garbleEnq = true;
    m_lastDone = code == 0;
    m_lastError = code;
}

int PrinterSimulator::execute(const QByteArray &command, const QByteArray &parameters, const QByteArray &data)
{
    if (command == "#e")
        return 0;
    if (command == "$h") {
        if (m_inTransaction)
            return TransactionOpen;
        m_inTransaction = true;
        m_lines.clear();
        m_sum = Money();
        return 0;
    }
    if (command == "$l")
        return sellLine(parameters, data);
    if (command == "$e") {
        if (parameters.startsWith('1'))
            return closeReceipt(data);
        if (m_inTransaction) {
            m_inTransaction = false;
            m_lastTransactionDone = false;
            m_lines.clear();
            ++m_cancelled;
            emit receiptCancelled();
        }
        return 0;
    }
    if (command == "$d") {
        m_display.clear();
        for (const QByteArray &line : data.split(Thermal::Cr).mid(0, 2))
            m_display << Thermal::decodeText(line);
        return 0;
    }
    return UnknownCommand;
}

int PrinterSimulator::sellLine(const QByteArray &parameters, const QByteArray &data)
{
    if (!m_inTransaction)
        return NotInTransaction;
    bool numbered = false;
    parameters.split(';').value(0).toInt(&numbered);
    const QList<QByteArray> fields = data.split(Thermal::Cr);
    if (!numbered || fields.size() != 3)
        return Parameters;
    const QString name = Thermal::decodeText(fields[0]);
    if (name.trimmed().isEmpty() || name.size() > 40)
        return Name;
    const std::optional<Money> quantity = amountOf(fields[1]);
    if (!quantity || quantity->raw() <= 0 || fields[1].size() > 10)
        return Quantity;
    const QList<QByteArray> amounts = fields[2].split('/');
    if (amounts.size() != 4 || !amounts[3].isEmpty())
        return Parameters;
    if (amounts[0].size() != 1 || !m_letters.contains(QLatin1Char(amounts[0][0])))
        return RateLetter;
    const std::optional<Money> price = amountOf(amounts[1]);
    if (!price || price->raw() < 0)
        return Price;
    const std::optional<Money> value = amountOf(amounts[2]);
    // The printer multiplies for itself and takes no value that disagrees.
    if (!value || *value != ReceiptAmounts::valueOf(*price, *quantity))
        return Gross;
    m_lines << SoldLine{name, QString::fromLatin1(fields[1]), QString::fromLatin1(amounts[0]),
                        QString::fromLatin1(amounts[1]), QString::fromLatin1(amounts[2])};
    m_sum += *value;
    return 0;
}

int PrinterSimulator::closeReceipt(const QByteArray &data)
{
    if (!m_inTransaction)
        return CloseWithoutTransaction;
    if (m_lines.isEmpty())
        return NothingSold;
    const QList<QByteArray> fields = data.split(Thermal::Cr);
    if (fields.size() != 2)
        return Parameters;
    const QByteArray &till = fields[0];
    if (till.isEmpty() || till.size() > 3)
        return TillCode;
    for (const char c : till)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return TillCode;
    const QList<QByteArray> amounts = fields[1].split('/');
    if (amounts.size() != 3 || !amounts[2].isEmpty())
        return Parameters;
    const std::optional<Money> paid = amountOf(amounts[0]);
    if (!paid)
        return PaidSyntax;
    const std::optional<Money> total = amountOf(amounts[1]);
    if (!total || *total != m_sum)
        return Total;
    if (*paid < *total)
        return Paid;
    const ClosedReceipt closed{m_lines, QString::fromLatin1(till), QString::fromLatin1(amounts[0]),
                               QString::fromLatin1(amounts[1])};
    m_receipts << closed;
    m_lines.clear();
    m_inTransaction = false;
    m_lastTransactionDone = true;
    emit receiptClosed(closed);
    return 0;
}

void PrinterSimulator::answer(const QByteArray &bytes)
{
    if (m_master >= 0 && ::write(m_master, bytes.constData(), size_t(bytes.size())) < 0)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace vortan::billing
