#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vortan::imaging {

// The compressed picture file of patient and tooth photographs: a whole Windows bitmap file (BMP)
// compressed as one zlib stream (RFC 1950) at level 9, so the file begins with the bytes 78 DA.
// The file holds nothing else; there is no length field.
//
// Old files hold every kind of bitmap the old program's pictures wrote: 1, 4 and 8 bits with a
// palette, 16, 24 and 32 bits, OS/2, Windows 3 and V4/V5 headers, bottom-up and top-down rows,
// RLE8 and RLE4. Qt's BMP reader decodes all of them; what this class adds is the bounds. A file
// may be damaged or made to hurt, so inflating stops at MaxBitmapBytes, and the bitmap's header is
// checked (known header, sane dimensions, MaxPixels, pixel rows present) before anything is
// allocated for the picture. Every failure comes back as a Polish message.
class PictureFile
{
public:
    // The largest bitmap a file may inflate to: a 24-bit picture of about 22 megapixels.
    static constexpr qsizetype MaxBitmapBytes = 64 * 1024 * 1024;
    // The largest picture read or written; as 32-bit pixels that is 128 MiB.
    static constexpr qint64 MaxPixels = 32 * 1024 * 1024;
    static constexpr int MaxSide = 32767;

    static std::optional<QImage> read(const QString &path, QString *error = nullptr);
    // Writes atomically: on any failure the old file stays as it was.
    static bool write(const QString &path, const QImage &image, QString *error = nullptr);

    // The same without the file: the compressed bytes and back.
    static std::optional<QImage> decode(const QByteArray &compressed, QString *error = nullptr);
    static QByteArray encode(const QImage &image, QString *error = nullptr);

    // The bitmap inflated from a zlib stream, never more than `limit` bytes.
    static std::optional<QByteArray> inflate(const QByteArray &compressed, qsizetype limit, QString *error = nullptr);
    // The bitmap file (BMP, 24 bits, alpha laid over white) of a picture.
    static QByteArray bitmapOf(const QImage &image, QString *error = nullptr);
    // A bitmap file decoded, after its header was checked.
    static std::optional<QImage> readBitmap(const QByteArray &bitmap, QString *error = nullptr);

    // The local file a stored value names. The database holds whole paths, often Windows ones
    // ("C:\VORTAN\IMG\P12.dat"); only the last component counts and it is looked up in the images
    // folder, without regard to case when the exact name is missing. Empty when the value names no
    // plain file name ("..", NUL, empty) or no such file exists there.
    static QString resolve(const QString &stored, const QString &imagesFolder);
};

} // namespace vortan::imaging
