#include "serialports.h"

#include <QDir>
#include <QRegularExpression>

namespace vortan::billing::SerialPorts {

QString devicePath(const QString &shown)
{
    const QString name = shown.trimmed();
#ifdef Q_OS_WIN
    return name;
#else
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS") + QString::number(match.captured(1).toInt() - 1);
    return name;
#endif
}

QStringList offered()
{
    QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
#ifndef Q_OS_WIN
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QString &name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        ports << byId.filePath(name);
    const QDir dev(QStringLiteral("/dev"));
    for (const QString &name : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System,
                                             QDir::Name))
        ports << dev.filePath(name);
#endif
    return ports;
}

} // namespace vortan::billing::SerialPorts
