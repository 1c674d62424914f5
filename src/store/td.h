#pragma once

#include "databaselocation.h"
#include "dataset.h"
#include "storeui.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

namespace vortan::store {

// The data store: finds the practice database through VORTAN.INI, owns the only connection of the
// program, keeps every named dataset the windows share, hands out record identifiers and stamps
// rows before they are written.
class TD : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult { Opened, Cancelled, Failed };

    explicit TD(StoreUi *ui, QObject *parent = nullptr);
    ~TD() override;

    OpenResult Open();
    void Close();
    bool isOpen() const;

    QSqlDatabase database() const;
    DatabaseLocation location() const { return m_location; }
    QString databaseString() const { return m_location.connectionString(); }
    // The images folder with its trailing separator; empty when there is none.
    QString imagesFolder() const { return m_imagesFolder; }

    // Greatest value of the column + 1, or 1 for an empty table or a greatest value that is null,
    // zero or negative. Text columns (CODENUMBER) are read as numbers.
    int NextId(const QString &column, const QString &table);

    // Sets STAMP / PSTAMP of a row about to be written, by the table's rule. Returns false when the
    // row must not be written at all (an ENDO row without a real tooth number).
    bool Stamp(const QString &table, QVariantMap &row) const;

    // Inserts a row under a fresh NextId. Losing a race for the ID to another workstation (duplicate
    // key) takes the next one and tries again; only a repeated loss or another error fails.
    // Returns the ID, or 0 with the database's message in *error.
    int InsertWithNextId(const QString &table, const QString &idColumn, QVariantMap row,
                         QString *error);

    // Opens a table dataset; on failure shows "Nie mogę otworzyć tabeli " + the table and goes on.
    bool OpenTable(Dataset *dataset);

    // The whole patient register in its usual order: upper-cased surname, then upper-cased first
    // name. The shared lists PacjenciQ and Pacjenci2Q open with it.
    static QString patientListStatement();
    // How many patients the first part of that statement holds at least (see td.cpp).
    static constexpr int PatientListFirstPart = 1000;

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
    static QString buildPatientListStatement();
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
