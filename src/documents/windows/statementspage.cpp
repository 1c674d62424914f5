/*
 * Lists the statements in a Qt page and edits the current one in a title field and a text box. The
 * edits are written back whenever the selection moves, and before a row is added, printed or
 * exported or an import begins. m_statements holds the list as last read, and m_shown the index
 * whose values the editors show. storeCurrent compares the editors with that entry and saves
 * through StatementList. reload rereads every row, rebuilds the list widget with its signals
 * blocked, and selects the wanted ID or else the first row.
 */
#include "statementspage.h"

#include "core/programfolder.h"
#include "core/win1250.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace vortan::documents {

StatementsPage::StatementsPage(store::RecordStore *store, QWidget *parent)
    : QWidget(parent),
      m_rules(store),
      m_search(new QLineEdit(this)),
      m_list(new QListWidget(this)),
      m_title(new QLineEdit(this)),
      m_text(new QPlainTextEdit(this)),
      m_id(new QLabel(this))
{
    setObjectName(QStringLiteral("OswiadczeniaPage"));
    auto *searchLabel = new QLabel(QStringLiteral("Szuka nazwy"), this);
    searchLabel->setBuddy(m_search);
    m_search->setToolTip(QStringLiteral("Tu wpisz początek szukanego tytułu oświadczenia"));
    // The filter lets eventFilter see Ctrl+E and Tab before the line edit handles them.
    m_search->installEventFilter(this);
    auto *add = commandButton(QStringLiteral(" Dopisz"), QString(), this);
    auto *remove = commandButton(QStringLiteral(" Usuń"), QString(), this);
    auto *print = commandButton(QStringLiteral(" Drukuj"), QString(), this);

    m_list->setObjectName(QStringLiteral("StatementList"));
    m_list->setAccessibleName(QStringLiteral("Oświadczenia"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // This matches the 60-character limit that StatementList checks, so a typed title is never
    // refused for its length.
    m_title->setMaxLength(60);
    m_title->setAccessibleName(QStringLiteral("Tytuł oświadczenia:"));
    m_text->setAccessibleName(QStringLiteral("Treść oświadczenia"));
    QFont small = m_id->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_id->setFont(small);

    auto *bar = new QHBoxLayout;
    bar->addWidget(searchLabel);
    bar->addWidget(m_search, 1);
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addWidget(print);
    auto *editor = new QFormLayout;
    editor->addRow(QStringLiteral("Tytuł oświadczenia:"), m_title);
    editor->addRow(m_text);
    editor->addRow(m_id);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(editor, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    connect(add, &QPushButton::clicked, this, &StatementsPage::addStatement);
    connect(remove, &QPushButton::clicked, this, &StatementsPage::deleteStatement);
    connect(print, &QPushButton::clicked, this, &StatementsPage::printStatement);
    connect(m_search, &QLineEdit::textEdited, this, &StatementsPage::findTyped);
    // Comparing with m_shown skips a signal for the row already on show; the old row is saved
    // before the new one is shown.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != m_shown) {
            storeCurrent();
            showStatement(m_list->currentRow());
        }
    });
}

QString StatementsPage::exchangeFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("oświadczenia.txt"));
}

void StatementsPage::activate()
{
    // Keeps the shown statement selected across the reread if it still exists; with none shown, 0
    // leads to the first row.
    reload(m_shown >= 0 && m_shown < m_statements.size() ? m_statements.at(m_shown).id : 0);
}

int StatementsPage::currentIndex() const
{
    return m_shown;
}

void StatementsPage::reload(int selectId)
{
    QString error;
    const auto statements = m_rules.all(&error);
    if (!statements) {
        Messages::error(error, this);
        return;
    }
    // On a failed read, the old list and the widget stay as they were.
    m_statements = *statements;
    // Without the block, clear and setCurrentRow would fire the row-change handler, and it would
    // save the editors against entries of the new list; showStatement is called directly instead.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    // If no row has selectId, the first row is chosen, or -1 for an empty list.
    int select = m_statements.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_statements.size(); ++i) {
        m_list->addItem(m_statements.at(i).title);
        if (m_statements.at(i).id == selectId)
            select = i;
    }
    m_list->setCurrentRow(select);
    showStatement(select);
}

void StatementsPage::showStatement(int row)
{
    m_shown = row;
    // A row outside the list, such as -1, clears and disables the editors, so nothing can be typed
    // for a statement that is not there.
    const bool any = row >= 0 && row < m_statements.size();
    m_title->setEnabled(any);
    m_text->setEnabled(any);
    m_title->setText(any ? m_statements.at(row).title : QString());
    m_text->setPlainText(any ? m_statements.at(row).text : QString());
    m_id->setText(any ? QString::number(m_statements.at(row).id) : QString());
}

