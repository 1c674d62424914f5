#include "commandline.h"

namespace vortan::app {

namespace {

const QString DoctorPrefix = QStringLiteral("LEKARZ:");

std::optional<QString> doctorOf(const QString &argument)
{
    if (argument.size() > DoctorPrefix.size() && argument.toUpper().startsWith(DoctorPrefix))
        return argument.mid(DoctorPrefix.size());
    return std::nullopt;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    if (arguments.isEmpty())
        return line;
    const QString first = arguments.first();
    if (first == QLatin1String("/service")) {
        line.service = true;
        return line;
    }
    const QString upper = first.toUpper();
    if (upper == QLatin1String("?")) {
        line.help = true;
    } else if (upper == QLatin1String("ZAPIS")) {
        line.schedulePage = true;
        if (arguments.size() > 1)
            line.doctor = doctorOf(arguments.at(1));
    } else {
        line.doctor = doctorOf(first);
    }
    return line;
}

} // namespace vortan::app
