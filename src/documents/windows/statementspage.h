#pragma once

#include "documents/statementlist.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace vortan::store {
class RecordStore;
}

namespace vortan::documents {

// The "Druki" page: the practice's short statements, each a title and a text, edited in place,
// found by the beginning of the title, exchanged with "oświadczenia.txt" (Ctrl+E writes it, Tab
// reads it) and printed for the current patient.
class StatementsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatementsPage(store::RecordStore *store, QWidget *parent = nullptr);

    void activate();
    // The statement in front is written when another one is chosen, the page is left, or now.
    bool storeCurrent();

    QLineEdit *searchBox() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLineEdit *titleEdit() const { return m_title; }
    QPlainTextEdit *textEdit() const { return m_text; }
    const QList<Statement> &statements() const { return m_statements; }
    int currentIndex() const;
    static QString exchangeFilePath();

signals:
    void printRequested(const documents::Statement &statement);
    void refreshRequested(const QString &prefix);

public slots:
    void reload(int selectId = 0);
    void addStatement();
    void deleteStatement();
    void printStatement();
    void exportStatements();
    void importStatements();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStatement(int row);
    void findTyped(const QString &text);

    StatementList m_rules;
    QList<Statement> m_statements;
    int m_shown = -1;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLineEdit *m_title;
    QPlainTextEdit *m_text;
    QLabel *m_id;
};

} // namespace vortan::documents
