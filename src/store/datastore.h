#pragma once

#include "databaselocation.h"
#include "dataset.h"
#include "recordstore.h"
#include "storeui.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

namespace vortan::store {

// The data store: finds the practice database through VORTAN.INI, owns the only connection of the
// program, keeps every named dataset the windows share, hands out record identifiers and stamps
// rows before they are written.
class DataStore : public QObject, public RecordStore
{
    Q_OBJECT
public:
    enum class OpenResult { Opened, Cancelled, Failed };

    explicit DataStore(StoreUi *ui, QObject *parent = nullptr);
    ~DataStore() override;

    OpenResult Open();
    void Close();
    bool isOpen() const;

    QSqlDatabase database() const override;
    DatabaseLocation location() const { return m_location; }
    QString databaseString() const { return m_location.connectionString(); }
    // The images folder with its trailing separator; empty when there is none.
    QString imagesFolder() const { return m_imagesFolder; }

    int NextId(const QString &column, const QString &table) override;
    bool Stamp(const QString &table, QVariantMap &row) const override;
    // The same rules on any connection (the admin tool has no data store).
    static int nextIdIn(const QSqlDatabase &db, const QString &column, const QString &table);
    static bool stampRow(const QString &table, QVariantMap &row);

    // Opens a table dataset; on failure shows "Nie mogę otworzyć tabeli " + the table and goes on.
    bool OpenTable(Dataset *dataset);

    Dataset *dataset(const QString &name) const;          // exact name
    QList<Dataset *> datasetsStartingWith(const QString &prefix) const; // case ignored
    QList<Dataset *> datasets() const { return m_datasets; }

    // This workstation's row of `system`, removed again when the store closes.
    void setRegisteredAddress(const QString &address) { m_registeredAddress = address; }

    // Write tag of this workstation for PSTAMP: empty in this system.
    static const QString WriteTag;

signals:
    void opened();  // the shared datasets are open: workstation registration starts from here
    void closing(); // about to disconnect

private:
    bool resolveLocation();
    bool connectWithRetry();
    bool addDatabaseUser();
    bool ensureSystemTable();
    bool createSystemTable();
    void prepareImagesFolder();
    bool openSharedDatasets();
    bool writeBackIni();
    Dataset *add(Dataset *dataset);
    void registerDatasets();

    StoreUi *m_ui;
    QString m_connectionName;
    DatabaseLocation m_location;
    QString m_imagesFolder;
    QString m_registeredAddress;
    QList<Dataset *> m_datasets;
    QHash<QString, Dataset *> m_byName;
};

} // namespace vortan::store
