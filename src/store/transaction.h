#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vortan::store {

// The one place that decides how the program works in transactions. Two kinds:
// - a read: read-only, read committed, not waiting for locks. It ends when the reading ends, so a
//   workstation left alone holds no transaction at all;
// - a write: read committed, waiting a few seconds at most for a row another workstation is
//   writing, then failing with a clear message instead of hanging. Everything written between the
//   beginning and commit() is kept together or not at all.
// A transaction begun inside another one of the same connection joins it: reads inside a write
// see what the write has done, and only the outermost commits. A write cannot be begun inside a
// read (the outer read would have to end first).
// Without commit() a write rolls back when it goes out of scope; a read simply ends.
class Transaction
{
public:
    enum class Kind { Read, Write };

    Transaction(const QSqlDatabase &db, Kind kind);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begun (or joined); when false, error() says why.
    bool isActive() const { return m_active; }
    QString error() const { return m_error; }

    // Keeps what was written. A joined transaction leaves that to the outermost one. Returns false
    // (and rolls back) when the database refuses, or when a joined part was rolled back.
    bool commit(QString *error = nullptr);
    // Throws away what was written; a joined part makes the whole transaction fail.
    void rollback();

    // How long a write waits for a row another workstation is writing.
    static constexpr int LockTimeoutSeconds = 5;

private:
    void end(bool keep);

    QSqlDatabase m_db;
    Kind m_kind;
    bool m_active = false;
    bool m_outermost = false;
    QString m_error;
};

// Reads that belong together: one consistent look, ended when the scope ends.
class ReadTransaction : public Transaction
{
public:
    explicit ReadTransaction(const QSqlDatabase &db) : Transaction(db, Kind::Read) {}
};

// Writes that belong together: commit() keeps them, anything else throws them away.
class WriteTransaction : public Transaction
{
public:
    explicit WriteTransaction(const QSqlDatabase &db) : Transaction(db, Kind::Write) {}
};

} // namespace vortan::store
