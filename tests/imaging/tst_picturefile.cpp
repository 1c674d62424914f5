/*
 * Checks PictureFile, which stores a picture as a zlib-compressed bitmap. write must give a 24-bit
 * BMP inside a zlib stream and replace files without losing the old one on failure; read must
 * bring back the pixels of that format and of many older bitmap layouts, and must fail with a
 * message rather than crash or run out of memory. Bmp builds bitmap files byte by byte, so each
 * header size, bit depth, compression and row order can be fed to read once compressed() wraps it
 * in zlib. Damaged inputs come from patching header fields of good files and from zeroBomb, and
 * peakMemoryKiB measures what a failed read cost.
 */
#include "imaging/picturefile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using vortan::imaging::PictureFile;

Q_DECLARE_METATYPE(QImage)

namespace {

QByteArray compressed(const QByteArray &data)
{
    // compressBound gives room for the worst case; the array is then cut to the length compress2
    // reports.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(length));
    return out;
}

QByteArray inflated(const QByteArray &data)
{
    // Inflates with a 256 MiB cap and gives an empty array on failure, which the later BM checks
    // catch.
    return PictureFile::inflate(data, 256 * 1024 * 1024).value_or(QByteArray());
}

// A zlib stream of `megabytes` MiB of zeros after `head`, made without holding them in memory.
QByteArray zeroBomb(const QByteArray &head, int megabytes)
{
    z_stream stream{};
    deflateInit(&stream, 9);
    // One MiB of zeros is fed megabytes times, so the source never holds more than that, while the
    // output stays small because zeros compress so well.
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    // Pushes one piece through deflate and drains it through the 64 KiB buffer until a call leaves
    // room in the buffer, meaning deflate has nothing more to emit for now.
    auto feed = [&](const QByteArray &piece, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (int i = 0; i < megabytes; ++i)
        feed(zeros, i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH);
    deflateEnd(&stream);
    return out;
}

// BMP fields are little-endian; the array must already reach at+2 or at+4 bytes.
void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// A bitmap file of the picture written the way other programs write them, so the reader meets each
// variant the way old photo files hold it.
struct Bmp
{
    // Depth of 1, 4, 8, 16, 24 or 32; at 8 or below the picture's distinct colours become the
    // palette.
    int bits = 24;
    quint32 compression = 0; // 0 RGB, 1 RLE8, 2 RLE4, 3 BITFIELDS
    int headerSize = 40;     // 12 OS/2, 40 Windows 3, 108 V4, 124 V5
    // Rows stored first to last with a negative height, instead of the bottom row first.
    bool topDown = false;

    QByteArray of(const QImage &source) const
    {
        const QImage picture = source.convertToFormat(QImage::Format_RGB32);
        QList<QRgb> palette;
        // The palette is in first-seen order, and pixels are written as indexes into it.
        if (bits <= 8)
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (!palette.contains(picture.pixel(x, y)))
                        palette << picture.pixel(x, y);
        // The picture may have no more distinct colours than the depth can index: colourPicture's
        // 8 fit 4 bits, blackAndWhite's 2 fit 1.
        Q_ASSERT(palette.size() <= (1 << qMin(bits, 8)));
        if (headerSize == 12) // the OS/2 header has no colour count: the palette is always full
            while (bits <= 8 && palette.size() < (1 << bits))
                palette << qRgb(0, 0, 0);

        QByteArray pixels;
        for (int i = 0; i < picture.height(); ++i) {
            const int y = topDown ? i : picture.height() - 1 - i;
            pixels += compression == 1 || compression == 2 ? rleRow(picture, palette, y) : row(picture, palette, y);
        }
        if (compression == 1 || compression == 2)
            pixels += QByteArray::fromHex("0001"); // end of bitmap

        const bool core = headerSize == 12;
        // A 40-byte header is followed by the three masks as 12 extra bytes; V4 and V5 headers
        // hold them inside, at the same file offsets 54, 58 and 62, so one set of writes serves
        // both.
        const int masks = compression == 3 && headerSize == 40 ? 12 : 0;
        const qsizetype paletteBytes = palette.size() * (core ? 3 : 4);
        // Example: 8 bits, 8 colours, 40-byte header gives 14 + 40 + 0 + 32 = 86 bytes before the
        // pixels.
        const qsizetype offset = 14 + headerSize + masks + paletteBytes;
        QByteArray file(offset, '\0');
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 2, quint32(offset + pixels.size()));
        put32(file, 10, quint32(offset));
        put32(file, 14, quint32(headerSize));
        // The OS/2 header has 16-bit width and height and no compression or colour count fields.
        if (core) {
            put16(file, 18, quint16(picture.width()));
            put16(file, 20, quint16(picture.height()));
            put16(file, 22, 1);
            put16(file, 24, quint16(bits));
        } else {
            put32(file, 18, quint32(picture.width()));
            put32(file, 22, quint32(topDown ? -picture.height() : picture.height()));
            put16(file, 26, 1);
            put16(file, 28, quint16(bits));
            put32(file, 30, compression);
            put32(file, 34, quint32(pixels.size()));
            // Colour count; it is 0 above 8 bits, where no palette is built.
            put32(file, 46, quint32(palette.size()));
            if (compression == 3) {
                const quint32 red = bits == 16 ? 0xF800 : 0x00FF0000, green = bits == 16 ? 0x07E0 : 0x0000FF00,
                              blue = bits == 16 ? 0x001F : 0x000000FF;
                put32(file, 54, red);
                put32(file, 58, green);
                put32(file, 62, blue);
            }
            if (headerSize >= 108)
                put32(file, 70, 0x73524742); // 'sRGB'
        }
        // Entries are blue, green, red, plus a zero byte from the zero-filled array in the 4-byte
        // form; the OS/2 form drops that byte.
        qsizetype at = 14 + headerSize + masks;
        for (QRgb colour : palette) {
            file[at] = char(qBlue(colour));
            file[at + 1] = char(qGreen(colour));
            file[at + 2] = char(qRed(colour));
            at += core ? 3 : 4;
        }
        return file + pixels;
    }

private:
    // One row of pixel data, padded with zero bytes to a multiple of four.
    QByteArray row(const QImage &picture, const QList<QRgb> &palette, int y) const
    {
        QByteArray out;
        int accumulator = 0, filled = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            switch (bits) {
            case 1:
            case 4:
            case 8:
                // Indexes are packed from the high bits down: at 1 bit blackAndWhite's 11 pixels
                // fill one byte, the last 3 bits are shifted up by 5 into a second byte, and two
                // zero bytes pad the row to 4.
                accumulator = (accumulator << bits) | int(palette.indexOf(c));
                filled += bits;
                if (filled == 8) {
                    out += char(accumulator);
                    accumulator = filled = 0;
                }
                break;
            case 16: {
                // Bit fields use 5-6-5, matching the masks written in the header; plain 16 bits is
                // 5-5-5. colourPicture's 0 and 255 values survive both exactly.
                const quint16 v = compression == 3
                                      ? quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3))
                                      : quint16(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                out += char(v & 0xff);
                out += char(v >> 8);
                break;
            }
            // At 24 bits colourPicture's 5 pixels take 15 bytes, padded to 16; at 32 bits they
            // take 20 and need no padding.
            default:
                out += char(qBlue(c));
                out += char(qGreen(c));
                out += char(qRed(c));
                if (bits == 32)
                    out += char(0);
            }
        }
        if (filled)
            out += char(accumulator << (8 - filled));
        while (out.size() % 4)
            out += '\0';
        return out;
    }
    // Encoded runs only: a count byte, then a colour byte, with each run capped at 255 because the
    // count is one byte.
    QByteArray rleRow(const QImage &picture, const QList<QRgb> &palette, int y) const
    {
        QByteArray out;
        for (int x = 0; x < picture.width();) {
            const int index = int(palette.indexOf(picture.pixel(x, y)));
            int run = 1;
            while (x + run < picture.width() && run < 255 && picture.pixel(x + run, y) == picture.pixel(x, y))
                ++run;
            out += char(run);
            // At 4 bits the index fills both nibbles, since RLE4 alternates the two nibbles over a
            // run and both must name the same colour.
            out += char(bits == 4 ? (index << 4) | index : index);
            x += run;
        }
        out += QByteArray::fromHex("0000"); // end of line
        return out;
    }
};

