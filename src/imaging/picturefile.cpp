#include "picturefile.h"

#include "picturerules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <bit>
#include <cstdlib>

namespace vortan::imaging {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString damaged()
{
    return QStringLiteral("Plik zdjęcia jest uszkodzony");
}

// BMP compression codes.
constexpr quint32 BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6;

struct BitmapHeader
{
    int bits = 0;
    quint32 compression = BiRgb;
    quint32 masks[3] = {}; // red, green, blue of a 16-bit bitmap
};

// The checks made before the bitmap is handed to the decoder: a file header "BM", an info header of
// a known size, dimensions within bounds, and for uncompressed rows all of them present.
bool checkBitmapHeader(const QByteArray &bitmap, BitmapHeader *header, QString *error)
{
    const auto *data = reinterpret_cast<const uchar *>(bitmap.constData());
    const qsizetype size = bitmap.size();
    auto u16 = [data](qsizetype at) { return qFromLittleEndian<quint16>(data + at); };
    auto u32 = [data](qsizetype at) { return qFromLittleEndian<quint32>(data + at); };
    auto i32 = [data](qsizetype at) { return qFromLittleEndian<qint32>(data + at); };
    const QString notBitmap = QStringLiteral("Plik zdjęcia nie zawiera mapy bitowej (BMP).");

    constexpr qsizetype FileHeader = 14;
    if (size < FileHeader + 12 || data[0] != 'B' || data[1] != 'M') {
        setError(error, notBitmap);
        return false;
    }
    const quint32 offBits = u32(10);
    const quint32 infoSize = u32(14);
    // 12: OS/2 and Windows 2; 16..64: OS/2 2; 40: Windows 3; 52, 56: with masks; 108: V4; 124: V5.
    if (infoSize != 12 && (infoSize < 16 || infoSize > 124)) {
        setError(error, notBitmap);
        return false;
    }
    if (size < FileHeader + qsizetype(infoSize)) {
        setError(error, damaged() + QStringLiteral(" (niepełny nagłówek mapy bitowej)."));
        return false;
    }

    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = BiRgb;
    if (infoSize == 12) {
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else {
        width = i32(18);
        height = i32(22);
        bits = u16(28);
        compression = infoSize >= 20 ? u32(30) : BiRgb;
    }
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows == 0) {
        setError(error, damaged() + QStringLiteral(" (wymiary zdjęcia %1 × %2).").arg(width).arg(height));
        return false;
    }
    if (width > PictureFile::MaxSide || rows > PictureFile::MaxSide || width * rows > PictureFile::MaxPixels) {
        setError(error, QStringLiteral("Zdjęcie jest zbyt duże: %1 × %2 punktów.").arg(width).arg(rows));
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        setError(error, notBitmap);
        return false;
    }
    if (offBits >= quint64(size)) {
        setError(error, damaged() + QStringLiteral(" (brak danych obrazu)."));
        return false;
    }
    if (compression == BiRgb || compression == BiBitfields || compression == BiAlphaBitfields) {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (offBits + stride * rows > size) {
            setError(error, damaged() + QStringLiteral(" (niepełne dane obrazu)."));
            return false;
        }
    } else if (compression != BiRle8 && compression != BiRle4) {
        setError(error, QStringLiteral("Nieobsługiwany rodzaj mapy bitowej (kompresja %1).").arg(compression));
        return false;
    }
    header->bits = bits;
    header->compression = compression;
    if (bits == 16) {
        // Without bit fields 5-5-5; with them the masks follow the Windows 3 header's fields, inside
        // a longer header or after a 40-byte one.
        header->masks[0] = 0x7C00;
        header->masks[1] = 0x03E0;
        header->masks[2] = 0x001F;
        if (compression != BiRgb && size >= FileHeader + 52)
            for (int i = 0; i < 3; ++i)
                header->masks[i] = u32(FileHeader + 40 + 4 * i);
    }
    return true;
}

// Qt widens a channel of n bits by shifting it left (31 of 5 bits becomes 248, not 255), so white
// in a 16-bit bitmap came out light grey. Repeating the channel's bits below it gives the full
// range; applied to a value already widened that way it changes nothing.
void widenShortChannels(QImage &image, const BitmapHeader &header)
{
    int shifts[3];
    for (int i = 0; i < 3; ++i) {
        const int width = std::popcount(header.masks[i]);
        if (width <= 0 || width >= 8)
            return;
        shifts[i] = width;
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto widen = [](int value, int width) {
        for (int filled = width; filled < 8; filled += width)
            value |= value >> width;
        return value & 0xff;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(widen(qRed(c), shifts[0]), widen(qGreen(c), shifts[1]), widen(qBlue(c), shifts[2]),
                            qAlpha(c));
        }
    }
}

} // namespace

