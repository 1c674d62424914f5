#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vortan::app {

// The program's arguments: "/service", "?", "ZAPIS" and "LEKARZ:" + doctor number. The first
// argument is compared in capitals, except "/service", which must be written exactly so.
struct CommandLine
{
    bool service = false;
    bool help = false;          // "?": list the arguments once the program runs
    bool schedulePage = false;  // "ZAPIS": start on the appointment book
    std::optional<QString> doctor; // the text after "LEKARZ:"

    static CommandLine parse(const QStringList &arguments); // without the program name
};

} // namespace vortan::app
