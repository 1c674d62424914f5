#include "reports/csvfile.h"

#include <QDir>
#include <QSaveFile>

namespace vortan::reports {

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString csvAmount(Money amount)
{
    const qint64 grosze = amount.roundedToGrosze().raw() / 100;
    const qint64 whole = grosze < 0 ? -grosze : grosze;
    return (grosze < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char(',')
           + QString::number(whole % 100).rightJustified(2, u'0');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(csvField(field));
    return quoted.join(u';') + QStringLiteral("\r\n");
}

bool writeCsvText(const QString &path, const QString &csv, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        file.write("\xEF\xBB\xBF");
        file.write(csv.toUtf8());
        ok = file.commit();
    }
    if (!ok && error)
        *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return ok;
}

bool writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows, QString *error)
{
    QString csv = csvLine(header);
    for (const QStringList &row : rows)
        csv += csvLine(row);
    return writeCsvText(path, csv, error);
}

} // namespace vortan::reports
