#include "datastore.h"

#include "connection.h"
#include "databasecreator.h"
#include "schema.h"
#include "sqlnames.h"
#include "transaction.h"

#include "core/programfolder.h"
#include "core/registry.h"
#include "core/workstationsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <pthread.h>
#include <signal.h>

namespace vortan::store {

const QString DataStore::WriteTag = QString();

namespace {

QString lines(std::initializer_list<const char *> parts)
{
    QStringList list;
    for (const char *part : parts)
        list << QString::fromUtf8(part);
    return list.join(QLatin1Char('\n'));
}

} // namespace

DataStore::DataStore(StoreUi *ui, QObject *parent) : QObject(parent), m_ui(ui)
{
    // The program has one store; tests that play two workstations in one process get a second.
    static int instances = 0;
    m_connectionName = instances++ == 0 ? QStringLiteral("vortan")
                                        : QStringLiteral("vortan-%1").arg(instances);
    registerDatasets();
}

DataStore::~DataStore()
{
    Close();
}

Dataset *DataStore::add(Dataset *dataset)
{
    dataset->setParent(this);
    m_datasets << dataset;
    m_byName.insert(dataset->name(), dataset);
    return dataset;
}

void DataStore::registerDatasets()
{
    using K = Dataset::Kind;
    add(new Dataset(QStringLiteral("Pacjenci"), K::Query,
                    lines({"SELECT",
                           "ID,RECID,EXTID,NAZWISKO,IMIE,URODZONY,ADRES,KOD,MIASTO,",
                           "TELEFON1,TELEFON2,ZAWOD,PESEL,UWAGI,DATAWYWIADU,STATUS,",
                           "TMP,UBEZPIECZONY,PODPIS,ZDJECIE,ADDITIONAL,PLEC,PSTAMP,",
                           "STAMP,EMAIL,NIP", "FROM PACJENCI", "WHERE ID=:ID"})));
    // The patient lists get their statement from the patient register before the store opens.
    add(new Dataset(QStringLiteral("PacjenciQ"), K::Query, QString()));
    add(new Dataset(QStringLiteral("Pacjenci2Q"), K::Query, QString()));
    add(new Dataset(QStringLiteral("Pacjenci3Q"), K::Query, QString()));
    add(new Dataset(QStringLiteral("Karty"), K::Query,
                    lines({"SELECT * FROM KARTY", "WHERE KARTY.PACJENT=:PACJENT"})));
    add(new Dataset(QStringLiteral("Wizyty"), K::Query,
                    lines({"SELECT * FROM WIZYTY", "WHERE WIZYTY.ID=:ID OR WIZYTY.PACJENT=:PACJENT"})));
    add(new Dataset(QStringLiteral("WizytyQ"), K::Query, QString()));
    add(new Dataset(QStringLiteral("Wywiad"), K::Query,
                    lines({"SELECT * FROM WYWIAD", "WHERE WYWIAD.NUMERPYTANIA=:NUMERPYTANIA",
                           "AND WYWIAD.PACJENT=:PACJENT"})));
    for (const char *name : {"WywiadQ", "TerminyQ"})
        add(new Dataset(QString::fromUtf8(name), K::Query, QString()));
    add(new Dataset(QStringLiteral("StanyQ"), K::Query,
                    lines({"SELECT Id, rid, Stan, StanGlyph, StanID, TypStanu", "FROM Stany", "ORDER BY RID"})));
    for (const char *name : {"HistoriaQ", "WorkQ", "Work2Q", "TableDefs", "RozpoznaniaQ", "LeczenieQ",
                             "MaterialyQ", "wKatalogQ", "LekarzeQ", "KosztyQ", "termprnQ"})
        add(new Dataset(QString::fromUtf8(name), K::Query, QString()));
    add(new Dataset(QStringLiteral("OswiadczeniaQ"), K::Query,
                    QStringLiteral("select * from OSWIADCZENIA order by TYTUL")));
    for (const char *name : {"FPozycjeQ", "PrintQ"})
        add(new Dataset(QString::fromUtf8(name), K::Query, QString()));
    add(new Dataset(QStringLiteral("FakturyQ"), K::Query,
                    lines({"select * from faktury", "order by datawystawienia, codenumber"})));

    const std::pair<const char *, const char *> tables[] = {
        {"Terminy", "TERMINY"},   {"zebyslw", "Zebyslw"}, {"Faktury", "FAKTURY"},
        {"FPozycje", "FPOZYCJE"}, {"VAT", "VAT"},         {"Katalog", "KATALOG"},
        {"Lekarze", "LEKARZE"},   {"Perio", "PERIO"},     {"Endo", "ENDO"},
        {"Zdjecia", "ZDJECIA"},   {"Koszty", "KOSZTY"},   {"Stany", "STANY"},
        {"WywTempl", "WYWTEMPL"}, {"Cfg", "Cfg"},         {"TerminPrn", "TERM_PRN"},
        {"System", "system"},     {"Pacjenci2", "PACJENCI"}};
    for (const auto &[name, table] : tables)
        add(Dataset::table(QString::fromUtf8(name), QString::fromUtf8(table), this));
}

Dataset *DataStore::dataset(const QString &name) const
{
    return m_byName.value(name);
}

QList<Dataset *> DataStore::datasetsStartingWith(const QString &prefix) const
{
    QList<Dataset *> found;
    for (Dataset *dataset : m_datasets)
        if (dataset->name().startsWith(prefix, Qt::CaseInsensitive))
            found << dataset;
    return found;
}

QSqlDatabase DataStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool DataStore::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

DataStore::OpenResult DataStore::Open()
{
    Close();
    if (!resolveLocation())
        return OpenResult::Cancelled;
    if (!connectWithRetry()) {
        m_ui->showError(QStringLiteral("Błąd w połączeniu do bazy SQL:\n") + databaseString()
                        + QStringLiteral("\nKoniec programu."));
        return OpenResult::Failed;
    }
    if (!ensureSystemTable()) {
        m_ui->showError(QStringLiteral("Brak dostępu do baz danych.\n\nNastąpi zamknięcie systemu"));
        Close();
        return OpenResult::Failed;
    }
    prepareImagesFolder();
    if (!openSharedDatasets() || !writeBackIni()) {
        m_ui->showError(QStringLiteral("Brak dostępu do baz danych.\n\nNastąpi zamknięcie systemu"));
        Close();
        return OpenResult::Failed;
    }
    emit opened();
    return OpenResult::Opened;
}

bool DataStore::resolveLocation()
{
    m_location = DatabaseLocation::fromIniValue(WorkstationSettings::text(Setting::SqlDatabase));
    m_imagesFolder = WorkstationSettings::text(Setting::ImagesPath);

    const QString dane = ProgramFolder::filePath(QStringLiteral("DANE"));
    const QString daneFile = dane + QLatin1Char('/') + DatabaseLocation::FileName;
    if (m_location.isEmpty() && QFileInfo(dane).isDir() && QFileInfo::exists(daneFile)) {
        m_location = DatabaseLocation::embeddedFolder(dane);
        m_imagesFolder = dane + QStringLiteral("/IMG/");
    }
    if (m_location.isEmpty() && !WorkstationSettings::fileExists(Setting::SqlDatabase)) {
        // A newcomer's first start: no settings and no database yet. Make the delivered database
        // in the program folder and work on it embedded.
        QString error;
        if (!DatabaseCreator::createDelivered(daneFile, &error)) {
            m_ui->showError(QStringLiteral("Nie można utworzyć bazy danych:\n") + daneFile
                            + QStringLiteral("\n") + error);
            return false;
        }
        m_location = DatabaseLocation::embeddedFolder(dane);
        m_imagesFolder = dane + QStringLiteral("/IMG/");
    }
    while (m_location.isEmpty()) {
        const std::optional<QString> answer = m_ui->askDatabaseFolder();
        if (!answer)
            return false;
        m_location = DatabaseLocation::fromIniValue(*answer);
    }
    return true;
}

bool DataStore::connectWithRetry()
{
    QString error;
    if (Connection::open(m_connectionName, databaseString(), &error).isOpen())
        return true;
    if (m_location.isServer())
        addDatabaseUser();
    return Connection::open(m_connectionName, databaseString(), &error).isOpen();
}

bool DataStore::addDatabaseUser()
{
    // The server's installation folder as its installer registered it (the second key, when
    // present, wins); on a machine without that entry, the user tool on the PATH.
    QString gsec;
    for (const char *key : {"SOFTWARE\\Wow6432Node\\Firebird Project\\Firebird Server\\Instances",
                            "SOFTWARE\\Firebird Project\\Firebird Server\\Instances"}) {
        const auto folder = Registry::string(Registry::LocalMachine + QString::fromLatin1(key),
                                             QStringLiteral("DefaultInstance"));
        if (folder && !folder->isEmpty())
            gsec = QDir(*folder).filePath(QStringLiteral("bin/gsec"));
    }
    if (gsec.isEmpty() || !QFileInfo(gsec).isExecutable())
        gsec = QStandardPaths::findExecutable(QStringLiteral("gsec"));
    if (gsec.isEmpty()) {
        m_ui->showError(QStringLiteral("Nie można dodać użytkownika VORTAN do serwera SQL."));
        return false;
    }
    QProcess process;
    process.setChildProcessModifier([] {
        // The program blocks its termination signals; the tool must not inherit that.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    });
    process.start(gsec, {QStringLiteral("-user"), QStringLiteral("sysdba"), QStringLiteral("-password"),
                         QStringLiteral("quorblent"), QStringLiteral("-add"), QStringLiteral("VORTAN"),
                         QStringLiteral("-pw"), Connection::Password});
    // Give the tool a moment, so the second attempt can profit from it.
    process.waitForFinished(5000);
    return true;
}

bool DataStore::ensureSystemTable()
{
    const auto exists = [this] {
        QSqlQuery probe(database());
        return probe.exec(QStringLiteral("select IP from system"));
    };
    if (exists())
        return true;
    if (!createSystemTable() && !exists()) // another workstation may have just made it
        return false;
    QString error;
    return Connection::open(m_connectionName, databaseString(), &error).isOpen();
}

bool DataStore::createSystemTable()
{
    {
        QSqlDatabase db = database();
        for (const QString &statement : Schema::systemTableScript()) {
            db.transaction(); // DDL fails at commit, so commit each statement and look
            QSqlQuery create(db);
            if (!create.exec(statement)) {
                db.rollback();
                return false;
            }
            if (!db.commit())
                return false;
        }
    }
    return true;
}

void DataStore::prepareImagesFolder()
{
    QString folder = m_imagesFolder;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    if (folder.isEmpty()) {
        m_imagesFolder.clear();
        return;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        m_imagesFolder.clear();
        m_ui->showError(QStringLiteral("Błąd katalogu obrazów VORTAN."));
        return;
    }
    m_imagesFolder = folder + QLatin1Char('/');
}

bool DataStore::OpenTable(Dataset *dataset)
{
    if (dataset->open(database()))
        return true;
    m_ui->showError(QStringLiteral("Nie mogę otworzyć tabeli ") + dataset->tableName());
    return false;
}

bool DataStore::openSharedDatasets()
{
    for (const char *name : {"System", "Cfg", "Lekarze", "Terminy", "Zdjecia", "Endo", "Perio", "zebyslw"}) {
        OpenTable(dataset(QString::fromUtf8(name)));
        m_ui->processEvents();
    }
    // The appointment book's selection record (current doctor and patient) lives with the book.
    // The second patient list serves only the appointment book's patient picker: it opens when the
    // picker first needs it, so a large register is sorted once at start, not twice.
    for (const char *name : {"StanyQ", "OswiadczeniaQ", "PacjenciQ", "FakturyQ"}) {
        Dataset *shared = dataset(QString::fromUtf8(name));
        if (shared->sql().isEmpty())
            continue; // no owner has given it a statement: it opens when its owner needs it
        if (!shared->open(database()))
            return false;
        m_ui->processEvents();
    }
    return true;
}

bool DataStore::writeBackIni()
{
    if (!WorkstationSettings::setText(Setting::SqlDatabase, m_location.iniValue()))
        return false;
    return m_imagesFolder.isEmpty() || WorkstationSettings::setText(Setting::ImagesPath, m_imagesFolder);
}

void DataStore::Close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    emit closing();
    for (Dataset *dataset : m_datasets)
        dataset->close();
    if (!m_registeredAddress.isEmpty() && database().isOpen()) {
        QSqlQuery remove(database());
        remove.prepare(QStringLiteral("delete from system where IP = ?"));
        remove.addBindValue(m_registeredAddress);
        remove.exec();
        m_registeredAddress.clear();
    }
    Connection::close(m_connectionName);
}

int DataStore::NextId(const QString &column, const QString &table)
{
    return nextIdIn(database(), column, table);
}

int DataStore::nextIdIn(const QSqlDatabase &db, const QString &column, const QString &table)
{
    Q_ASSERT(SqlNames::isIdentifier(column) && SqlNames::isIdentifier(table));
    if (!SqlNames::isIdentifier(column) || !SqlNames::isIdentifier(table))
        return 0;
    ReadTransaction read(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select first 1 ") + column + QStringLiteral(" from ") + table
                    + QStringLiteral("\norder by ") + column + QStringLiteral(" DESC"))
        || !query.next())
        return 1;
    const QVariant value = query.value(0);
    if (value.isNull())
        return 1;
    bool ok = false;
    const qlonglong greatest = value.toString().trimmed().toLongLong(&ok);
    if (!ok || greatest <= 0 || greatest >= std::numeric_limits<int>::max())
        return 1;
    return int(greatest + 1);
}

bool DataStore::Stamp(const QString &table, QVariantMap &row) const
{
    return stampRow(table, row);
}

bool DataStore::stampRow(const QString &table, QVariantMap &row)
{
    const QString name = table.toUpper();
    const QDateTime now = QDateTime::currentDateTime();
    static const QStringList stampAndTag = {QStringLiteral("ZEBYSLW"), QStringLiteral("FAKTURY"),
                                            QStringLiteral("FPOZYCJE"), QStringLiteral("VAT"),
                                            QStringLiteral("KATALOG"), QStringLiteral("LEKARZE"),
                                            QStringLiteral("PERIO"),   QStringLiteral("ZDJECIA"),
                                            QStringLiteral("KOSZTY"),  QStringLiteral("CFG")};
    if (name == QLatin1String("TERMINY")) {
        row.insert(QStringLiteral("STAMP"), now);
    } else if (name == QLatin1String("ENDO")) {
        if (row.value(QStringLiteral("NRZEBA")).toInt() <= 1)
            return false;
        row.insert(QStringLiteral("STAMP"), now);
        row.insert(QStringLiteral("PSTAMP"), WriteTag);
    } else if (stampAndTag.contains(name)) {
        row.insert(QStringLiteral("STAMP"), now);
        row.insert(QStringLiteral("PSTAMP"), WriteTag);
    }
    return true;
}

} // namespace vortan::store
