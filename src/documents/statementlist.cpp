/*
 * Reads and writes the OSWIADCZENIA rows through the record store and turns them into and out of
 * the exchange file's text. all returns every row ordered by title then ID. add, save and remove
 * each change one row, and save hands the store the values as read, so a row changed meanwhile is
 * refused. exportText and importText are pure and work only on lists. importNew joins the two
 * sides: it reads the stored titles once, then adds each imported statement whose case-folded
 * title is not there yet. Errors travel back through the optional QString pointer, which fail sets
 * when it is given.
 */
#include "statementlist.h"

#include "store/recordstore.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QSet>

#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

namespace vortan::documents {

// These are the placeholder title and text that the page's add button gives a fresh row.
const QString StatementList::NewTitle = QStringLiteral("Tytuł Oświadczenia");
const QString StatementList::NewText = QStringLiteral("Treść Oświadczenia");

namespace {

// This is the longest title, in characters, that add and save accept; the page's title field is
// capped at the same 60.
constexpr int TitleLength = 60;

// Stores the message only when the caller passed a pointer, and always returns false, so callers
// can write return fail(...) or result.ok() || fail(...).
bool fail(const QString &message, QString *error)
{
    if (error)
        *error = message;
    return false;
}

// Returns an empty string when the title fits, and callers test isEmpty: a 60-character title
// gives an empty string, a 61-character one gives the message.
QString titleProblem(const QString &title)
{
    if (title.size() > TitleLength)
        return QStringLiteral("Tytuł oświadczenia może mieć najwyżej %1 znaków.").arg(TitleLength);
    return {};
}

} // namespace

StatementList::StatementList(store::RecordStore *store) : m_store(store) {}

std::optional<QList<Statement>> StatementList::all(QString *error) const
{
    // It is declared before the query, so its scope spans the query and the whole row loop.
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    // Rows are read once, in order, so a forward-only cursor is enough.
    query.setForwardOnly(true);
    // The ID after TYTUL keeps equal titles in a fixed order, so find and the page's row indexes
    // stay stable across reloads.
    if (!query.exec(QStringLiteral("select ID, TYTUL, TRESC from OSWIADCZENIA order by TYTUL, ID"))) {
        fail(query.lastError().text(), error);
        return std::nullopt;
    }
    QList<Statement> statements;
    while (query.next())
        statements << Statement{query.value(0).toInt(), query.value(1).toString(), store::textOf(query.value(2))};
    return statements;
}

int StatementList::add(const QString &title, const QString &text, QString *error) const
{
    // The title length is checked before the database is touched; 0 is the failure value, so
    // callers test the returned ID itself.
    if (const QString problem = titleProblem(title); !problem.isEmpty()) {
        fail(problem, error);
        return 0;
    }
    const store::WriteResult result =
        m_store->insert(QStringLiteral("OSWIADCZENIA"), {{QStringLiteral("TYTUL"), title}, {QStringLiteral("TRESC"), text}});
    if (!result.ok()) {
        fail(result.message, error);
        return 0;
    }
    return result.id;
}

bool StatementList::save(const Statement &asRead, const Statement &edited, QString *error) const
{
    // An unchanged statement is not written at all, so leaving a row untouched never needs the
    // database.
    if (asRead.title == edited.title && asRead.text == edited.text)
        return true;
    if (const QString problem = titleProblem(edited.title); !problem.isEmpty())
        return fail(problem, error);
    // The table keeps no stamp: the values as read are the condition.
    store::RowUpdate update(QStringLiteral("OSWIADCZENIA"), asRead.id,
                            {{QStringLiteral("TYTUL"), edited.title}, {QStringLiteral("TRESC"), edited.text}}, {});
    // Both columns form the condition, so a change to either of them elsewhere makes this write
    // fail, and its message reaches *error.
    update.valuesWhenRead = {{QStringLiteral("TYTUL"), asRead.title}, {QStringLiteral("TRESC"), asRead.text}};
    const store::WriteResult result = m_store->update(update);
    // Returns true on success; otherwise fail stores the message and returns the false.
    return result.ok() || fail(result.message, error);
}

bool StatementList::remove(int id, QString *error) const
{
    QSqlDatabase db = m_store->database();
    // The delete runs inside a write transaction that is committed only after exec succeeds; a
    // failed exec returns before commit.
    store::WriteTransaction transaction(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from OSWIADCZENIA where ID = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return fail(query.lastError().text(), error);
    // A failed commit also reports through error and returns false.
    return transaction.commit(error);
}

int StatementList::find(const QList<Statement> &statements, const QString &beginning)
{
    // The search text is trimmed, and the lowest matching index wins, so the list's title order
    // decides between titles that share a beginning.
    const QString wanted = beginning.trimmed();
    for (int i = 0; i < statements.size(); ++i)
        if (statements.at(i).title.startsWith(wanted, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString StatementList::exportText(const QList<Statement> &statements)
{
    QString text;
    for (const Statement &statement : statements) {
        // Title "A" with the text "x\ny" gives "~A\r\nx\r\ny\r\n\r\n"; an empty text gives
        // "~A\r\n\r\n".
        text += u'~' + statement.title + QStringLiteral("\r\n");
        QString body = statement.text;
        // Line ends are made LF first, so a text with CRLF or with bare LF comes out as CRLF lines
        // either way.
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // An empty text adds no line, so its block is only the title line and the separator.
        if (!body.isEmpty())
            text += body.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

QList<Statement> StatementList::importText(const QString &text)
{
    QString all = text;
    // Making every line end LF lets one split handle a file with CRLF or LF endings.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = all.split(u'\n');
    // What follows the last blank line is an unfinished block and is left out.
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().isEmpty())
            end = i;

    QList<Statement> result;
    // Only non-blank lines are collected here; the first title line takes them as the start of its
    // body.
    QStringList carried; // lines before the first title go with it
    QStringList body;
    bool open = false;
    // finish closes the last statement in result, so it is called only while open is true, and
    // then result is not empty.
    const auto finish = [&] {
        // A statement ends before the blank lines that separate it from the next one; blank lines
        // inside its text stay.
        while (!body.isEmpty() && body.last().trimmed().isEmpty())
            body.removeLast();
        // Body lines are joined with CRLF.
        result.last().text = body.join(QStringLiteral("\r\n"));
        body.clear();
    };
    for (qsizetype i = 0; i <= end; ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u'~')) {
            if (open)
                finish();
            // The title is whatever follows "~", trimmed; the ID stays 0, and importNew passes
            // only the title and text on to add.
            result << Statement{0, line.mid(1).trimmed(), {}};
            // Only the first title finds anything in carried; it is cleared right after.
            body = carried;
            carried.clear();
            open = true;
        } else if (open) {
            body << line;
        } else if (!line.trimmed().isEmpty()) {
            carried << line;
        }
    }
    if (open)
        finish();
    return result;
}

StatementList::ImportCount StatementList::importNew(const QList<Statement> &imported, QString *error) const
{
    ImportCount count;
    // The stored list is read once; if that read fails, zero counts come back with *error set by
    // all.
    const auto existing = all(error);
    if (!existing)
        return count;
    QSet<QString> titles;
    for (const Statement &statement : *existing)
        titles.insert(statement.title.toCaseFolded());
    for (const Statement &statement : imported) {
        if (titles.contains(statement.title.toCaseFolded())) {
            ++count.skipped;
            continue;
        }
        // The first failed add stops the import: the counts so far are returned, and *error holds
        // add's message, whether for a title that is too long or a failed write.
        if (!add(statement.title, statement.text, error))
            return count;
        // The new title joins the set, so a repeat within the same file is skipped too: two "~A"
        // blocks give one added and one skipped.
        titles.insert(statement.title.toCaseFolded());
        ++count.added;
    }
    return count;
}

} // namespace vortan::documents
