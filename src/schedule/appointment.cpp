#include "appointment.h"

namespace vortan::schedule::AppointmentText {

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString shortName(const QString &surname, const QString &firstName)
{
    const QString last = surname.trimmed();
    const QString first = firstName.trimmed();
    if (last.isEmpty())
        return first.size() >= 2 ? first : QString();
    return first.isEmpty() ? last : last + QLatin1Char(' ') + first.at(0) + QLatin1Char('.');
}

QString fullName(const QString &surname, const QString &firstName)
{
    return QString(surname.trimmed() + QLatin1Char(' ') + firstName.trimmed()).trimmed();
}

QString label(const QTime &time, const QString &name, const QString &note)
{
    QString text = timeText(time);
    if (!name.isEmpty())
        text += QStringLiteral(" - ") + name;
    if (!note.trimmed().isEmpty())
        text += (name.isEmpty() ? QStringLiteral(" - \r\n") : QStringLiteral("\r\n")) + note;
    return text.left(LabelLength);
}

} // namespace vortan::schedule::AppointmentText