// Eight colours a 16-bit bitmap holds exactly; five pixels wide so every row needs padding.
QImage colourPicture()
{
    const QRgb colours[] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),   qRgb(0, 255, 0),
                            qRgb(0, 0, 255),   qRgb(255, 255, 0),   qRgb(0, 255, 255), qRgb(255, 0, 255)};
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, colours[(x + 3 * y) % 8]);
    picture.setPixel(1, 0, colours[1]);
    picture.setPixel(2, 0, colours[1]); // a run for RLE
    return picture;
}

QImage blackAndWhite()
{
    QImage picture(11, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 11; ++x)
            picture.setPixel(x, y, (x * y + x) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return picture;
}

QByteArray savedByQt(const QImage &picture)
{
    // Qt's own BMP writer, a second source of files besides Bmp.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return buffer.data();
}

qint64 peakMemoryKiB()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak resident size so far and never drops; on Linux it is counted in KiB.
    return usage.ru_maxrss;
#else
    // Without getrusage both readings are 0, so the memory bound always holds.
    return 0;
#endif
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    // An empty path is returned when opening fails or fewer bytes were written, and callers check
    // for it.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return file.fileName();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Empty when the file cannot be opened, so a missing file and an empty one compare alike.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void comparePixels(const QImage &actual, const QImage &expected)
{
    QCOMPARE(actual.size(), expected.size());
    // Both sides become RGB32, so a Mono or indexed picture compares by colour with an RGB one;
    // the first differing pixel is reported in hex.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32), e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x)
            QVERIFY2(a.pixel(x, y) == e.pixel(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(e.pixel(x, y), 8, 16)));
}

} // namespace

