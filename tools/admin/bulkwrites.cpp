#include "bulkwrites.h"

#include "store/connection.h"

#include <QFileInfo>

#include <ibase.h>

namespace vortan::admin {

namespace {
bool isLocalFile(const QString &databaseString)
{
    // "host:/path" names a server; "C:..." and plain paths are files here.
    const qsizetype colon = databaseString.indexOf(QLatin1Char(':'));
    return colon < 2 && QFileInfo(databaseString).isFile();
}
} // namespace

bool BulkWrites::setForcedWrites(const QString &databaseString, bool on, QString *error)
{
    store::Connection::prepareEnvironment();
    const QByteArray path = databaseString.toUtf8();
    const QByteArray user = store::Connection::User.toUtf8();
    const QByteArray password = store::Connection::Password.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(on ? 1 : 0));
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.constData()) != 0) {
        if (error) {
            char text[512];
            const ISC_STATUS *vector = status;
            QString message;
            while (fb_interpret(text, sizeof text, &vector) > 0)
                message += QString::fromUtf8(text) + QLatin1Char('\n');
            *error = message.trimmed();
        }
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

BulkWrites::BulkWrites(const QString &databaseString) : m_database(databaseString)
{
    m_active = isLocalFile(databaseString) && setForcedWrites(databaseString, false);
}

BulkWrites::~BulkWrites()
{
    if (m_active)
        setForcedWrites(m_database, true);
}

} // namespace vortan::admin
