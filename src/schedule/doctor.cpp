/*
 * Builds the legend text from title, first name and surname, each trimmed, skipping empty ones and
 * joining the rest with single spaces.
 */
#include "doctor.h"

#include <QStringList>

namespace vortan::schedule {

QString Doctor::legendText() const
{
    QStringList parts;
    for (const QString &part : {title.trimmed(), firstName.trimmed(), name.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}

} // namespace vortan::schedule
