#pragma once

#include "store/datastore.h"

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

namespace vortan::admin {

// The record rules of the data store (IDs, stamps) over the tool's own connection; a tool never
// asks anybody anything, so questions are answered "no" and errors go to the caller.
class ToolStore : public store::DataStore
{
public:
    explicit ToolStore(const QSqlDatabase &db) : store::DataStore(&m_ui), m_db(db) {}
    QSqlDatabase database() const override { return m_db; }

private:
    class NoUi : public store::StoreUi
    {
    public:
        std::optional<QString> askDatabaseFolder() override { return std::nullopt; }
        void showError(const QString &) override {}
    };
    NoUi m_ui; // only its address is kept while the base is built
    QSqlDatabase m_db;
};

// A named connection of the tool for the length of one command; closed when it goes out of scope.
class ToolConnection
{
public:
    ToolConnection(const QString &name, const QString &databaseString);
    ~ToolConnection();
    ToolConnection(const ToolConnection &) = delete;
    ToolConnection &operator=(const ToolConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    // Why the connection failed, with the advice the program gives.
    QString failure() const { return m_failure; }
    QSqlDatabase database() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_failure;
};

} // namespace vortan::admin
