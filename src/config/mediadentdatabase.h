#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

namespace vortan::config {

// Reads the column names of the Patients table of Mediadent's Jet database (MdData.mdb). There is
// no Jet driver on Linux: mdbtools' mdb-export reads the file, and its header line gives the
// columns in the table's order. Runs in the background; one answer per start().
class MediadentDatabase : public QObject
{
    Q_OBJECT
public:
    explicit MediadentDatabase(QObject *parent = nullptr);

    // The database file of a data folder: the folder, a separator and "MdData.mdb".
    static QString databaseFile(const QString &dataFolder);
    void start(const QString &dataFolder);

signals:
    // Empty list and a message when the columns cannot be read.
    void columnsRead(const QStringList &columns, const QString &error);

private:
    QProcess *m_process = nullptr;
};

} // namespace vortan::config
