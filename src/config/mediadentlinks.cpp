#include "mediadentlinks.h"

#include "core/programfolder.h"
#include "core/win1250.h"

#include <QFile>
#include <QSaveFile>

namespace vortan::config {

namespace {
constexpr int MediadentOffset = 0;
constexpr int VortanOffset = 21;
} // namespace

MediadentLinks::MediadentLinks() : m_bytes(Records * RecordSize, '\0') {}

MediadentLinks &MediadentLinks::shared()
{
    static MediadentLinks links;
    return links;
}

QString MediadentLinks::filePath()
{
    return ProgramFolder::filePath(QStringLiteral("mediadent.dat"));
}

bool MediadentLinks::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.read(Records * RecordSize + 1);
    if (bytes.size() != Records * RecordSize) {
        if (error)
            *error = QStringLiteral("Niepoprawny plik powiązanych pól MediaDent: ") + path;
        return false;
    }
    m_bytes = bytes;
    return true;
}

bool MediadentLinks::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QString MediadentLinks::name(int record, int offset) const
{
    const int at = record * RecordSize + offset;
    const int length = std::min<int>(quint8(m_bytes.at(at)), NameSize);
    return Win1250::decode(m_bytes.mid(at + 1, length));
}

void MediadentLinks::setName(int record, int offset, const QString &name)
{
    QByteArray text = Win1250::encode(name.left(NameSize));
    text.truncate(NameSize);
    const int at = record * RecordSize + offset;
    m_bytes[at] = char(text.size());
    for (int i = 0; i < NameSize; ++i)
        m_bytes[at + 1 + i] = i < text.size() ? text.at(i) : '\0';
}

QList<MediadentLinks::Link> MediadentLinks::links() const
{
    QList<Link> result;
    for (int record = 0; record < Records; ++record) {
        const QString mediadent = name(record, MediadentOffset);
        if (mediadent.isEmpty())
            break;
        result << Link{name(record, VortanOffset), mediadent};
    }
    return result;
}

bool MediadentLinks::add(const QString &vortanColumn, const QString &mediadentColumn)
{
    const int record = int(links().size());
    if (record >= Records || mediadentColumn.isEmpty())
        return false;
    setName(record, MediadentOffset, mediadentColumn);
    setName(record, VortanOffset, vortanColumn);
    return true;
}

void MediadentLinks::remove(int index)
{
    const int count = int(links().size());
    if (index < 0 || index >= count)
        return;
    m_bytes.remove(index * RecordSize, RecordSize);
    m_bytes.append(QByteArray(RecordSize, '\0'));
}

QString MediadentLinks::mediadentFor(const QString &vortanColumn) const
{
    QString found;
    for (int record = 0; record < Records; ++record)
        if (name(record, VortanOffset).compare(vortanColumn, Qt::CaseInsensitive) == 0 && !name(record, MediadentOffset).isEmpty())
            found = name(record, MediadentOffset);
    return found;
}

QString MediadentLinks::lineOf(const Link &link)
{
    return link.vortan + QStringLiteral(" <=> ") + link.mediadent;
}

} // namespace vortan::config
