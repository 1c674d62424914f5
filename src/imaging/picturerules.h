#pragma once

#include <QByteArrayList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace vortan::imaging {

// The kinds of picture the picture window edits; each sets the caption, the file format and the
// way the result goes back to the caller.
enum class PictureKind {
    Patient, // the patient's photograph, a compressed picture file P<ID>.dat
    Tooth,   // a tooth photograph (X-ray), a compressed picture file <ID>Z<tooth>.dat
    Visit,   // a photo of a visit, a JPEG file
    Logo,    // the practice's logo, handed back to the configuration window (no file)
};

// The window's caption: "Zdjęcie Pacjenta: " + surname and first name, "Zdjęcie zęba nr: " +
// the tooth number, "Zdjęcie - " + the file name, "Znak graficzny (logo) firmy".
QString pictureCaption(PictureKind kind, const QString &subject);
// The caption before a kind is chosen.
QString defaultPictureCaption();

// Scale: a slider of eight steps, step n showing the picture at n × 25 %; step 4 is the picture's
// own size.
constexpr int FirstScaleStep = 1;
constexpr int LastScaleStep = 8;
constexpr int NaturalScaleStep = 4;
int scalePercent(int step);
// The size of a picture shown or rendered at the step, rounded, never below one pixel.
QSize scaledSize(const QSize &size, int step);
// A point of the picture shown at the step, in the picture's own pixels.
QPoint pictureFromView(const QPoint &view, int step);
// A rectangle of the picture shown at the step, in the picture's own pixels, clipped to it.
QRect pictureFromView(const QRect &view, int step, const QSize &pictureSize);

// The part of the picture a crop drag cuts out. The frame is drawn between the two corners; what
// lies inside it, from the smaller corner plus 1 to the greater corner minus 2 (exclusive) in each
// direction, is kept. The corners are ordered first, so a drag in any direction over the same
// rectangle cuts the same part. Clipped to the picture; empty when nothing is left (a click).
QRect cropRectangle(const QPoint &start, const QPoint &end, const QSize &pictureSize);

// The file name a stored value names: the value may be a whole path in Windows or local form
// ("C:\VORTAN\IMG\P12.dat", "/home/gabinet/IMG/P12.dat") and only its last component counts.
// Empty when that is no plain file name (empty, "." or "..", a NUL).
QString storedFileName(const QString &stored);
// A plain file name: not empty, not "." or "..", no separator, drive colon or NUL.
bool isPlainFileName(const QString &name);

// Where the picture window writes a picture and what the caller then stores.
struct PictureTarget
{
    QString path;        // the local file to write; empty when no file can be chosen
    QString storedValue; // the value for the database column after a successful write
    QString error;       // why no file could be chosen
};
// The caller's name for the file (P<ID>.dat, <ID>Z<tooth>.dat, the visit photo's name) decides the
// file, found in the images folder without regard to case. The stored value stays as it was when
// it already names that file (so an old Windows path in the database is not rewritten); otherwise
// it becomes the file's full local path. Without a usable name from the caller the file the stored
// value names is written over, if it exists.
PictureTarget pictureTarget(const QString &stored, const QString &imagesFolder, const QString &suggestedName);

// The open dialog's filter for the given reader formats: "Wszystkie obrazy (*.bmp *.jpg ...)".
QString openPictureFilter(const QByteArrayList &formats);

} // namespace vortan::imaging
