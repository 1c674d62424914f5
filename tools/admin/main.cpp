#include "backupcommands.h"
#include "bulkwrites.h"
#include "configcommand.h"
#include "billing/amountinwords.h"
#include "core/money.h"
#include "databasetarget.h"
#include "demoseeder.h"
#include "fiscalsimulatorcommand.h"
#include "invoicecommands.h"
#include "repaircommand.h"
#include "reportcommands.h"

#include "core/dates.h"
#include "store/connection.h"
#include "store/databasecreator.h"
#include "store/schemacheck.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

using namespace vortan;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

const char *const Usage =
    "Użycie: vortan-admin POLECENIE [OPCJE]\n"
    "\n"
    "Polecenia:\n"
    "  init [--database DB]        tworzy nową bazę danych gabinetu\n"
    "  check [--database DB]       porównuje bazę ze schematem programu;\n"
    "                              kod wyjścia 1, gdy są różnice\n"
    "  seed-demo --patients N --doctors N --weeks N [--visits N] [--seed S] [--database DB]\n"
    "                              wypełnia bazę przykładowymi danymi\n"
    "  report NAZWA [KRYTERIA] [--database DB]\n"
    "                              wydruki i raporty bez okna (PDF, CSV, PNG);\n"
    "                              lista raportów i ich kryteriów: report --help\n"
    "  backup [--database DB] --to FOLDER\n"
    "                              kopia zapasowa DANE-VORTAN_RRRR-MM-DD.zip w folderze\n"
    "                              (spójna także w czasie pracy stanowisk)\n"
    "  restore ARCHIWUM [--database DB]\n"
    "                              zastępuje bazę danych bazą z archiwum (gdy nikt z nią\n"
    "                              nie pracuje); poprzednia baza zostaje obok\n"
    "  validate [--database DB]    sprawdza bazę danych; kod wyjścia 1, gdy jest uszkodzona\n"
    "  migrate --from PLIK.fbk [--database DB]\n"
    "                              przenosi dane starej bazy gabinetu (jej kopię gbak)\n"
    "                              do nowej bazy, sprawdzając liczbę wierszy każdej tabeli\n"

    "  invoice words KWOTA         kwota słownie, jak na fakturze (np. 2312,19)\n"
    "  invoice list --from RRRR-MM-DD --to RRRR-MM-DD --csv PLIK [--database DB]\n"
    "                              faktury wystawione w okresie do pliku CSV (numer, daty,\n"
    "                              nabywca, netto / VAT / brutto według stawek)\n"
    "  repair duplicates|orphans [--dry-run] [--database DB]\n"
    "                              usuwa wielokrotne wpisy pacjentów bez kart i telefonów /\n"
    "                              wiąże wizyty bez pacjenta z pacjentem o tym nazwisku;\n"
    "                              z --dry-run tylko wypisuje, co by zrobił\n"
    "  fiscal-simulator            symulator drukarki fiskalnej POSNET Thermal: wypisuje\n"
    "                              ścieżkę portu do ustawień paragonu i działa do Ctrl+C\n"
    "  config show [--database DB] ustawienia gabinetu (tabela Cfg), KLUCZ=WARTOŚĆ\n"
    "  config get KLUCZ [--database DB]\n"
    "  config set KLUCZ WARTOŚĆ [--database DB]\n"
    "                              odczytuje / zmienia jedno ustawienie, sprawdzając je jak\n"
    "                              okno Konfiguracja (np. config set OWNER \"Gabinet\",\n"
    "                              TIMESLICE 15, STARTHOUR 07:30, OWNERLOGO plik.png)\n"
    "  --help                      ten opis\n"
    "\n"
    "DB to plik bazy (/sciezka/vortan.fdb, serwer:/sciezka/vortan.fdb) albo folder\n"
    "w postaci z VORTAN.INI (serwer:/sciezka/). Bez --database: [SQL] Database z\n"
    "VORTAN.INI folderu programu ($VORTAN_HOME), a gdy go brak: DANE/vortan.fdb.\n";

// Options after the command: "--name value" pairs.
struct Options
{
    QHash<QString, QString> values;
    QString error;

    static Options parse(const QStringList &args, const QStringList &known)
    {
        Options options;
        for (int i = 0; i < args.size(); ++i) {
            const QString name = args.at(i);
            if (!known.contains(name)) {
                options.error = QStringLiteral("Nieznana opcja: ") + name;
                return options;
            }
            if (i + 1 >= args.size()) {
                options.error = QStringLiteral("Brak wartości opcji ") + name;
                return options;
            }
            options.values.insert(name, args.at(++i));
        }
        return options;
    }

