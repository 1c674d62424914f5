#include "mediadentdatabase.h"

#include "core/windowspath.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vortan::config {

MediadentDatabase::MediadentDatabase(QObject *parent) : QObject(parent) {}

QString MediadentDatabase::databaseFile(const QString &dataFolder)
{
    QString folder = dataFolder.trimmed();
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder + QStringLiteral("MdData.mdb");
}

void MediadentDatabase::start(const QString &dataFolder)
{
    const QString stored = databaseFile(dataFolder);
    const QString file = WindowsPath::toLocal(stored);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        emit columnsRead({}, QStringLiteral("Nie znaleziono bazy danych MediaDent: ") + stored);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (program.isEmpty()) {
        emit columnsRead({}, QStringLiteral("Do odczytu bazy danych MediaDent potrzebny jest program mdb-export "
                                            "(pakiet mdbtools)."));
        return;
    }
    if (m_process)
        m_process->kill();
    auto *process = new QProcess(this);
    m_process = process;
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (m_process != process)
            return; // a later start took over
        m_process = nullptr;
        const QByteArray header = process->readLine().trimmed();
        if (status != QProcess::NormalExit || code != 0 || header.isEmpty()) {
            emit columnsRead({}, QStringLiteral("Błąd w dostępie do danych MediaDent.\n")
                                     + QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
            return;
        }
        QStringList columns;
        for (QString name : QString::fromUtf8(header).split(QLatin1Char(','))) {
            name = name.trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            columns << name;
        }
        emit columnsRead(columns, QString());
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_process != process)
            return;
        m_process = nullptr;
        process->deleteLater();
        emit columnsRead({}, process->errorString());
    });
    process->start(program, {file, QStringLiteral("Patients")});
}

} // namespace vortan::config
