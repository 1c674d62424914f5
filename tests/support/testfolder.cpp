#include "testfolder.h"

#include "store/databasecreator.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace vortan::test {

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
