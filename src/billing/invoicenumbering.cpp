#include "invoicenumbering.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vortan::billing::Numbering {

QChar modeOf(const QString &setting)
{
    const QString trimmed = setting.trimmed();
    return !trimmed.isEmpty() && trimmed.at(0).toUpper() == u'M' ? QChar(u'M') : QChar(u'R');
}

Period periodOf(QChar mode, const QDate &date)
{
    if (mode == u'M') {
        const QDate first(date.year(), date.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
}

QString codeText(int number)
{
    return QString::number(number).rightJustified(10, u' ');
}

int codeValue(const QString &code)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

QString patternOf(const QString &mask)
{
    return mask.trimmed().isEmpty() ? QStringLiteral("N/RRRR") : mask;
}

QString affixOf(const QString &setting)
{
    return setting.size() < 2 ? QString() : setting;
}

QString format(const QString &pattern, int number, const QDate &issueDate, const QString &prefix,
               const QString &suffix)
{
    QString result;
    const auto startsWith = [&pattern](qsizetype at, QLatin1StringView token) {
        return pattern.mid(at, token.size()).compare(token, Qt::CaseInsensitive) == 0;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        if (startsWith(i, QLatin1StringView("RRRR"))) {
            result += QString::number(issueDate.year()).rightJustified(4, u'0');
            i += 4;
        } else if (startsWith(i, QLatin1StringView("MM"))) {
            result += QString::number(issueDate.month()).rightJustified(2, u'0');
            i += 2;
        } else if (startsWith(i, QLatin1StringView("PR"))) {
            result += prefix;
            i += 2;
        } else if (startsWith(i, QLatin1StringView("SF"))) {
            result += suffix;
            i += 2;
        } else if (startsWith(i, QLatin1StringView("N"))) {
            result += QString::number(number);
            i += 1;
        } else {
            result += pattern.at(i);
            i += 1;
        }
    }
    return result;
}

std::optional<int> nextNumber(const QSqlDatabase &db, QChar mode, const QDate &issueDate, QString *error)
{
    const Period period = periodOf(mode, issueDate);
    int greatest = 0;
    // Walked down the descending CODENUMBER index, the period picked by the date index: the first
    // code in the program's own form (a number right-aligned in 10 characters) is the greatest of
    // its kind. Codes in any other form (typed by hand, brought from elsewhere) sort before it
    // and are counted as numbers on the way.
    for (const char *column : {"DATASPRZEDAZY", "DATAWYSTAWIENIA"}) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("select CODENUMBER from FAKTURY where %1 >= ? and %1 <= ? and CODENUMBER > '' "
                                     "order by CODENUMBER desc")
                          .arg(QLatin1String(column)));
        query.addBindValue(period.first);
        query.addBindValue(period.last);
        if (!query.exec()) {
            if (error)
                *error = query.lastError().text();
            return std::nullopt;
        }
        while (query.next()) {
            const QString code = query.value(0).toString();
            greatest = std::max(greatest, codeValue(code));
            if (code.size() == 10 && code.at(0) == u' ' && codeValue(code) > 0)
                break;
        }
    }
    return greatest + 1;
}

} // namespace vortan::billing::Numbering