    std::optional<int> number(const QString &name, int fallback, QString *problem) const
    {
        if (!values.contains(name))
            return fallback;
        bool ok = false;
        const int value = values.value(name).toInt(&ok);
        if (!ok || value < 0) {
            *problem = QStringLiteral("Niepoprawna liczba w opcji ") + name + QStringLiteral(": ") + values.value(name);
            return std::nullopt;
        }
        return value;
    }
};

int init(const Options &options)
{
    const QString database = admin::resolveDatabaseString(options.values.value(QStringLiteral("--database")));
    QString error;
    if (!store::DatabaseCreator::createDelivered(database, &error)) {
        err() << "Nie można utworzyć bazy danych " << database << ":\n" << error << "\n";
        return 1;
    }
    out() << "Utworzono bazę danych: " << database << "\n";
    return 0;
}

int check(const Options &options)
{
    const QString database = admin::resolveDatabaseString(options.values.value(QStringLiteral("--database")));
    const QString name = QStringLiteral("vortan-admin");
    QString error;
    QStringList differences;
    {
        const QSqlDatabase db = store::Connection::open(name, database, &error);
        if (!db.isOpen()) {
            err() << admin::connectionFailure(database, error) << "\n";
            return 2;
        }
        differences = store::SchemaCheck::differences(db);
    }
    store::Connection::close(name);
    for (const QString &line : differences)
        out() << line << "\n";
    if (differences.isEmpty()) {
        out() << "Baza zgodna ze schematem: " << database << "\n";
        return 0;
    }
    out() << "Różnic: " << differences.size() << "\n";
    return 1;
}

