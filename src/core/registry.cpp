#include "registry.h"

#include "inifile.h"
#include "programfolder.h"

namespace vortan {

const QString Registry::LocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE\\");
const QString Registry::CurrentUser = QStringLiteral("HKEY_CURRENT_USER\\");

namespace {

IniFile file()
{
    return IniFile::inFolder(ProgramFolder::path(), QStringLiteral("registry.ini"));
}

std::optional<QString> raw(const QString &key, const QString &name)
{
    const IniFile ini = file();
    if (!ini.contains(key, name))
        return std::nullopt;
    return ini.value(key, name);
}

} // namespace

QString Registry::filePath()
{
    return file().path();
}

bool Registry::keyExists(const QString &key)
{
    const IniFile ini = file();
    if (!ini.exists())
        return false;
    // An empty section still opens: look for its header among the lines, read as any section
    // header is read (blanks inside the brackets and text after "]" do not count).
    for (const QString &line : ini.lines()) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1Char('['))
            && text.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> Registry::string(const QString &key, const QString &name)
{
    return raw(key, name);
}

std::optional<quint32> Registry::dword(const QString &key, const QString &name)
{
    const std::optional<QString> value = raw(key, name);
    if (!value || !value->startsWith(QLatin1String("dword:"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const quint32 number = value->mid(6).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

std::optional<QByteArray> Registry::binary(const QString &key, const QString &name)
{
    const std::optional<QString> value = raw(key, name);
    if (!value || !value->startsWith(QLatin1String("hex:"), Qt::CaseInsensitive))
        return std::nullopt;
    QByteArray bytes;
    const QString list = value->mid(4).trimmed();
    if (list.isEmpty())
        return bytes;
    for (const QString &part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.trimmed().toUInt(&ok, 16);
        if (!ok || byte > 0xff)
            return std::nullopt;
        bytes.append(char(byte));
    }
    return bytes;
}

bool Registry::setString(const QString &key, const QString &name, const QString &value)
{
    IniFile ini = file();
    return ini.setValue(key, name, value);
}

bool Registry::setDword(const QString &key, const QString &name, quint32 value)
{
    return setString(key, name, QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0')));
}

bool Registry::setBinary(const QString &key, const QString &name, const QByteArray &value)
{
    QStringList parts;
    for (char byte : value)
        parts << QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    return setString(key, name, QStringLiteral("hex:") + parts.join(QLatin1Char(',')));
}

} // namespace vortan
