#include "texturecache.h"

#include "toothdrawings.h"

#include "store/transaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>

namespace vortan::chart {

TextureCache::TextureCache(const QString &folder, Source configuration)
    : m_folder(folder), m_configuration(std::move(configuration))
{
}

TextureCache::Source TextureCache::configurationOf(const QSqlDatabase &db)
{
    return [db](const QString &name) -> QImage {
        // Only our own four names ever reach the statement.
        if (!ToothDrawings::textureNames().contains(name.toLower()))
            return {};
        store::ReadTransaction read(db);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select %1 from Cfg").arg(name.toUpper())) || !query.next())
            return {};
        return ToothDrawings::fromBitmapBytes(query.value(0));
    };
}

QString TextureCache::filePath(const QString &name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".bmp"));
}

QImage TextureCache::texture(const QString &name)
{
    if (const auto it = m_loaded.constFind(name); it != m_loaded.cend())
        return it.value();
    // Without a folder (pictures drawn for buttons) nothing is read from or written to disk.
    const QString path = m_folder.isEmpty() ? QString() : filePath(name);
    QImage image;
    if (!path.isEmpty() && QFile::exists(path))
        image = QImage(path, "BMP");
    if (image.isNull()) {
        // No file yet, or one that cannot be read: from the configuration, written for next time.
        image = m_configuration ? m_configuration(name) : QImage();
        if (!image.isNull() && !path.isEmpty()) {
            m_writeError.clear();
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(ToothDrawings::bitmapBytes(image)) < 0 || !file.commit())
                m_writeError = file.errorString();
        }
    }
    m_loaded.insert(name, image);
    return image;
}

} // namespace vortan::chart
