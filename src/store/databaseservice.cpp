#include "databaseservice.h"

#include "connection.h"
#include "firebirdstatus.h"

#include <QRegularExpression>

#include <ibase.h>

namespace vortan::store {

namespace {

void appendText(QByteArray &block, char tag, const QByteArray &text)
{
    block.append(tag);
    const quint16 length = quint16(text.size());
    block.append(char(length & 0xff)).append(char(length >> 8));
    block.append(text);
}

void appendNumber(QByteArray &block, char tag, quint32 value)
{
    block.append(tag);
    for (int shift = 0; shift < 32; shift += 8)
        block.append(char((value >> shift) & 0xff));
}

// One attachment to the service manager, detached when done.
class ServiceManager
{
public:
    explicit ServiceManager(const QString &name)
    {
        Connection::prepareEnvironment();
        QByteArray spb;
        spb.append(char(isc_spb_version)).append(char(isc_spb_current_version));
        const QByteArray user = Connection::User.toUtf8();
        const QByteArray password = Connection::Password.toUtf8();
        spb.append(char(isc_spb_user_name)).append(char(user.size())).append(user);
        spb.append(char(isc_spb_password)).append(char(password.size())).append(password);
        const QByteArray service = name.toUtf8();
        ISC_STATUS_ARRAY status = {};
        if (isc_service_attach(status, 0, service.constData(), &m_handle, quint16(spb.size()), spb.constData()))
            m_error = firebirdStatusText(status);
    }
    ~ServiceManager()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status = {};
            isc_service_detach(status, &m_handle);
        }
    }
    QString error() const { return m_error; }

    // Starts the action and collects its output lines until it ends.
    bool run(const QByteArray &request, QStringList *output)
    {
        if (!m_handle)
            return false;
        ISC_STATUS_ARRAY status = {};
        if (isc_service_start(status, &m_handle, nullptr, quint16(request.size()), request.constData())) {
            m_error = firebirdStatusText(status);
            return false;
        }
        const char item = isc_info_svc_line;
        char buffer[4096];
        for (;;) {
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, sizeof buffer, buffer)) {
                m_error = firebirdStatusText(status);
                return false;
            }
            if (buffer[0] != isc_info_svc_line)
                return true;
            const int length = int(quint8(buffer[1])) | (int(quint8(buffer[2])) << 8);
            if (length == 0)
                return true; // the action has ended
            if (output)
                *output << QString::fromUtf8(buffer + 3, length);
        }
    }

private:
    isc_svc_handle m_handle = 0;
    QString m_error;
};

} // namespace

DatabaseService::DatabaseService(const DatabaseLocation &database) : m_database(database) {}

QString DatabaseService::serviceName() const
{
    return m_database.isServer() ? m_database.server() + QStringLiteral(":service_mgr") : QStringLiteral("service_mgr");
}

bool DatabaseService::backup(const QString &backupFile, QString *error) const
{
    ServiceManager manager(serviceName());
    QByteArray request;
    request.append(char(isc_action_svc_backup));
    appendText(request, isc_spb_dbname, (m_database.folder() + DatabaseLocation::FileName).toUtf8());
    appendText(request, isc_spb_bkp_file, backupFile.toUtf8());
    QStringList output;
    if (manager.run(request, &output) && manager.error().isEmpty())
        return true;
    if (error)
        *error = manager.error().isEmpty() ? output.join(QLatin1Char('\n')) : manager.error();
    return false;
}

bool DatabaseService::restore(const QString &backupFile, const QString &newDatabasePath, QString *error) const
{
    ServiceManager manager(serviceName());
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    appendText(request, isc_spb_bkp_file, backupFile.toUtf8());
    appendText(request, isc_spb_dbname, newDatabasePath.toUtf8());
    appendNumber(request, isc_spb_options, isc_spb_res_create);
    QStringList output;
    if (manager.run(request, &output) && manager.error().isEmpty())
        return true;
    if (error)
        *error = manager.error().isEmpty() ? output.join(QLatin1Char('\n')) : manager.error();
    return false;
}

DatabaseService::Validation DatabaseService::validate() const
{
    const QByteArray database = (m_database.folder() + DatabaseLocation::FileName).toUtf8();
    Validation result;
    QStringList output;
    {
        // The full check needs the database to itself ...
        ServiceManager manager(serviceName());
        QByteArray request;
        request.append(char(isc_action_svc_repair));
        appendText(request, isc_spb_dbname, database);
        appendNumber(request, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
        if (manager.run(request, &output) && manager.error().isEmpty()) {
            result.done = true;
        } else {
            result.failure = manager.error();
            output.clear();
        }
    }
    if (!result.done) {
        // ... while workstations work with it, the engine checks it table by table as it is.
        ServiceManager manager(serviceName());
        QByteArray request;
        request.append(char(isc_action_svc_validate));
        appendText(request, isc_spb_dbname, database);
        if (manager.run(request, &output) && manager.error().isEmpty()) {
            result.done = true;
            result.failure.clear();
        } else if (!manager.error().isEmpty()) {
            result.failure += QLatin1Char('\n') + manager.error();
        }
    }
    if (!result.done)
        return result;
    // Pages left unused and index pages a killed write left behind are warnings; anything else
    // the check reports is an error.
    for (const QString &line : std::as_const(output)) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (text.contains(QLatin1String("warning"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("orphan"), Qt::CaseInsensitive))
            result.warnings << text;
        else if ((text.contains(QLatin1String("error"), Qt::CaseInsensitive)
                  || text.contains(QLatin1String("corrupt"), Qt::CaseInsensitive))
                 && !text.contains(QRegularExpression(QStringLiteral("\\b0 errors?\\b"), QRegularExpression::CaseInsensitiveOption)))
            result.errors << text;
    }
    return result;
}

} // namespace vortan::store
