#include "patientlistquery.h"

#include "polishupper.h"

#include "core/win1250.h"
#include "store/schema.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace vortan::patients {

namespace {

QString selectFrom()
{
    return QStringLiteral("SELECT ") + QLatin1String(PatientListColumns) + QStringLiteral("\nFROM PACJENCI");
}

const QString UsualOrder = QStringLiteral("ORDER BY UPPER(NAZWISKO), UPPER(IMIE)");

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Width of a text column of PACJENCI.
int widthOf(const QString &column)
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
    const store::TableDef *table = store::Schema::table(QStringLiteral("PACJENCI"));
    const store::ColumnDef *def = table ? table->column(column) : nullptr;
    const auto match = varchar.match(def ? def->type : QString());
    Q_ASSERT(match.hasMatch());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Typed text that no stored value can hold: longer than the column, or with a character that
// Windows-1250 has not. Such text is not sent at all (the database would refuse a parameter
// longer than the column or one it cannot convert); its condition is one that never holds.
bool cannotBeStored(const QString &text, int width)
{
    return text.size() > width || !Win1250::canEncode(text);
}

const QString Never = QStringLiteral("1 = 0");

PatientListQuery withConditions(const QStringList &conditions, const QVariantList &values)
{
    PatientListQuery query;
    query.sql = selectFrom();
    if (!conditions.isEmpty())
        query.sql += QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral("\nAND "));
    query.sql += QLatin1Char('\n') + UsualOrder;
    query.values = values;
    query.usedCondition = !conditions.isEmpty();
    return query;
}

} // namespace

bool PatientListQuery::prepare(QSqlQuery &query) const
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return true;
}

QString patientListStatement()
{
    return selectFrom() + QLatin1Char('\n') + UsualOrder;
}

PatientListQuery allPatients()
{
    PatientListQuery query;
    query.sql = patientListStatement();
    return query;
}

bool inUsualOrder(const QString &sql)
{
    return sql.endsWith(QLatin1Char('\n') + UsualOrder);
}

PatientListQuery nameFilter(const QString &surname, const QString &firstName)
{
    // STARTING WITH takes its operand literally: a quote, '%' or '_' typed into the field is just
    // a character of the prefix. Both sides are upper-cased the same way (see polishUpper).
    // The parameter takes the column's type, so the index on UPPER(column) serves the filter.
    QStringList conditions;
    QVariantList values;
    const auto prefix = [&](const QString &column, const QString &text) {
        if (isBlank(text))
            return;
        if (cannotBeStored(text, widthOf(column))) {
            conditions << Never;
            return;
        }
        conditions << QStringLiteral("UPPER(%1) STARTING WITH ?").arg(column);
        values << polishUpper(text);
    };
    prefix(QStringLiteral("NAZWISKO"), surname);
    prefix(QStringLiteral("IMIE"), firstName);
    return withConditions(conditions, values);
}

PatientListQuery sorted(SortKey key, bool descending)
{
    if (key == SortKey::SurnameFirstName && !descending)
        return allPatients();
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    const QString surname = QStringLiteral("UPPER(NAZWISKO)") + direction;
    const QString firstName = QStringLiteral("UPPER(IMIE)") + direction;
    PatientListQuery query;
    query.sql = selectFrom() + QStringLiteral("\nORDER BY ")
                + (key == SortKey::SurnameFirstName ? surname + QStringLiteral(", ") + firstName
                                                    : firstName + QStringLiteral(", ") + surname);
    return query;
}

void SortState::click(SortKey key)
{
    m_descending = m_key == key && !m_descending;
    m_key = key;
}

PatientListQuery SortState::query() const
{
    return sorted(m_key.value_or(SortKey::SurnameFirstName), m_descending);
}

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

PatientListQuery search(const SearchCriteria &criteria)
{
    QStringList conditions;
    QVariantList values;
    // One "contains" condition over one or more columns (any of them may hold the text). A LIKE
    // parameter would take the column's width, which "%" + text + "%" with its escapes may exceed
    // though the text fits: the pattern is cast to a width that always holds it.
    const auto contains = [&](const QStringList &columns, int width, const QString &typed) {
        const QString text = typed.trimmed();
        if (text.isEmpty())
            return;
        if (cannotBeStored(text, width)) {
            conditions << Never;
            return;
        }
        QStringList alternatives;
        for (const QString &column : columns) {
            alternatives << QStringLiteral("%1 LIKE CAST(? AS VARCHAR(%2) CHARACTER SET WIN1250) ESCAPE '\\'")
                                .arg(column)
                                .arg(2 * width + 2);
            values << containsPattern(text);
        }
        conditions << (alternatives.size() == 1 ? alternatives.first()
                                                : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    };
    const auto field = [&](const char *name, const QString &typed) {
        const QString column = QString::fromLatin1(name);
        contains({column}, widthOf(column), typed);
    };

    field("NAZWISKO", criteria.surname);
    field("IMIE", criteria.firstName);
    field("ADRES", criteria.address);
    field("MIASTO", criteria.town);
    contains({QStringLiteral("TELEFON1"), QStringLiteral("TELEFON2")},
             std::max(widthOf(QStringLiteral("TELEFON1")), widthOf(QStringLiteral("TELEFON2"))), criteria.telephone);
    field("EMAIL", criteria.email);
    field("PESEL", criteria.pesel);
    field("NIP", criteria.nip);
    if (criteria.system) {
        // The numbers compare as text, like every other field of the window: the typed digits
        // must be contained in the number written in decimal. Text that is no number then simply
        // matches nothing instead of failing the statement with a conversion error.
        switch (*criteria.system) {
        case PatientNumberSystem::Rsv:
        case PatientNumberSystem::Gendex:
        case PatientNumberSystem::TrophyKodak:
            field("ADDITIONAL", criteria.number);
            break;
        case PatientNumberSystem::Mediadent:
            contains({QStringLiteral("CAST(RECID AS VARCHAR(11) CHARACTER SET WIN1250)")}, 11, criteria.number);
            break;
        case PatientNumberSystem::DrSuni:
            contains({QStringLiteral("CAST(ID AS VARCHAR(11) CHARACTER SET WIN1250)")}, 11, criteria.number);
            break;
        }
    }
    return withConditions(conditions, values);
}

} // namespace vortan::patients