bool StatementsPage::storeCurrent()
{
    // With nothing shown there is nothing to save, and this counts as success so callers carry on.
    if (m_shown < 0 || m_shown >= m_statements.size())
        return true;
    // asRead is the copy from the last read or save, so the store can compare it with the row.
    const Statement asRead = m_statements.at(m_shown);
    Statement edited = asRead;
    edited.title = m_title->text();
    edited.text = m_text->toPlainText();
    QString error;
    if (!m_rules.save(asRead, edited, &error)) {
        Messages::error(error, this);
        return false;
    }
    // After a save, the edited values become the new as-read copy and the list row takes the new
    // title.
    m_statements[m_shown] = edited;
    if (QListWidgetItem *item = m_list->item(m_shown))
        item->setText(edited.title);
    return true;
}

void StatementsPage::findTyped(const QString &text)
{
    // A blank search goes back to the first row.
    if (text.trimmed().isEmpty()) {
        m_list->setCurrentRow(m_statements.isEmpty() ? -1 : 0);
        return;
    }
    // m_statements is in the same order as the list rows, so the index it returns serves as a row.
    const int found = StatementList::find(m_statements, text);
    if (found < 0) {
        Messages::warning(QStringLiteral("Nie znaleziony!"), this);
        return;
    }
    m_list->setCurrentRow(found);
}

void StatementsPage::addStatement()
{
    // The shown statement is saved first; if that is refused, no row is added.
    if (!storeCurrent())
        return;
    QString error;
    const int id = m_rules.add(StatementList::NewTitle, StatementList::NewText, &error);
    if (!id) {
        Messages::error(error, this);
        return;
    }
    // The reread puts the new row in title order and selects it by its ID; its title is then
    // selected, so typing replaces the placeholder.
    reload(id);
    m_title->setFocus();
    m_title->selectAll();
}

void StatementsPage::deleteStatement()
{
    if (!Messages::confirm(QStringLiteral("Czy usunąć ten rekord ?"), this) || m_shown < 0
        || m_shown >= m_statements.size())
        return;
    QString error;
    // The next row's ID is taken before the delete so the selection moves to the following
    // statement; deleting the last row gives 0, which selects the first row.
    const int next = m_shown + 1 < m_statements.size() ? m_statements.at(m_shown + 1).id : 0;
    if (!m_rules.remove(m_statements.at(m_shown).id, &error)) {
        Messages::error(error, this);
        return;
    }
    m_shown = -1; // gone: nothing to write back
    // Announces the changed table by name before the page rereads it.
    emit refreshRequested(QStringLiteral("OSWIADCZENIA"));
    reload(next);
}

void StatementsPage::printStatement()
{
    // Pending edits are written first, so the printout shows the text as stored.
    if (!storeCurrent() || m_shown < 0 || m_shown >= m_statements.size())
        return;
    emit printRequested(m_statements.at(m_shown));
}

void StatementsPage::exportStatements()
{
    // An empty list writes no file; otherwise the editors are saved first, so the file carries the
    // current text.
    if (m_statements.isEmpty() || !storeCurrent())
        return;
    QSaveFile file(exchangeFilePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Win1250::encode(StatementList::exportText(m_statements))) < 0
        || !file.commit()) {
        Messages::error(QStringLiteral("Nie można zapisać pliku:\n") + exchangeFilePath(), this);
        return;
    }
    Messages::information(QStringLiteral("Eksport Oświadczeń do pliku zakończony."), this);
}

void StatementsPage::importStatements()
{
    QFile file(exchangeFilePath());
    // A missing file does nothing; the shown statement is saved before the import rereads the
    // list.
    if (!file.exists() || !storeCurrent())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Nie można odczytać pliku:\n") + exchangeFilePath(), this);
        return;
    }
    // The shown statement's ID is kept so reload can select it again among the new rows.
    const int remembered = m_shown >= 0 && m_shown < m_statements.size() ? m_statements.at(m_shown).id : 0;
    QString error;
    const auto count = m_rules.importNew(StatementList::importText(Win1250::decode(file.readAll())), &error);
    // Listeners are told only when something was added.
    if (count.added > 0)
        emit refreshRequested(QStringLiteral("OSWIADCZENIA"));
    // The page rereads even after a stopped import, because rows added before the stop are stored.
    reload(remembered);
    const QString counts = QStringLiteral("\nDodano: ") + QString::number(count.added)
                           + QStringLiteral(", pominięto (tytuł już jest na liście): ") + QString::number(count.skipped);
    // A non-empty error means the import stopped; the counts are shown with it.
    if (!error.isEmpty()) {
        Messages::error(QStringLiteral("Import Oświadczeń przerwany:\n") + error + counts, this);
        return;
    }
    Messages::information(QStringLiteral("Import Oświadczeń z pliku zakończony.") + counts, this);
}

bool StatementsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl on its own with E counts; Ctrl+Shift+E goes on to the line edit.
        if (key->key() == Qt::Key_E && key->modifiers() == Qt::ControlModifier) {
            exportStatements();
            // Returning true keeps the key from reaching the search box.
            return true;
        }
        // Tab is taken only with no modifier and an existing exchange file; otherwise it moves
        // focus as usual.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && QFile::exists(exchangeFilePath())) {
            importStatements();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vortan::documents