class TstPictureFile : public QObject
{
    Q_OBJECT
private slots:
    // First, while the process is small, so a wild allocation shows in its peak memory.
    void damagedFilesFailCleanly_data();
    void damagedFilesFailCleanly();
    void writeThenReadGivesThePicture_data();
    void writeThenReadGivesThePicture();
    void everyOldBitmapVariantReads_data();
    void everyOldBitmapVariantReads();
    void aFailedWriteKeepsTheOldFile_data();
    void aFailedWriteKeepsTheOldFile();
};

void TstPictureFile::damagedFilesFailCleanly_data()
{
    QTest::addColumn<QByteArray>("file");

    // encode gives the zlib-wrapped bitmap; inflating it yields the plain bitmap whose header
    // fields are patched below.
    const QByteArray good = PictureFile::encode(colourPicture());
    QByteArray bitmap = inflated(good);
    QVERIFY(bitmap.startsWith("BM"));

    QByteArray flipped = good;
    // Every third byte is flipped, sparing the first ten and the last four, the checksum, so only
    // the compressed body is damaged.
    for (qsizetype i = 10; i < flipped.size() - 4; i += 3)
        flipped[i] = char(flipped[i] ^ 0x55);

    QByteArray tallerThanItsRows = bitmap;
    put32(tallerThanItsRows, 22, 300); // three rows present, three hundred claimed
    QByteArray wider = Bmp{}.of(colourPicture());
    // Width 5000 at 24 bits would need 15000 bytes per row, while Bmp{} holds colourPicture with
    // 16 per row.
    put32(wider, 18, 5000);
    put32(wider, 2, 1); // the file size field lies too: nothing may trust it

    // The first 54 bytes of the bitmap plus 64 bytes of pixels; 100000 × 100000 at 24 bits would
    // be 3·10^10 bytes, about 28 GiB.
    QByteArray huge = bitmap.left(54) + QByteArray(64, '\0');
    put32(huge, 18, 100000);
    put32(huge, 22, 100000);
    // Bmp{8, 1} is RLE8; 30000 × 30000 at one byte per pixel claims 900 MB, while its runs cover 5
    // × 3 pixels.
    QByteArray hugeRle = Bmp{8, 1}.of(colourPicture());
    put32(hugeRle, 18, 30000);
    put32(hugeRle, 22, 30000);
    QByteArray hugeTopDown = huge;
    // −100000 stored unsigned: the same size, top-down.
    put32(hugeTopDown, 22, quint32(-100000));
    QByteArray negativeWidth = bitmap;
    put32(negativeWidth, 18, quint32(-5));
    QByteArray unknownHeader = bitmap;
    put32(unknownHeader, 14, 200);
    QByteArray noBitsPerPixel = bitmap;
    put16(noBitsPerPixel, 28, 0);
    QByteArray jpegInside = bitmap;
    put32(jpegInside, 30, 4);

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text, not zlib") << QByteArray("To nie jest zdjęcie.");
    QTest::newRow("an uncompressed bitmap") << bitmap;
    QTest::newRow("a gzip stream") << QByteArray::fromHex("1f8b0800000000000003");
    QTest::newRow("zlib header only") << QByteArray::fromHex("78da");
    QTest::newRow("truncated stream") << good.left(good.size() / 2);
    QTest::newRow("stream without its checksum") << good.left(good.size() - 4);
    QTest::newRow("corrupted data") << flipped;
    QTest::newRow("zlib of text, not a bitmap") << compressed("Ala ma kota");
    QTest::newRow("bitmap header cut short") << compressed(bitmap.left(30));
    QTest::newRow("header claims more rows than present") << compressed(tallerThanItsRows);
    QTest::newRow("header claims a wider picture, file size lies") << compressed(wider);
    QTest::newRow("dimensions 100000 x 100000") << compressed(huge);
    QTest::newRow("dimensions 100000 x 100000, top-down") << compressed(hugeTopDown);
    QTest::newRow("RLE8 claiming 30000 x 30000") << compressed(hugeRle);
    QTest::newRow("negative width") << compressed(negativeWidth);
    QTest::newRow("unknown header size") << compressed(unknownHeader);
    QTest::newRow("zero bits per pixel") << compressed(noBitsPerPixel);
    QTest::newRow("JPEG inside a bitmap") << compressed(jpegInside);
    // A small file that inflates to 300 MiB; the read must stop without holding it all, as the
    // memory bound requires.
    QTest::newRow("zip bomb: 300 MiB of zeros") << zeroBomb(QByteArray(), 300);
    // Behind a real 54-byte header, so the stream first looks like a genuine bitmap.
    QTest::newRow("zip bomb behind a real header") << zeroBomb(bitmap.left(54), 200);
}

