#pragma once

#include "fiscalprinter.h"

#include <QByteArray>
#include <QQueue>
#include <QTimer>

#include <optional>

class QSerialPort;

namespace vortan::billing {

// A POSNET Thermal printer on a serial port (protocol: thermalprotocol.h). Each call is one
// exchange: the sequence followed by ENQ; the status byte tells whether the command was done, and
// when it was not, LBERNRQ reads the printer's error number. The exchanges run one after another
// on the port's signals and a timer, never blocking the thread.
class ThermalPrinter : public FiscalPrinter
{
    Q_OBJECT
public:
    // Per answer; a receipt's end prints the whole receipt before it answers.
    static constexpr int DefaultTimeoutMs = 5000;

    explicit ThermalPrinter(QObject *parent = nullptr);
    ~ThermalPrinter() override;

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    bool open(const QString &port, int baud, QString *error) override;
    void close() override;
    bool isOpen() const override;
    bool isBusy() const override { return m_current.has_value() || !m_queue.isEmpty(); }

    void requestStatusText() override;
    void showOnDisplay(const QString &line1, const QString &line2) override;
    void beginReceipt() override;
    void sendLine(const ReceiptLine &line) override;
    void endReceipt(const QString &till, Money paid, Money total) override;
    void cancelReceipt() override;

    // The status text from the DLE and ENQ answers.
    static QString statusText(char deviceStatus, char status);

private:
    struct Exchange
    {
        FiscalCall call;
        QByteArray sequence; // empty for the status text, which asks DLE and ENQ only
        bool answered = true; // false for the link's own set-up, which nobody waits for
    };
    enum class Waiting { Nothing, DeviceStatus, Status, ErrorNumber };

    void enqueue(const Exchange &exchange);
    void startNext();
    void send(const QByteArray &bytes, Waiting next);
    void readAnswer();
    void finish(int code, const QString &text = {});
    void failPort();

    QSerialPort *m_port;
    QString m_device;
    QTimer m_timer;
    int m_timeoutMs = DefaultTimeoutMs;
    QQueue<Exchange> m_queue;
    std::optional<Exchange> m_current;
    Waiting m_waiting = Waiting::Nothing;
    QByteArray m_buffer;
    char m_deviceStatus = 0;
};

} // namespace vortan::billing
