/*
 * Nests transactions per connection. The outermost Transaction on a connection starts a real
 * Firebird transaction with a lock timeout, and later ones only join it by raising a shared depth.
 * The map of running transactions is keyed by connection name. An inner rollback dooms the whole
 * transaction, so the outermost commit then rolls back and reports why. A destroyed, still-active
 * Transaction ends itself: a read commits, a write rolls back.
 */
#include "transaction.h"

#include "firebirdtransaction.h"

#include <QHash>
#include <QSqlError>

namespace vortan::store {

namespace {

// The transaction running on each connection: everything runs on the window's thread, and
// a connection has at most one transaction at a time.
struct Running
{
    Transaction::Kind kind;
    int depth = 0;
    bool doomed = false;    // a joined part was rolled back
    QString doomedBecause;
};

// A function-local static, created on first use. Entries live from the outermost begin until its
// end.
QHash<QString, Running> &running()
{
    static QHash<QString, Running> connections;
    return connections;
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db, Kind kind) : m_db(db), m_kind(kind)
{
    const QString name = m_db.connectionName();
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("Brak połączenia z bazą danych.");
        return;
    }
    auto it = running().find(name);
    if (it != running().end()) {
        // A write may not join a read. m_active stays false, so a later commit() returns this
        // message.
        if (it->kind == Kind::Read && kind == Kind::Write) {
            m_error = QStringLiteral("Zapis nie może się zacząć w trakcie odczytu.");
            return;
        }
        // Joining opens nothing on the server; the outermost object alone commits or rolls back.
        ++it->depth;
        m_active = true;
        return;
    }
    const auto mode = kind == Kind::Read ? FirebirdTransaction::Mode::ReadOnly
                                         : FirebirdTransaction::Mode::ReadWrite;
    if (!FirebirdTransaction::begin(m_db, mode, LockTimeoutSeconds, &m_error))
        return;
    running().insert(name, Running{kind, 1, false, QString()});
    m_active = true;
    m_outermost = true;
}

Transaction::~Transaction()
{
    if (m_active)
        end(m_kind == Kind::Read); // a read keeps nothing anyway; ending it by commit is cheapest
}

bool Transaction::commit(QString *error)
{
    if (!m_active) {
        if (error)
            *error = m_error;
        return false;
    }
    const QString name = m_db.connectionName();
    if (!m_outermost) {
        end(true);
        return true;
    }
    // The doom check comes before any server commit, so a rolled-back inner part turns the outer
    // commit into a rollback carrying the inner reason.
    const Running state = running().value(name);
    if (state.doomed) {
        end(false);
        m_error = state.doomedBecause;
        if (error)
            *error = m_error;
        return false;
    }
    // The entry is removed before committing, so the connection is free for a new outermost
    // transaction whether the commit succeeds or fails. A failed commit is rolled back.
    m_active = false;
    running().remove(name);
    if (!m_db.commit()) {
        m_error = m_db.lastError().text();
        m_db.rollback();
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

void Transaction::rollback()
{
    if (m_active)
        end(false);
}

void Transaction::end(bool keep)
{
    m_active = false;
    const QString name = m_db.connectionName();
    auto it = running().find(name);
    if (it == running().end())
        return;
    // An inner end only lowers the depth. The first inner rollback dooms the transaction, and
    // later ones keep that first reason.
    if (!m_outermost) {
        --it->depth;
        if (!keep && !it->doomed) {
            it->doomed = true;
            it->doomedBecause = QStringLiteral("Zapis został przerwany.");
        }
        return;
    }
    running().erase(it);
    if (keep)
        m_db.commit();
    else
        m_db.rollback();
}

} // namespace vortan::store