void TstPictureFile::damagedFilesFailCleanly()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("P1.dat"), file);
    QVERIFY(!path.isEmpty());

    const qint64 peakBefore = peakMemoryKiB();
    QString error;
    const std::optional<QImage> picture = PictureFile::read(path, &error);
    QVERIFY(!picture);
    QVERIFY2(!error.isEmpty(), "a failure comes with a message");
    // Bounded memory: the inflation cap and the header check, not what the file claims.
    QVERIFY2(peakMemoryKiB() - peakBefore < 200 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg((peakMemoryKiB() - peakBefore) / 1024)));
}

void TstPictureFile::writeThenReadGivesThePicture_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("expected");

    QImage gradient(257, 31, QImage::Format_RGB32); // odd width: rows padded
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, (y * 8) % 256, (x + y) % 256));
    QTest::newRow("colours, odd width") << gradient << gradient;

    QImage transparent(4, 2, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    transparent.setPixel(1, 1, qRgba(10, 20, 30, 255));
    QImage overWhite(4, 2, QImage::Format_RGB32);
    overWhite.fill(Qt::white);
    overWhite.setPixel(1, 1, qRgb(10, 20, 30));
    // Fully transparent pixels must read back white, while the opaque one keeps its colour.
    QTest::newRow("transparency laid over white") << transparent << overWhite;

    const QImage mono = blackAndWhite().convertToFormat(QImage::Format_Mono);
    // Written from Mono, it must read back with the same black and white as the RGB32 original.
    QTest::newRow("one-bit picture") << mono << blackAndWhite();
    QImage onePixel(1, 1, QImage::Format_RGB32);
    onePixel.fill(qRgb(1, 2, 3));
    QTest::newRow("one pixel") << onePixel << onePixel;
}

