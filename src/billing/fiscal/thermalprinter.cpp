#include "thermalprinter.h"

#include "receipt.h"
#include "serialports.h"
#include "thermalprotocol.h"

#include <QSerialPort>

namespace vortan::billing {

ThermalPrinter::ThermalPrinter(QObject *parent) : FiscalPrinter(parent), m_port(new QSerialPort(this))
{
    qRegisterMetaType<FiscalReply>();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(NoAnswer); });
    connect(m_port, &QSerialPort::readyRead, this, &ThermalPrinter::readAnswer);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // The device went away (a USB adapter pulled out): the call in progress fails, the port closes.
        if (error == QSerialPort::ResourceError) {
            failPort();
            close();
        }
    });
}

ThermalPrinter::~ThermalPrinter()
{
    m_queue.clear();
    m_current.reset();
    if (m_port->isOpen())
        m_port->close();
}

bool ThermalPrinter::open(const QString &port, int baud, QString *error)
{
    const QString device = SerialPorts::devicePath(port);
    if (m_port->isOpen() && device == m_device) {
        m_port->setBaudRate(baud);
        return true;
    }
    close();
    m_port->setPortName(device);
    m_port->setBaudRate(baud);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (device.isEmpty() || !m_port->open(QIODevice::ReadWrite)) {
        if (error)
            *error = device.isEmpty() ? QStringLiteral("Nie wybrano portu.") : m_port->errorString();
        return false;
    }
    m_device = device;
    m_port->clear();
    // Errors are read by us after each command instead of stopping the printer until a key is pressed.
    enqueue({FiscalCall::StatusText, Thermal::errorModeFrame(), false});
    return true;
}

void ThermalPrinter::close()
{
    m_timer.stop();
    m_waiting = Waiting::Nothing;
    // Every call made still gets its one answer.
    QQueue<Exchange> pending;
    pending.swap(m_queue);
    if (m_current)
        pending.prepend(*m_current);
    m_current.reset();
    if (m_port->isOpen())
        m_port->close();
    m_device.clear();
    for (const Exchange &exchange : pending)
        if (exchange.answered)
            emit replied({exchange.call, PortNotOpen, {}});
}

bool ThermalPrinter::isOpen() const
{
    return m_port->isOpen();
}

void ThermalPrinter::requestStatusText()
{
    enqueue({FiscalCall::StatusText, {}});
}

void ThermalPrinter::showOnDisplay(const QString &line1, const QString &line2)
{
    enqueue({FiscalCall::Display, Thermal::displayFrame(line1, line2)});
}

void ThermalPrinter::beginReceipt()
{
    enqueue({FiscalCall::BeginReceipt, Thermal::beginReceiptFrame()});
}

void ThermalPrinter::sendLine(const ReceiptLine &line)
{
    enqueue({FiscalCall::Line, Thermal::lineFrame(line)});
}

void ThermalPrinter::endReceipt(const QString &till, Money paid, Money total)
{
    enqueue({FiscalCall::EndReceipt, Thermal::endReceiptFrame(till, ReceiptAmounts::wireText(paid, 2),
                                                                ReceiptAmounts::wireText(total, 2))});
}

void ThermalPrinter::cancelReceipt()
{
    enqueue({FiscalCall::CancelReceipt, Thermal::cancelReceiptFrame()});
}

void ThermalPrinter::enqueue(const Exchange &exchange)
{
    m_queue.enqueue(exchange);
    // Started from the event loop, so even a call on a closed port is answered after it returns.
    if (!m_current && m_queue.size() == 1)
        QMetaObject::invokeMethod(this, &ThermalPrinter::startNext, Qt::QueuedConnection);
}

void ThermalPrinter::startNext()
{
    if (m_current || m_queue.isEmpty())
        return;
    m_current = m_queue.dequeue();
    if (!m_port->isOpen()) {
        finish(PortNotOpen);
        return;
    }
    // What is left from an exchange that ran out of time must not pass for this one's answer.
    m_port->readAll();
    m_buffer.clear();
    if (m_current->sequence.isEmpty())
        send(QByteArray(1, Thermal::Dle), Waiting::DeviceStatus);
    else
        send(m_current->sequence + Thermal::Enq, Waiting::Status);
}

void ThermalPrinter::send(const QByteArray &bytes, Waiting next)
{
    m_waiting = next;
    m_timer.start(m_timeoutMs);
    if (m_port->write(bytes) != bytes.size())
        failPort();
}

void ThermalPrinter::readAnswer()
{
    m_buffer += m_port->readAll();
    if (!m_current || m_buffer.isEmpty())
        return;
    switch (m_waiting) {
    case Waiting::Nothing:
        m_buffer.clear();
        return;
    case Waiting::DeviceStatus: {
        const char byte = m_buffer.at(0);
        m_buffer.remove(0, 1);
        if (!Thermal::isDeviceStatusByte(byte)) {
            finish(GarbledAnswer);
            return;
        }
        m_deviceStatus = byte;
        send(QByteArray(1, Thermal::Enq), Waiting::Status);
        return;
    }
    case Waiting::Status: {
        const char byte = m_buffer.at(0);
        m_buffer.remove(0, 1);
        if (!Thermal::isStatusByte(byte)) {
            finish(GarbledAnswer);
        } else if (m_current->sequence.isEmpty()) {
            finish(0, statusText(m_deviceStatus, byte));
        } else if (static_cast<unsigned char>(byte) & Thermal::StatusCommandDone) {
            finish(0);
        } else {
            m_buffer.clear();
            send(Thermal::errorNumberRequest(), Waiting::ErrorNumber);
        }
        return;
    }
    case Waiting::ErrorNumber: {
        const qsizetype end = m_buffer.indexOf(QByteArray("\x1b\\"));
        if (end < 0) {
            if (m_buffer.size() > 32)
                finish(GarbledAnswer);
            return;
        }
        const std::optional<int> number = Thermal::errorNumberOf(m_buffer.left(end + 2));
        // A command that was not done with no error to show for it is no answer we can trust.
        finish(number && *number > 0 ? *number : GarbledAnswer);
        return;
    }
    }
}

void ThermalPrinter::finish(int code, const QString &text)
{
    m_timer.stop();
    m_waiting = Waiting::Nothing;
    m_buffer.clear();
    if (!m_current)
        return;
    const Exchange done = *m_current;
    m_current.reset();
    if (done.answered)
        emit replied({done.call, code, text});
    if (!m_queue.isEmpty())
        QMetaObject::invokeMethod(this, &ThermalPrinter::startNext, Qt::QueuedConnection);
}

void ThermalPrinter::failPort()
{
    if (m_current)
        finish(PortFailure);
}

QString ThermalPrinter::statusText(char deviceStatus, char status)
{
    const auto device = static_cast<unsigned char>(deviceStatus);
    const auto state = static_cast<unsigned char>(status);
    QStringList parts;
    if (device & Thermal::DevicePaperOut)
        parts << QStringLiteral("brak papieru");
    if (device & Thermal::DeviceFault)
        parts << QStringLiteral("błąd mechanizmu");
    if (!(device & Thermal::DeviceOnLine))
        parts << QStringLiteral("drukarka wyłączona (off-line)");
    if (parts.isEmpty())
        parts << QStringLiteral("gotowa");
    parts << ((state & Thermal::StatusFiscal) ? QStringLiteral("tryb fiskalny") : QStringLiteral("tryb niefiskalny"));
    if (state & Thermal::StatusInTransaction)
        parts << QStringLiteral("otwarty paragon");
    return QStringLiteral("Drukarka: ") + parts.join(QStringLiteral(", "));
}

} // namespace vortan::billing
