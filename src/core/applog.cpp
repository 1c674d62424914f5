#include "applog.h"

#include "programfolder.h"

#include <QFile>

namespace vortan {

QString AppLog::fileName()
{
    return ProgramFolder::filePath(QStringLiteral("VORTAN DEMO.log"));
}

void AppLog::write(const QString &line)
{
    ProgramFolder::ensureExists();
    QFile file(fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // a log that cannot be written must never stop the program
    file.write(line.toUtf8());
    file.write("\n");
}

} // namespace vortan
