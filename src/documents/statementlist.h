#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::documents {

// A short statement of the "Druki" page (OSWIADCZENIA): a title and a text.
struct Statement
{
    int id = 0;
    QString title; // TYTUL
    QString text;  // TRESC
};

// The statements kept in OSWIADCZENIA, by title.
class StatementList
{
public:
    explicit StatementList(store::RecordStore *store);

    static const QString NewTitle; // "Tytuł Oświadczenia"
    static const QString NewText;  // "Treść Oświadczenia"

    std::optional<QList<Statement>> all(QString *error = nullptr) const;
    // A new statement under the next free number; its ID, or 0 with *error.
    int add(const QString &title, const QString &text, QString *error = nullptr) const;
    // Writes an edited statement, unless another workstation changed or deleted it since it was
    // read (`asRead`); a title longer than its column is refused.
    bool save(const Statement &asRead, const Statement &edited, QString *error = nullptr) const;
    bool remove(int id, QString *error = nullptr) const;

    // The first statement whose title begins with the text, ignoring letter case; -1 for none.
    static int find(const QList<Statement> &statements, const QString &beginning);

    // The exchange file "oświadczenia.txt": per statement a line "~" + title, the lines of the
    // text, an empty line.
    static QString exportText(const QList<Statement> &statements);
    // The statements of an exchange file: each begins at a line "~" + title and runs to the next
    // such line, without the blank lines that end it (blank lines inside a text are kept). Lines
    // before the first title go with it; lines after the last blank line are left out.
    static QList<Statement> importText(const QString &text);
    // Adds the imported statements whose titles (ignoring case) are not there yet. *error is set
    // when a write failed (the import then stops).
    struct ImportCount
    {
        int added = 0;
        int skipped = 0; // the title was there already
    };
    ImportCount importNew(const QList<Statement> &imported, QString *error = nullptr) const;

private:
    store::RecordStore *m_store;
};

} // namespace vortan::documents
