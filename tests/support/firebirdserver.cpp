#include "firebirdserver.h"

#include "store/databasecreator.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>

namespace vortan::test {

namespace {

bool listening()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return socket.waitForConnected(1000);
}

} // namespace

bool FirebirdServer::ensureRunning(QString *why)
{
    if (listening())
        return true;
    const QString script = QStringLiteral(VORTAN_SOURCE_DIR "/scripts/firebird-server.sh");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {script});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("cannot start the Firebird server: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return listening();
}

ServerFolder::ServerFolder()
{
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

ServerDatabase::ServerDatabase()
{
    if (!FirebirdServer::ensureRunning(&m_error))
        return;
    if (!store::DatabaseCreator::createDelivered(iniValue() + QStringLiteral("vortan.fdb"), &m_error) && m_error.isEmpty())
        m_error = QStringLiteral("database not created");
}

} // namespace vortan::test
