#include "scanner.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

#include <sane/sane.h>

#include <mutex>

namespace vortan::imaging {

namespace {

QMutex &saneLock()
{
    static QMutex lock;
    return lock;
}

bool ensureInitialised(QString *error)
{
    static SANE_Status status = SANE_STATUS_GOOD;
    static std::once_flag once;
    std::call_once(once, [] {
        SANE_Int version = 0;
        status = sane_init(&version, nullptr);
    });
    if (status != SANE_STATUS_GOOD && error)
        *error = QStringLiteral("Nie można uruchomić obsługi skanerów (SANE): ")
                 + QString::fromLocal8Bit(sane_strstatus(status));
    return status == SANE_STATUS_GOOD;
}

QString statusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The page's bytes as SANE delivered them, turned into a picture.
std::optional<QImage> pictureOf(const QByteArray &data, const SANE_Parameters &p, QString *error)
{
    const int width = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0) {
        fail(error, QStringLiteral("Skaner nie podał rozmiaru obrazu."));
        return std::nullopt;
    }
    const int lines = int(data.size() / bpl);
    if (lines <= 0) {
        fail(error, QStringLiteral("Skaner nie przesłał obrazu."));
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const bool rgb = p.format == SANE_FRAME_RGB;
    if (!rgb && p.format != SANE_FRAME_GRAY) {
        fail(error, QStringLiteral("Ten tryb skanowania (kolory w osobnych przebiegach) nie jest obsługiwany: "
                                   "wybierz w ustawieniach skanera tryb kolorowy jednoprzebiegowy albo szarość."));
        return std::nullopt;
    }
    QImage image(width, lines, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) {
        fail(error, QStringLiteral("Za mało pamięci na zeskanowany obraz."));
        return std::nullopt;
    }
    const int channels = rgb ? 3 : 1;
    for (int y = 0; y < lines; ++y) {
        const uchar *in = bytes + qsizetype(y) * bpl;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int sample = x * channels + c;
                uchar value = 0;
                switch (p.depth) {
                case 1: // line art: a set bit is black
                    value = (in[sample / 8] & (0x80 >> (sample % 8))) ? 0 : 255;
                    break;
                case 8:
                    value = in[sample];
                    break;
                case 16: { // host byte order
                    quint16 wide;
                    memcpy(&wide, in + sample * 2, 2);
                    value = uchar(wide >> 8);
                    break;
                }
                default:
                    fail(error, QStringLiteral("Nieobsługiwana głębia koloru skanera: ") + QString::number(p.depth));
                    return std::nullopt;
                }
                out[sample] = value;
            }
        }
    }
    return image;
}

} // namespace

std::optional<QList<Scanner::Device>> Scanner::devices(QString *error)
{
    QMutexLocker locker(&saneLock());
    if (!ensureInitialised(error))
        return std::nullopt;
    const SANE_Device **list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        fail(error, QStringLiteral("Nie można odczytać listy skanerów: ") + statusText(status));
        return std::nullopt;
    }
    QList<Device> result;
    for (int i = 0; list && list[i]; ++i)
        result << Device{QString::fromLocal8Bit(list[i]->name),
                         QString(QString::fromLocal8Bit(list[i]->vendor) + u' ' + QString::fromLocal8Bit(list[i]->model))
                             .trimmed()};
    return result;
}

std::optional<QImage> Scanner::scan(const QString &deviceName, QString *error, const std::atomic_bool *cancel)
{
    QMutexLocker locker(&saneLock());
    if (!ensureInitialised(error))
        return std::nullopt;
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(deviceName.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        fail(error, QStringLiteral("Nie można otworzyć skanera ") + deviceName + QStringLiteral(": ") + statusText(status));
        return std::nullopt;
    }
    struct Closer
    {
        SANE_Handle handle;
        ~Closer()
        {
            sane_cancel(handle);
            sane_close(handle);
        }
    } closer{handle};

    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) {
        fail(error, QStringLiteral("Skaner nie rozpoczął skanowania: ") + statusText(status));
        return std::nullopt;
    }
    SANE_Parameters parameters;
    status = sane_get_parameters(handle, &parameters);
    if (status != SANE_STATUS_GOOD) {
        fail(error, QStringLiteral("Skaner nie podał parametrów obrazu: ") + statusText(status));
        return std::nullopt;
    }
    QByteArray data;
    if (parameters.lines > 0)
        data.reserve(std::min<qsizetype>(qsizetype(parameters.lines) * parameters.bytes_per_line, MaxBytes));
    SANE_Byte buffer[64 * 1024];
    for (;;) {
        if (cancel && cancel->load()) {
            fail(error, QStringLiteral("Skanowanie przerwane."));
            return std::nullopt;
        }
        SANE_Int length = 0;
        status = sane_read(handle, buffer, SANE_Int(sizeof buffer), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            fail(error, QStringLiteral("Błąd odczytu ze skanera: ") + statusText(status));
            return std::nullopt;
        }
        if (data.size() + length > MaxBytes) {
            fail(error, QStringLiteral("Zeskanowany obraz jest za duży."));
            return std::nullopt;
        }
        data.append(reinterpret_cast<const char *>(buffer), length);
    }
    return pictureOf(data, parameters, error);
}

} // namespace vortan::imaging
