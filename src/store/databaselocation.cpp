#include "databaselocation.h"

#include <QRegularExpression>

namespace vortan::store {

const QString DatabaseLocation::FileName = QStringLiteral("vortan.fdb");

namespace {

bool isDrivePath(const QString &path)
{
    return path.size() >= 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':');
}

QChar separatorOf(const QString &path)
{
    return path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')) ? QLatin1Char('\\')
                                                                                : QLatin1Char('/');
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + separatorOf(folder);
}

} // namespace

DatabaseLocation DatabaseLocation::fromIniValue(const QString &value)
{
    DatabaseLocation location;
    QString rest = value.trimmed();
    if (rest.isEmpty())
        return location;

    // A server name is at least two characters long; one letter and a colon is a drive.
    static const QRegularExpression serverPrefix(QStringLiteral("^([^:/\\\\]{2,}):(.+)$"));
    const auto match = serverPrefix.match(rest);
    if (match.hasMatch()) {
        location.m_server = match.captured(1).trimmed();
        rest = match.captured(2).trimmed();
        if (rest.startsWith(QLatin1Char('\\')) && !isDrivePath(rest.mid(1)))
            rest.replace(QLatin1Char('\\'), QLatin1Char('/')); // "IP:\PATH" names a path on our server
    }
    if (rest.endsWith(FileName, Qt::CaseInsensitive)) // tolerate a value that already names the file
        rest.chop(FileName.size());
    location.m_folder = withTrailingSeparator(rest);
    return location;
}

DatabaseLocation DatabaseLocation::embeddedFolder(const QString &folder)
{
    DatabaseLocation location;
    location.m_folder = withTrailingSeparator(folder);
    return location;
}

QString DatabaseLocation::connectionString() const
{
    if (isEmpty())
        return {};
    const QString file = m_folder + FileName;
    return isServer() ? m_server + QLatin1Char(':') + file : file;
}

QString DatabaseLocation::iniValue() const
{
    if (isEmpty())
        return {};
    return isServer() ? m_server + QLatin1Char(':') + m_folder : m_folder;
}

QString DatabaseLocation::localFilePath() const
{
    return isServer() ? QString() : m_folder + FileName;
}

} // namespace vortan::store
