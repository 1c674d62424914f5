#pragma once

#include <QString>

namespace vortan {

// The program's only log: "VORTAN DEMO.log" in the program folder, one line appended per entry,
// exactly as given, without date or time.
class AppLog
{
public:
    static QString fileName();
    static void write(const QString &line);
};

} // namespace vortan