int seedDemo(const Options &options)
{
    QString problem;
    admin::SeedOptions seed;
    const auto patients = options.number(QStringLiteral("--patients"), seed.patients, &problem);
    const auto doctors = options.number(QStringLiteral("--doctors"), seed.doctors, &problem);
    const auto weeks = options.number(QStringLiteral("--weeks"), seed.weeks, &problem);
    const auto seedValue = options.number(QStringLiteral("--seed"), int(seed.seed), &problem);
    // Three visits a patient unless told otherwise.
    const auto visits = options.number(QStringLiteral("--visits"), patients ? 3 * *patients : 0, &problem);
    if (!patients || !doctors || !weeks || !seedValue || !visits) {
        err() << problem << "\n";
        return 2;
    }
    seed.patients = *patients;
    seed.doctors = *doctors;
    seed.weeks = *weeks;
    seed.seed = quint32(*seedValue);
    seed.visits = *visits;

    const QString database = admin::resolveDatabaseString(options.values.value(QStringLiteral("--database")));
    const QString name = QStringLiteral("vortan-admin");
    QString error;
    if (admin::isMissingLocalFile(database)) {
        // A fresh program folder: the practice database is made first, as "init" makes it.
        if (!store::DatabaseCreator::createDelivered(database, &error)) {
            err() << "Nie można utworzyć bazy danych " << database << ":\n" << error << "\n"
                  << "Utwórz ją poleceniem: vortan-admin init --database " << database << "\n";
            return 2;
        }
        out() << "Utworzono bazę danych: " << database << "\n";
    }
    // A database file of this computer keeps its pictures in IMG beside it, as the program does.
    if (QFileInfo(database).isFile())
        seed.imagesFolder = QFileInfo(database).absolutePath() + QStringLiteral("/IMG/");
    admin::SeedResult result;
    admin::InvoiceSeedResult invoices;
    QElapsedTimer clock;
    clock.start();
    // Set before the connection opens (the engine reads the mode at the first attachment) and put
    // back once it is closed.
    auto quick = std::make_unique<admin::BulkWrites>(database);
    {
        const QSqlDatabase db = store::Connection::open(name, database, &error);
        if (!db.isOpen()) {
            err() << admin::connectionFailure(database, error) << "\n";
            return 2;
        }
        result = admin::DemoSeeder::seed(db, seed);
        if (result.ok())
            invoices = admin::seedInvoices(db);
    }
    store::Connection::close(name);
    quick.reset();
    if (!result.ok()) {
        err() << "Nie udało się wypełnić bazy: " << result.error << "\n";
        if (result.patients + result.doctors + result.appointments > 0)
            err() << "Zapisane przed błędem: pacjentów " << result.patients << ", lekarzy "
                  << result.doctors << ", terminów " << result.appointments << "\n";
        return 1;
    }
    out() << "Dopisano: pacjentów " << result.patients << ", lekarzy " << result.doctors << ", terminów "
          << result.appointments << ", faktur " << invoices.invoices << " (" << clock.elapsed() << " ms)\n";
    if (result.visits > 0)
        out() << "Historia: wizyt " << result.visits << ", pozycji kosztorysu " << result.costLines
              << ", wpisów ze słownika " << result.codedEntries << ", zdjęć " << result.photos << "\n";
    if (!invoices.error.isEmpty()) {
        err() << "Nie udało się wystawić faktur: " << invoices.error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Reports measure their text with fonts, which needs a GUI application; no window is shown.
    const bool report = argc > 1 && QByteArray(argv[1]) == "report";
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(report ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    usePolishLocale(); // dates and numbers of the printouts
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out() << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("fiscal-simulator"))
        return admin::fiscalSimulatorCommand(out(), err());
    const QString db = QStringLiteral("--database");
    if (command == QLatin1String("invoice") && rest.value(0) == QLatin1String("list")) {
        const Options list = Options::parse(rest.mid(1), {db, QStringLiteral("--from"), QStringLiteral("--to"),
                                                          QStringLiteral("--csv")});
        if (!list.error.isEmpty() || !list.values.contains(QStringLiteral("--from"))
            || !list.values.contains(QStringLiteral("--to")) || !list.values.contains(QStringLiteral("--csv"))) {
            err() << (list.error.isEmpty() ? QString() : list.error + QStringLiteral("\n"))
                  << "Użycie: vortan-admin invoice list --from RRRR-MM-DD --to RRRR-MM-DD --csv PLIK\n";
            return 2;
        }
        return admin::invoiceListCommand(admin::resolveDatabaseString(list.values.value(db)),
                                         list.values.value(QStringLiteral("--from")),
                                         list.values.value(QStringLiteral("--to")),
                                         list.values.value(QStringLiteral("--csv")), out(), err());
    }
    if (command == QLatin1String("invoice")) {
        if (rest.value(0) != QLatin1String("words") || rest.size() != 2) {
            err() << "Użycie: vortan-admin invoice words KWOTA\n";
            return 2;
        }
        const std::optional<Money> amount = Money::parse(rest.at(1));
        if (!amount) {
            err() << "Niepoprawna kwota: " << rest.at(1) << "\n";
            return 2;
        }
        out() << billing::amountInWords(*amount) << "\n";
        return 0;
    }
    if (command == QLatin1String("repair"))
        return admin::repairCommand(rest, out(), err());
    if (command == QLatin1String("report"))
        return admin::reportCommand(rest, out(), err());
    if (command == QLatin1String("config"))
        return admin::configCommand(rest, out(), err());
    Options options;
    if (command == QLatin1String("init") || command == QLatin1String("check")) {
        options = Options::parse(rest, {db});
    } else if (command == QLatin1String("backup")) {
        options = Options::parse(rest, {db, QStringLiteral("--to")});
        if (options.error.isEmpty() && !options.values.contains(QStringLiteral("--to")))
            options.error = QStringLiteral("Podaj folder kopii: --to FOLDER");
    } else if (command == QLatin1String("restore")) {
        if (rest.isEmpty() || rest.first().startsWith(QLatin1String("--"))) {
            err() << "Podaj plik archiwum: vortan-admin restore ARCHIWUM [--database DB]\n";
            return 2;
        }
        options = Options::parse(rest.mid(1), {db});
    } else if (command == QLatin1String("migrate")) {
        options = Options::parse(rest, {db, QStringLiteral("--from")});
        if (options.error.isEmpty() && !options.values.contains(QStringLiteral("--from")))
            options.error = QStringLiteral("Podaj kopię starej bazy: --from PLIK.fbk");
    } else if (command == QLatin1String("validate")) {
        options = Options::parse(rest, {db});
    } else if (command == QLatin1String("seed-demo")) {
        options = Options::parse(rest, {db, QStringLiteral("--patients"), QStringLiteral("--doctors"),
                                        QStringLiteral("--weeks"), QStringLiteral("--seed"),
                                        QStringLiteral("--visits")});
    } else {
        err() << "Nieznane polecenie: " << command << "\n\n" << Usage;
        return 2;
    }
    if (!options.error.isEmpty()) {
        err() << options.error << "\n";
        return 2;
    }
    if (command == QLatin1String("init"))
        return init(options);
    if (command == QLatin1String("check"))
        return check(options);
    const QString database = admin::resolveDatabaseString(options.values.value(db));
    if (command == QLatin1String("backup"))
        return admin::backupCommand(database, options.values.value(QStringLiteral("--to")), out(), err());
    if (command == QLatin1String("restore"))
        return admin::restoreCommand(rest.first(), database, out(), err());
    if (command == QLatin1String("validate"))
        return admin::validateCommand(database, out(), err());
    if (command == QLatin1String("migrate"))
        return admin::migrateCommand(options.values.value(QStringLiteral("--from")), database, out(), err());
    return seedDemo(options);
}
