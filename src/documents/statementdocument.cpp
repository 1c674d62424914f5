#include "statementdocument.h"

#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace vortan::documents {

std::optional<StatementPatient> readStatementPatient(const QSqlDatabase &db, int patientId, QString *error)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select NAZWISKO, IMIE, PESEL, KOD, MIASTO, ADRES from PACJENCI where ID = ?"));
    query.addBindValue(patientId);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return StatementPatient{patientId,
                            query.value(0).toString().trimmed(),
                            query.value(1).toString().trimmed(),
                            query.value(2).toString().trimmed(),
                            query.value(3).toString().trimmed(),
                            query.value(4).toString().trimmed(),
                            query.value(5).toString().trimmed()};
}

} // namespace vortan::documents

namespace vortan::documents::StatementDocument {

QString rtfText(const QString &value)
{
    QString result;
    for (const QChar c : value) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            result += u'\\';
            result += c;
        } else if (c.unicode() < 0x80) {
            result += c;
        } else {
            // RTF counts \u in signed 16-bit numbers; "?" stands in for readers without Unicode.
            result += QStringLiteral("\\u") + QString::number(qint16(c.unicode())) + u'?';
        }
    }
    return result;
}

QString addressOf(const StatementPatient &patient)
{
    return patient.postcode + u' ' + patient.city + QStringLiteral(", ") + patient.address;
}

QString fill(const QString &document, const StatementPatient &patient)
{
    // One pass from left to right, so data that happen to contain a placeholder stay as they are.
    const std::pair<QString, QString> placeholders[] = {{QStringLiteral("~NAZWISKO"), rtfText(patient.surname)},
                                                        {QStringLiteral("~IMIE"), rtfText(patient.firstName)},
                                                        {QStringLiteral("~PESEL"), rtfText(patient.pesel)},
                                                        {QStringLiteral("~ADRES"), rtfText(addressOf(patient))}};
    QString text;
    for (qsizetype at = 0; at < document.size();) {
        bool replaced = false;
        if (document.at(at) == u'~')
            for (const auto &[placeholder, value] : placeholders)
                if (QStringView(document).mid(at).startsWith(placeholder)) {
                    text += value;
                    at += placeholder.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            text += document.at(at++);
    }
    return text;
}

QString fileName(const StatementPatient &patient)
{
    QString name = QStringLiteral("Oświadczenie do podpisu - ") + patient.surname.trimmed() + u' '
                   + patient.firstName.trimmed() + QStringLiteral(".rtf");
    // A name never leads out of the patient's folder.
    name.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(0), u'_');
    return name;
}

int lineCount(const QString &document)
{
    if (document.isEmpty())
        return 0;
    QString text = document;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return int(text.count(u'\n')) + 1;
}

bool canGenerate(const QString &document)
{
    return lineCount(document) >= 2;
}

} // namespace vortan::documents::StatementDocument
