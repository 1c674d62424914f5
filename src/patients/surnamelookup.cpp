#include "surnamelookup.h"

#include "polishupper.h"

#include "core/win1250.h"
#include "store/schema.h"
#include "store/transaction.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QAbstractItemModel>

#include <optional>

namespace vortan::patients {

namespace {

const QString Surname = QStringLiteral("NAZWISKO");

int surnameWidth()
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
    const store::TableDef *table = store::Schema::table(QStringLiteral("PACJENCI"));
    const store::ColumnDef *def = table ? table->column(Surname) : nullptr;
    const auto match = varchar.match(def ? def->type : QString());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Tells whether a stored surname sorts at or after the text in the list's order: the database
// compares, in the register's collation, exactly as its ORDER BY UPPER(NAZWISKO) does.
class SortsFrom
{
public:
    SortsFrom(const QSqlDatabase &db, const QString &text, int width) : m_query(db), m_text(text)
    {
        m_query.setForwardOnly(true);
        m_prepared = m_query.prepare(
            QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE"
                           " UPPER(CAST(? AS VARCHAR(%1) CHARACTER SET WIN1250) COLLATE PXW_PLK)"
                           " >= CAST(? AS VARCHAR(%1) CHARACTER SET WIN1250) COLLATE PXW_PLK")
                .arg(width));
    }

    // Empty when the database could not answer.
    std::optional<bool> operator()(const QVariant &surname)
    {
        if (!m_prepared)
            return std::nullopt;
        if (surname.isNull())
            return false; // patients without a surname come first
        m_query.bindValue(0, surname.toString());
        m_query.bindValue(1, m_text);
        if (!m_query.exec())
            return std::nullopt;
        const bool after = m_query.next();
        m_query.finish();
        return after;
    }

private:
    QSqlQuery m_query;
    QString m_text;
    bool m_prepared = false;
};

// Whether any patient of the register has such a surname. Empty when the database could not say.
std::optional<bool> anySurnameStartingWith(const QSqlDatabase &db, const QString &prefix)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // STARTING WITH compares the characters themselves, like QString::startsWith.
    if (!query.prepare(QStringLiteral("SELECT FIRST 1 1 FROM PACJENCI WHERE UPPER(NAZWISKO) STARTING WITH ?")))
        return std::nullopt;
    query.addBindValue(prefix);
    if (!query.exec())
        return std::nullopt;
    return query.next();
}

} // namespace

int firstRowWithSurnameStartingWith(const QAbstractItemModel *list, int surnameColumn, const QSqlDatabase &db,
                                    const QString &typed)
{
    const int count = list->rowCount();
    if (surnameColumn < 0 || surnameColumn >= list->columnCount() || count == 0)
        return -1;
    const QString prefix = polishUpper(typed);
    const auto surnameAt = [&](int row) { return list->index(row, surnameColumn).data(); };
    const auto scanFrom = [&](int row) {
        for (; row < count; ++row)
            if (polishUpper(surnameAt(row).toString()).startsWith(prefix))
                return row;
        return -1;
    };

    const int width = surnameWidth();
    if (prefix.isEmpty() || width <= 0)
        return scanFrom(0);
    if (prefix.size() > width || !Win1250::canEncode(prefix))
        return -1; // no stored surname can begin with it

    store::ReadTransaction read(db);
    // The list shows the register (or a part of it) as it was read: a patient another workstation
    // has renamed since is gone from it at the next refresh, which follows such a change.
    const std::optional<bool> any = anySurnameStartingWith(db, prefix);
    if (!any)
        return scanFrom(0); // the database could not say: the slow way
    if (!*any)
        return -1;

    // A surname beginning with the text never sorts before the text itself, so every row before
    // the first one sorting at or after the text is no match; the list is in that order.
    SortsFrom sortsFrom(db, prefix, width);
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const std::optional<bool> after = sortsFrom(surnameAt(middle));
        if (!after)
            return scanFrom(0);
        if (*after)
            high = middle;
        else
            low = middle + 1;
    }
    // Usually that very row; a surname differing from the text only in an accent the collation
    // weighs after the letters (U and Ü) may stand between.
    return scanFrom(low);
}

} // namespace vortan::patients
