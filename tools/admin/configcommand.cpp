#include "configcommand.h"

#include "databasetarget.h"

#include "config/cfgeditor.h"
#include "config/configfields.h"
#include "store/connection.h"
#include "store/datastore.h"
#include "store/recordstore.h"

namespace vortan::admin {

namespace {

// The record rules of the data store on the tool's own connection.
class ConnectionRecordStore : public store::RecordStore
{
public:
    explicit ConnectionRecordStore(QSqlDatabase db) : m_db(std::move(db)) {}
    QSqlDatabase database() const override { return m_db; }
    int NextId(const QString &column, const QString &table) override
    {
        return store::DataStore::nextIdIn(m_db, column, table);
    }
    bool Stamp(const QString &table, QVariantMap &row) const override { return store::DataStore::stampRow(table, row); }

private:
    QSqlDatabase m_db;
};

const char *const ConfigUsage = "Użycie: vortan-admin config show|get KLUCZ|set KLUCZ WARTOŚĆ [--database DB]\n";

} // namespace

int configCommandOn(const QSqlDatabase &db, const QStringList &args, QTextStream &out, QTextStream &err)
{
    ConnectionRecordStore records(db);
    config::CfgEditor cfg(&records);
    QString error;
    if (!cfg.load(&error)) {
        err << "Nie można odczytać konfiguracji: " << error << "\n";
        return 1;
    }
    const QString action = args.value(0);
    if (action == QLatin1String("show")) {
        for (const config::ConfigField &field : config::ConfigFields::all())
            out << field.column << "=" << config::ConfigFields::toText(field, cfg.value(field.column)) << "\n";
        return 0;
    }
    const config::ConfigField *field = config::ConfigFields::find(args.value(1));
    if (!field) {
        err << "Nieznany klucz konfiguracji: " << args.value(1) << "\n"
            << "Klucze: vortan-admin config show\n";
        return 2;
    }
    if (action == QLatin1String("get")) {
        out << config::ConfigFields::toText(*field, cfg.value(field->column)) << "\n";
        return 0;
    }
    QString problem;
    const std::optional<QVariant> value = config::ConfigFields::fromText(*field, args.value(2), cfg.vatRates(), &problem);
    if (!value) {
        err << problem << "\n";
        return 1;
    }
    cfg.set(field->column, *value);
    const config::CfgEditor::SaveResult saved = cfg.save();
    if (saved.outcome != config::CfgEditor::Saved::Written && saved.outcome != config::CfgEditor::Saved::Nothing) {
        err << saved.message << "\n";
        return 1;
    }
    out << field->column << "=" << config::ConfigFields::toText(*field, cfg.value(field->column)) << "\n";
    return 0;
}

int configCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList rest = args;
    QString database;
    const int option = rest.indexOf(QStringLiteral("--database"));
    if (option >= 0) {
        if (option + 1 >= rest.size()) {
            err << ConfigUsage;
            return 2;
        }
        database = rest.at(option + 1);
        rest.remove(option, 2);
    }
    const QString action = rest.value(0);
    const bool wellFormed = (action == QLatin1String("show") && rest.size() == 1)
                            || (action == QLatin1String("get") && rest.size() == 2)
                            || (action == QLatin1String("set") && rest.size() == 3);
    if (!wellFormed) {
        err << ConfigUsage;
        return 2;
    }
    const QString target = resolveDatabaseString(database);
    const QString name = QStringLiteral("vortan-admin-config");
    int status = 1;
    {
        QString error;
        const QSqlDatabase db = store::Connection::open(name, target, &error);
        if (!db.isOpen()) {
            err << connectionFailure(target, error) << "\n";
            return 2;
        }
        status = configCommandOn(db, rest, out, err);
    }
    store::Connection::close(name);
    return status;
}

} // namespace vortan::admin