std::optional<QByteArray> PictureFile::inflate(const QByteArray &compressed, qsizetype limit, QString *error)
{
    const auto *in = reinterpret_cast<const uchar *>(compressed.constData());
    // RFC 1950 header: deflate, a window of at most 32 KiB, check bits.
    if (compressed.size() < 2 || (in[0] & 0x0f) != 8 || (in[0] >> 4) > 7 || ((in[0] << 8) | in[1]) % 31 != 0) {
        setError(error, QStringLiteral("Plik nie jest skompresowanym plikiem zdjęcia."));
        return std::nullopt;
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        setError(error, QStringLiteral("Brak pamięci do rozpakowania zdjęcia."));
        return std::nullopt;
    }
    struct End { z_stream *s; ~End() { inflateEnd(s); } } end{&stream};

    QByteArray out;
    constexpr qsizetype Chunk = 256 * 1024;
    uchar buffer[16 * 1024];
    qsizetype offset = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0 && offset < compressed.size()) {
            const qsizetype piece = std::min<qsizetype>(compressed.size() - offset, Chunk);
            stream.next_in = const_cast<Bytef *>(in + offset);
            stream.avail_in = uInt(piece);
            offset += piece;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (out.size() + produced > limit) {
            setError(error, QStringLiteral("Plik zdjęcia rozpakowuje się do ponad %1 MB - nie jest to zdjęcie.")
                                .arg(limit / (1024 * 1024)));
            return std::nullopt;
        }
        out.append(reinterpret_cast<const char *>(buffer), produced);
        if (result == Z_STREAM_END)
            break;
        if (result == Z_BUF_ERROR) {
            // No progress with a fresh output buffer: only more input would help.
            if (stream.avail_in == 0 && offset < compressed.size())
                continue;
            setError(error, damaged() + QStringLiteral(" (plik jest niepełny)."));
            return std::nullopt;
        }
        if (result != Z_OK) {
            setError(error, result == Z_MEM_ERROR ? QStringLiteral("Brak pamięci do rozpakowania zdjęcia.")
                                                  : damaged() + QStringLiteral(" (błędne dane skompresowane)."));
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QImage> PictureFile::readBitmap(const QByteArray &bitmap, QString *error)
{
    BitmapHeader header;
    if (!checkBitmapHeader(bitmap, &header, error))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bitmap);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, damaged() + QStringLiteral(" (") + reader.errorString() + QStringLiteral(")."));
        return std::nullopt;
    }
    if (header.bits == 16)
        widenShortChannels(image, header);
    return image;
}

std::optional<QImage> PictureFile::decode(const QByteArray &compressed, QString *error)
{
    if (compressed.isEmpty()) {
        setError(error, QStringLiteral("Plik zdjęcia jest pusty."));
        return std::nullopt;
    }
    const std::optional<QByteArray> bitmap = inflate(compressed, MaxBitmapBytes, error);
    if (!bitmap)
        return std::nullopt;
    return readBitmap(*bitmap, error);
}

std::optional<QImage> PictureFile::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Nie można otworzyć pliku zdjęcia ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(":\n") + file.errorString());
        return std::nullopt;
    }
    // Deflate never makes data much larger, even when it stores it uncompressed.
    if (file.size() > MaxBitmapBytes + MaxBitmapBytes / 64) {
        setError(error, QStringLiteral("Plik zdjęcia ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(" jest zbyt duży."));
        return std::nullopt;
    }
    const QByteArray compressed = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Błąd odczytu pliku zdjęcia ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(":\n") + file.errorString());
        return std::nullopt;
    }
    return decode(compressed, error);
}

QByteArray PictureFile::bitmapOf(const QImage &image, QString *error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("Zdjęcie jest puste."));
        return {};
    }
    if (image.width() > MaxSide || image.height() > MaxSide || qint64(image.width()) * image.height() > MaxPixels) {
        setError(error, QStringLiteral("Zdjęcie jest zbyt duże do zapisania: %1 × %2 punktów.")
                            .arg(image.width()).arg(image.height()));
        return {};
    }
    // Qt writes every picture without a palette as 24 bits; transparency is laid over white, the
    // way the picture looks on the window.
    QImage opaque;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    } else {
        opaque = image.convertToFormat(QImage::Format_RGB32);
    }
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(opaque)) {
        setError(error, QStringLiteral("Nie można utworzyć mapy bitowej zdjęcia: ") + writer.errorString());
        return {};
    }
    return buffer.data();
}

QByteArray PictureFile::encode(const QImage &image, QString *error)
{
    const QByteArray bitmap = bitmapOf(image, error);
    if (bitmap.isEmpty())
        return {};
    uLongf length = compressBound(uLong(bitmap.size()));
    QByteArray compressed(qsizetype(length), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef *>(compressed.data()), &length,
                                 reinterpret_cast<const Bytef *>(bitmap.constData()), uLong(bitmap.size()), 9);
    if (result != Z_OK) {
        setError(error, QStringLiteral("Nie można skompresować zdjęcia (zlib %1).").arg(result));
        return {};
    }
    compressed.truncate(qsizetype(length));
    return compressed;
}

bool PictureFile::write(const QString &path, const QImage &image, QString *error)
{
    const QByteArray compressed = encode(image, error);
    if (compressed.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(compressed) != compressed.size() || !file.commit()) {
        setError(error, QStringLiteral("Nie można zapisać pliku zdjęcia ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(":\n") + file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString PictureFile::resolve(const QString &stored, const QString &imagesFolder)
{
    if (imagesFolder.trimmed().isEmpty())
        return {};
    const QString name = storedFileName(stored);
    if (name.isEmpty())
        return {};
    const QDir dir(imagesFolder);
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile())
        return exact.absoluteFilePath();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return {};
}

} // namespace vortan::imaging
