#include "picturerules.h"

#include "picturefile.h"

#include <QDir>

#include <algorithm>

namespace vortan::imaging {

QString pictureCaption(PictureKind kind, const QString &subject)
{
    switch (kind) {
    case PictureKind::Patient: return QStringLiteral("Zdjęcie Pacjenta: ") + subject;
    case PictureKind::Tooth: return QStringLiteral("Zdjęcie zęba nr: ") + subject;
    case PictureKind::Visit: return QStringLiteral("Zdjęcie - ") + subject;
    case PictureKind::Logo: return QStringLiteral("Znak graficzny (logo) firmy");
    }
    return defaultPictureCaption();
}

QString defaultPictureCaption()
{
    return QStringLiteral("Zdjęcie - VORTAN DEMO");
}

int scalePercent(int step)
{
    return std::clamp(step, FirstScaleStep, LastScaleStep) * 25;
}

QSize scaledSize(const QSize &size, int step)
{
    if (size.isEmpty())
        return {};
    const int n = std::clamp(step, FirstScaleStep, LastScaleStep);
    // Integer arithmetic in 64 bits: exact halves round up, and large pictures cannot overflow.
    auto scale = [n](int length) {
        return std::max<qint64>(1, (qint64(length) * n * 2 + NaturalScaleStep) / (2 * NaturalScaleStep));
    };
    return QSize(int(scale(size.width())), int(scale(size.height())));
}

QPoint pictureFromView(const QPoint &view, int step)
{
    const int n = std::clamp(step, FirstScaleStep, LastScaleStep);
    auto map = [n](int v) { return int(qint64(v) * NaturalScaleStep / n); };
    return QPoint(map(view.x()), map(view.y()));
}

QRect pictureFromView(const QRect &view, int step, const QSize &pictureSize)
{
    if (view.isEmpty())
        return {};
    const QPoint topLeft = pictureFromView(view.topLeft(), step);
    // The exclusive corner maps as a point too, so the rectangle keeps its extent.
    const QPoint end = pictureFromView(view.topLeft() + QPoint(view.width(), view.height()), step);
    const QRect mapped(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
    return mapped.intersected(QRect(QPoint(0, 0), pictureSize));
}

QRect cropRectangle(const QPoint &start, const QPoint &end, const QSize &pictureSize)
{
    const int left = std::min(start.x(), end.x()) + 1;
    const int top = std::min(start.y(), end.y()) + 1;
    const int right = std::max(start.x(), end.x()) - 2; // exclusive
    const int bottom = std::max(start.y(), end.y()) - 2;
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top).intersected(QRect(QPoint(0, 0), pictureSize));
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar(0))
            return false;
    return true;
}

QString storedFileName(const QString &stored)
{
    const QString value = stored.trimmed();
    const qsizetype separator = std::max(value.lastIndexOf(u'/'), value.lastIndexOf(u'\\'));
    QString name = value.mid(separator + 1);
    // "C:P12.dat": a drive without a folder.
    if (name.size() > 2 && name.at(1) == u':' && name.at(0).isLetter() && name.at(0).unicode() < 128)
        name = name.mid(2);
    return isPlainFileName(name) ? name : QString();
}

PictureTarget pictureTarget(const QString &stored, const QString &imagesFolder, const QString &suggestedName)
{
    PictureTarget target;
    if (imagesFolder.trimmed().isEmpty()) {
        target.error = QStringLiteral("Nie ustawiono folderu zdjęć.");
        return target;
    }
    const QString current = PictureFile::resolve(stored, imagesFolder);
    if (!isPlainFileName(suggestedName)) {
        if (current.isEmpty()) {
            target.error = QStringLiteral("Nieprawidłowa nazwa pliku zdjęcia: ") + suggestedName;
            return target;
        }
        target.path = current;
        target.storedValue = stored;
        return target;
    }
    target.path = PictureFile::resolve(suggestedName, imagesFolder);
    if (target.path.isEmpty())
        target.path = QDir(imagesFolder).absoluteFilePath(suggestedName);
    target.storedValue = (!current.isEmpty() && current == target.path) ? stored : target.path;
    return target;
}

QString openPictureFilter(const QByteArrayList &formats)
{
    QStringList patterns;
    for (const QByteArray &format : formats) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    return QStringLiteral("Wszystkie obrazy (") + patterns.join(u' ') + u')';
}

} // namespace vortan::imaging
