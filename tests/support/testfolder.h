#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vortan::test {

// A program folder of its own for one test case: VORTAN_HOME points at a fresh temporary folder
// for as long as the object lives.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};

// A program folder holding a fresh delivered database in DANE/vortan.fdb, the way a first start
// leaves it. Made once per test program and copied for every case, which is much faster than
// running the creation script each time.
class TestDatabase : public TestFolder
{
public:
    TestDatabase();
    QString databasePath() const { return filePath(QStringLiteral("DANE/vortan.fdb")); }
    bool isValid() const { return m_valid; }

    // The template every case copies; made on first use.
    static QString templatePath();

private:
    bool m_valid = false;
};

} // namespace vortan::test
