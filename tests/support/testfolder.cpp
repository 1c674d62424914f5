#include "testfolder.h"

#include "store/databasecreator.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>

namespace vortan::test {

namespace {

// Every test program gets a Firebird lock folder of its own (the programs it starts inherit it).
// Embedded engines share their lock files through that folder, and one process killed at the
// wrong moment can leave a lock there that stops every later one: kept apart, it cannot.
QByteArray &lockFolder()
{
    static QByteArray folder;
    return folder;
}

[[maybe_unused]] const bool OwnFirebirdLocks = [] {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return false;
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/vortan-fblock-XXXXXX";
    if (!mkdtemp(folder.data()))
        return false;
    lockFolder() = folder;
    qputenv("FIREBIRD_LOCK", folder);
    std::atexit([] { QDir(QString::fromLocal8Bit(lockFolder())).removeRecursively(); });
    return true;
}();

} // namespace

TestFolder::TestFolder() : m_previousHome(qgetenv("VORTAN_HOME"))
{
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("VORTAN_KEEP_TEST_FOLDERS"));
    qputenv("VORTAN_HOME", m_dir.path().toUtf8());
}

TestFolder::~TestFolder()
{
    if (m_previousHome.isEmpty())
        qunsetenv("VORTAN_HOME");
    else
        qputenv("VORTAN_HOME", m_previousHome);
}

QString TestDatabase::templatePath()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        const QString candidate = folder.filePath(QStringLiteral("template.fdb"));
        QString error;
        if (!store::DatabaseCreator::createDelivered(candidate, &error))
            qFatal("cannot create the template database: %s", qPrintable(error));
        path = candidate;
    }
    return path;
}

TestDatabase::TestDatabase()
{
    QDir().mkpath(filePath(QStringLiteral("DANE")));
    m_valid = QFile::copy(templatePath(), databasePath());
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                              | QFile::WriteGroup);
}

} // namespace vortan::test
