#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QVariantMap>

namespace vortan::store {

// A named, shared set of rows the data store keeps for the whole program. Windows show it through
// its model; the refresh between workstations finds datasets by the beginning of their names, so
// the name is part of the program's contract. Its rows are read whole in one short read-only
// transaction each time it opens or refreshes, so no list holds a transaction between the
// user's actions.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Query, Table };

    Dataset(const QString &name, Kind kind, const QString &sql, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    Kind kind() const { return m_kind; }
    QString sql() const { return m_sql; }
    // Later owners of a dataset give it its statement; it takes effect at the next open.
    void setSql(const QString &sql)
    {
        m_sql = sql;
        m_positional.clear();
    }
    // The table a table dataset is over (empty for a query).
    QString tableName() const { return m_table; }

    void setParameters(const QVariantMap &parameters) { m_parameters = parameters; }
    // A statement with positional "?" parameters (filters built from typed text), from now on.
    void setStatement(const QString &sql, const QVariantList &values)
    {
        m_sql = sql;
        m_parameters.clear();
        m_positional = values;
    }
    QVariantMap parameters() const { return m_parameters; }

    bool open(const QSqlDatabase &db);
    // Runs the same statement again with the same parameters; nothing happens when closed.
    bool refresh();
    void close();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_lastError; }

    QSqlQueryModel *model() { return &m_model; }

    static Dataset *table(const QString &name, const QString &table, QObject *parent);

signals:
    void refreshed();

private:
    Kind m_kind;
    QString m_sql;
    QString m_table;
    QVariantMap m_parameters;
    QVariantList m_positional;
    QSqlDatabase m_db;
    QSqlQueryModel m_model;
    bool m_open = false;
    QString m_lastError;
};

} // namespace vortan::store
