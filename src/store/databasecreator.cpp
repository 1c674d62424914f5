#include "databasecreator.h"

#include "connection.h"
#include "firebirdstatus.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>


namespace vortan::store {

namespace {

bool isLocal(const QString &databaseString)
{
    // A server prefix is at least two characters before the colon ("C:" is a drive).
    const int colon = databaseString.indexOf(QLatin1Char(':'));
    return colon < 2;
}

void dropDatabase(const QString &databaseString)
{
    const QByteArray path = databaseString.toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    const QByteArray user = Connection::User.toUtf8();
    const QByteArray password = Connection::Password.toUtf8();
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.constData()) == 0)
        isc_drop_database(status, &db);
}

} // namespace

bool DatabaseCreator::createEmptyFile(const QString &databaseString, QString *error)
{
    Connection::prepareEnvironment();
    if (isLocal(databaseString)) {
        if (QFileInfo::exists(databaseString)) {
            if (error)
                *error = QStringLiteral("Plik bazy danych już istnieje: ") + databaseString;
            return false;
        }
        QDir().mkpath(QFileInfo(databaseString).absolutePath());
    }
    QString quoted = databaseString;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray sql = (QStringLiteral("CREATE DATABASE '") + quoted + QStringLiteral("' USER '")
                            + Connection::User + QStringLiteral("' PASSWORD '") + Connection::Password
                            + QStringLiteral("' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1250"))
                               .toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
        if (error)
            *error = firebirdStatusText(status);
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

bool DatabaseCreator::createDelivered(const QString &databaseString, QString *error)
{
    if (!createEmptyFile(databaseString, error))
        return false;

    const QString name = QStringLiteral("vortan-create-") + QUuid::createUuid().toString(QUuid::Id128);
    QString failure;
    {
        QSqlDatabase db = Connection::open(name, databaseString, &failure);
        if (db.isOpen()) {
            // Each statement in a transaction of its own, committed and checked: Firebird applies
            // DDL only at commit (a rejected DDL statement fails there, not at exec), and the
            // catalogue and configuration rows need their tables to exist.
            for (const QString &statement : Schema::creationScript()) {
                db.transaction();
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    failure = query.lastError().text() + QStringLiteral("\n") + statement;
                    db.rollback();
                    break;
                }
                if (!db.commit()) {
                    failure = db.lastError().text() + QStringLiteral("\n") + statement;
                    break;
                }
            }
        }
    }
    Connection::close(name);
    if (failure.isEmpty())
        return true;
    dropDatabase(databaseString);
    if (error)
        *error = failure;
    return false;
}

} // namespace vortan::store