void TstPictureFile::writeThenReadGivesThePicture()
{
    QFETCH(QImage, picture);
    QFETCH(QImage, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("12Z36.dat"));
    // An older file already lies at the path, so write must replace it.
    QVERIFY(writeFile(dir, QStringLiteral("12Z36.dat"), "an older photo") == path);

    QString error;
    QVERIFY2(PictureFile::write(path, picture, &error), qPrintable(error));
    const QByteArray file = fileBytes(path);
    QVERIFY(file.startsWith(QByteArray::fromHex("78da")));
    const QByteArray bitmap = inflated(file);
    QVERIFY(bitmap.startsWith("BM"));
    // Offset 28 holds bits per pixel and offset 2 the file size, which must equal the inflated
    // length.
    QCOMPARE(qFromLittleEndian<quint16>(bitmap.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(bitmap.constData() + 2), quint32(bitmap.size()));

    const std::optional<QImage> read = PictureFile::read(path, &error);
    QVERIFY2(read, qPrintable(error));
    comparePixels(*read, expected);
}

void TstPictureFile::everyOldBitmapVariantReads_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QImage>("expected");

    const QImage colours = colourPicture();
    const QImage mono = blackAndWhite();
    QImage grey(19, 7, QImage::Format_Grayscale8); // more than 16 colours: Qt writes 8 bits
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixel(x, y, qRgb((x * 13) % 256, (x * 13) % 256, (x * 13) % 256));
    const QImage indexedGrey = grey.convertToFormat(QImage::Format_Indexed8);

    // The first four rows come from Qt's writer; the rest from Bmp, given bits, compression,
    // header size and top-down in that order.
    QTest::newRow("Qt, 1 bit") << savedByQt(mono.convertToFormat(QImage::Format_Mono)) << mono;
    QTest::newRow("Qt, 4 bits") << savedByQt(colours.convertToFormat(QImage::Format_Indexed8)) << colours;
    QTest::newRow("Qt, 8 bits") << savedByQt(indexedGrey) << indexedGrey;
    QTest::newRow("Qt, 24 bits") << savedByQt(colours) << colours;
    QTest::newRow("1 bit") << Bmp{1}.of(mono) << mono;
    QTest::newRow("1 bit, OS/2 header") << Bmp{1, 0, 12}.of(mono) << mono;
    QTest::newRow("4 bits") << Bmp{4}.of(colours) << colours;
    QTest::newRow("8 bits") << Bmp{8}.of(colours) << colours;
    QTest::newRow("8 bits, OS/2 header") << Bmp{8, 0, 12}.of(colours) << colours;
    QTest::newRow("8 bits, top-down") << Bmp{8, 0, 40, true}.of(colours) << colours;
    QTest::newRow("RLE8") << Bmp{8, 1}.of(colours) << colours;
    QTest::newRow("RLE4") << Bmp{4, 2}.of(colours) << colours;
    QTest::newRow("16 bits, 5-5-5") << Bmp{16}.of(colours) << colours;
    QTest::newRow("16 bits, 5-6-5 bit fields") << Bmp{16, 3}.of(colours) << colours;
    QTest::newRow("24 bits") << Bmp{24}.of(colours) << colours;
    QTest::newRow("24 bits, top-down") << Bmp{24, 0, 40, true}.of(colours) << colours;
    QTest::newRow("24 bits, V4 header") << Bmp{24, 0, 108}.of(colours) << colours;
    QTest::newRow("32 bits") << Bmp{32}.of(colours) << colours;
    QTest::newRow("32 bits, bit fields") << Bmp{32, 3}.of(colours) << colours;
    QTest::newRow("32 bits, V5 header, bit fields") << Bmp{32, 3, 124}.of(colours) << colours;
    QTest::newRow("32 bits, V5 header, top-down") << Bmp{32, 0, 124, true}.of(colours) << colours;
}

void TstPictureFile::everyOldBitmapVariantReads()
{
    QFETCH(QByteArray, bitmap);
    QFETCH(QImage, expected);
    QVERIFY(bitmap.startsWith("BM"));
    QTemporaryDir dir;
    // Wrapped in zlib the way PictureFile stores pictures, then read back.
    const QString path = writeFile(dir, QStringLiteral("P7.dat"), compressed(bitmap));

    QString error;
    const std::optional<QImage> picture = PictureFile::read(path, &error);
    QVERIFY2(picture, qPrintable(error));
    comparePixels(*picture, expected);
}

void TstPictureFile::aFailedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");

    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // An empty picture must be refused, with the old P5.dat left in place.
    QTest::newRow("empty picture") << QStringLiteral("P5.dat") << QImage();
    // The temporary file beside it cannot get a name this long, so the replacement never lands.
    QTest::newRow("file that cannot be replaced") << QString(250, u'P') + QStringLiteral(".dat") << red;
    // The name has a slash, so hadOld is false and no file may appear at all.
    QTest::newRow("folder missing") << QStringLiteral("brak/P5.dat") << red;
}

void TstPictureFile::aFailedWriteKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const bool hadOld = !name.contains(u'/');
    QImage old(3, 3, QImage::Format_RGB32);
    old.fill(Qt::blue);
    if (hadOld)
        QVERIFY(PictureFile::write(path, old));
    const QByteArray before = fileBytes(path);

    QString error;
    QVERIFY(!PictureFile::write(path, picture, &error));
    QVERIFY(!error.isEmpty());
    // Same bytes as before; for the missing folder both reads are empty.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QFileInfo::exists(path), hadOld);
    // Nothing left behind beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), hadOld ? 1 : 0);
}

QTEST_GUILESS_MAIN(TstPictureFile)
#include "tst_picturefile.moc"
