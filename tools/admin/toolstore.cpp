#include "toolstore.h"

#include "databasetarget.h"

#include "store/connection.h"

namespace vortan::admin {

ToolConnection::ToolConnection(const QString &name, const QString &databaseString) : m_name(name)
{
    QString error;
    m_db = store::Connection::open(name, databaseString, &error);
    if (!m_db.isOpen())
        m_failure = connectionFailure(databaseString, error);
}

ToolConnection::~ToolConnection()
{
    m_db = QSqlDatabase();
    store::Connection::close(m_name);
}

} // namespace vortan::admin
