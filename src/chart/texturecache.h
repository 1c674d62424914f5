#pragma once

#include <QHash>
#include <QImage>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vortan::chart {

// The chart's fill textures ("back1_red" ...): taken from the configuration row the first time and
// kept as "<name>.bmp" in the program folder; later uses read the file. A file that is there is
// used even when the configuration holds another picture. The file is written atomically, and a
// file that cannot be decoded is replaced from the configuration row again.
class TextureCache
{
public:
    // The configuration column of that name (case-insensitive) as a picture; null when empty.
    using Source = std::function<QImage(const QString &name)>;

    // An empty folder keeps the textures in memory only.
    TextureCache(const QString &folder, Source configuration);
    // Reads the Cfg row's column.
    static Source configurationOf(const QSqlDatabase &db);

    // Null when neither the file nor the configuration holds a picture: nothing is filled then.
    QImage texture(const QString &name);
    QString filePath(const QString &name) const;
    // Why the last file could not be written; empty when it was.
    QString writeError() const { return m_writeError; }

private:
    QString m_folder;
    Source m_configuration;
    QHash<QString, QImage> m_loaded;
    QString m_writeError;
};

} // namespace vortan::chart
