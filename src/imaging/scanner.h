#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace vortan::imaging {

// Scanners through SANE, the Linux scanner interface. Both calls block (a network scanner can take
// seconds to answer), so windows run them on a worker thread. Calls are serialised: SANE serves
// one caller at a time.
//
// Which backends SANE loads is its own configuration (/etc/sane.d/dll.conf, or the folder named by
// SANE_CONFIG_DIR); the tests use its "test" backend that way.
class Scanner
{
public:
    struct Device
    {
        QString name;  // SANE's device name, e.g. "epson2:libusb:001:004" or "test:0"
        QString label; // maker and model as the scanner reports them
    };

    static std::optional<QList<Device>> devices(QString *error = nullptr);

    // One page from the device's default settings, as a picture. Gray and colour pages at 1, 8 and
    // 16 bits are understood. A set cancel flag stops the reading.
    static std::optional<QImage> scan(const QString &deviceName, QString *error = nullptr,
                                      const std::atomic_bool *cancel = nullptr);

    // The largest page read: 600 dpi colour A4 is about 100 MB.
    static constexpr qsizetype MaxBytes = 512LL * 1024 * 1024;
};

} // namespace vortan::imaging
