#include "reportcommands.h"

#include "cardreportcommand.h"
#include "chartreportcommand.h"
#include "databasetarget.h"
#include "invoicereportcommand.h"
#include "historyreportcommand.h"
#include "managementreportcommands.h"
#include "schedulereportcommand.h"
#include "visitreportcommand.h"

#include "reports/reportrenderer.h"

namespace vortan::admin {

namespace {

int scheduleReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    ScheduleReportRequest request;
    bool ok = true;
    if (options.has(QStringLiteral("--weeks"))) {
        request.weeks = options.value(QStringLiteral("--weeks")).toInt(&ok);
        if (!ok) {
            err << "Niepoprawna liczba w opcji --weeks: " << options.value(QStringLiteral("--weeks")) << "\n";
            return 2;
        }
    }
    QString problem;
    if (options.has(QStringLiteral("--doctor"))) {
        const std::optional<int> doctor = options.id(QStringLiteral("--doctor"), &problem);
        if (!doctor) {
            err << problem << "\n";
            return 2;
        }
        request.doctor = *doctor;
    }
    const std::optional<QDate> date = options.date(QStringLiteral("--date"), QDate::currentDate(), &problem);
    if (!date) {
        err << problem << "\n";
        return 2;
    }
    request.date = *date;
    request.pdf = options.value(QStringLiteral("--pdf"));
    request.database = options.database;
    QString message;
    const int status = writeScheduleReport(request, &message);
    (status == 0 ? out : err) << message << "\n";
    return status;
}

int chartReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> patient = options.id(QStringLiteral("--patient"), &problem);
    if (!patient) {
        err << problem << "\n";
        return 2;
    }
    return chartReportCommand(options.database, *patient, options.value(QStringLiteral("--png")), out, err);
}

} // namespace

std::optional<int> ReportOptions::id(const QString &name, QString *problem) const
{
    bool ok = false;
    const int number = value(name).toInt(&ok);
    if (ok && number > 0)
        return number;
    *problem = QStringLiteral("Niepoprawny numer w opcji %1: %2").arg(name, value(name));
    return std::nullopt;
}

std::optional<QDate> ReportOptions::date(const QString &name, const QDate &fallback, QString *problem) const
{
    if (!has(name))
        return fallback;
    const QDate date = parseCommandDate(value(name));
    if (date.isValid())
        return date;
    *problem = QStringLiteral("Niepoprawna data w opcji %1: %2 (RRRR-MM-DD albo DD.MM.RRRR)").arg(name, value(name));
    return std::nullopt;
}

const QList<ReportCommand> &reportCommands()
{
    static const QList<ReportCommand> commands = {
        {QStringLiteral("schedule"), QStringLiteral("--weeks 1|2|4 [--doctor LID] [--date RRRR-MM-DD] --pdf PLIK"),
         QStringLiteral("terminarz lekarza na 1, 2 albo 4 tygodnie"),
         {QStringLiteral("--weeks"), QStringLiteral("--doctor"), QStringLiteral("--date"), QStringLiteral("--pdf")},
         {QStringLiteral("--pdf")}, scheduleReport, {}},
        {QStringLiteral("chart"), QStringLiteral("--patient ID --png PLIK"),
         QStringLiteral("diagram zębów pacjenta do pliku PNG"), {QStringLiteral("--patient"), QStringLiteral("--png")},
         {QStringLiteral("--patient"), QStringLiteral("--png")}, chartReport, {}},
        {QStringLiteral("card"), QStringLiteral("--patient ID --pdf PLIK"),
         QStringLiteral("karta pacjenta: dane osobowe, wywiad szczegółowy, diagram zębów i uwagi"),
         {QStringLiteral("--patient"), QStringLiteral("--pdf")}, {QStringLiteral("--patient"), QStringLiteral("--pdf")},
         cardReport, {}},
        {QStringLiteral("questionnaire"), QStringLiteral("--patient ID --pdf PLIK"),
         QStringLiteral("wywiad chorobowy pacjenta z odpowiedziami, do podpisu"),
         {QStringLiteral("--patient"), QStringLiteral("--pdf")}, {QStringLiteral("--patient"), QStringLiteral("--pdf")},
         questionnaireReport, {}},
        {QStringLiteral("history"), QStringLiteral("--patient ID [--new] --pdf PLIK"),
         QStringLiteral("historia pacjenta w całości albo (--new) tylko nowe wpisy na swoich miejscach; nic nie oznacza jako wydrukowane"),
         {QStringLiteral("--patient"), QStringLiteral("--pdf")}, {QStringLiteral("--patient"), QStringLiteral("--pdf")},
         historyReport, {QStringLiteral("--new")}},
        {QStringLiteral("invoice"), QStringLiteral("--invoice ID [--copy original|copy|both] --pdf PLIK"),
         QStringLiteral("faktura lub rachunek jak w podglądzie, albo oryginał i/lub kopia jak na wydruku"),
         {QStringLiteral("--invoice"), QStringLiteral("--copy"), QStringLiteral("--pdf")},
         {QStringLiteral("--invoice"), QStringLiteral("--pdf")}, invoiceReport, {}},
        {QStringLiteral("visit"), QStringLiteral("--visit ID --pdf PLIK"),
         QStringLiteral("wydruk wizyty (karta wizyty do podpisu pacjenta)"), {QStringLiteral("--visit"), QStringLiteral("--pdf")},
         {QStringLiteral("--visit"), QStringLiteral("--pdf")}, visitReportCommand, {}},
        {QStringLiteral("quantities"),
         QStringLiteral("--kind diagnoses|treatments|materials [--from DATA] [--to DATA] --pdf PLIK|--csv PLIK"),
         QStringLiteral("zestawienie ilościowe rozpoznań, leczeń albo materiałów (domyślnie od miesiąca do dziś)"),
         {QStringLiteral("--kind"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--pdf"), QStringLiteral("--csv")},
         {QStringLiteral("--kind")}, quantitiesReport, {}},
        {QStringLiteral("doctor-visits"), QStringLiteral("[--from DATA --to DATA --doctor LID] --pdf PLIK|--csv PLIK"),
         QStringLiteral("zestawienie wizyt Lekarza za dziś; za okres z hasłem Lekarza w zmiennej VORTAN_PASSWORD"),
         {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--doctor"), QStringLiteral("--pdf"), QStringLiteral("--csv")},
         {}, doctorVisitsReport, {}},
        {QStringLiteral("day-visits"), QStringLiteral("[--from DATA] [--to DATA] --pdf PLIK|--csv PLIK"),
         QStringLiteral("zestawienie wizyt z dnia albo z okresu (domyślnie dziś)"),
         {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--pdf"), QStringLiteral("--csv")}, {}, dayVisitsReport, {}},
        {QStringLiteral("patient-turnover"), QStringLiteral("--patient ID [--from DATA] [--to DATA] --pdf PLIK|--csv PLIK"),
         QStringLiteral("obroty Pacjenta i pacjentów z jego polecenia (domyślnie od 1 stycznia)"),
         {QStringLiteral("--patient"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--pdf"), QStringLiteral("--csv")},
         {QStringLiteral("--patient")}, patientTurnoverReport, {}},
        {QStringLiteral("debtors"), QStringLiteral("--pdf PLIK|--csv PLIK"), QStringLiteral("zestawienie dłużników"),
         {QStringLiteral("--pdf"), QStringLiteral("--csv")}, {}, debtorsReport, {}},
        {QStringLiteral("referrals"), QStringLiteral("--pdf PLIK|--csv PLIK"), QStringLiteral("pacjenci z polecenia"),
         {QStringLiteral("--pdf"), QStringLiteral("--csv")}, {}, referralsReport, {}},
        {QStringLiteral("statistics"),
         QStringLiteral("[--from DATA] [--to DATA] [--sex K|M] [--age >|>=|<|<=|= --years N] --pdf PLIK"),
         QStringLiteral("statystyka wizyt według płci i wieku Pacjentów (domyślnie od 1 stycznia)"),
         {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--sex"), QStringLiteral("--age"), QStringLiteral("--years"),
          QStringLiteral("--pdf")},
         {QStringLiteral("--pdf")}, statisticsReport, {}},
    };
    return commands;
}

QString reportUsage()
{
    QString text = QStringLiteral("Użycie: vortan-admin report NAZWA [KRYTERIA] [--database DB]\n\nRaporty:\n");
    for (const ReportCommand &command : reportCommands()) {
        text += QStringLiteral("  %1 %2\n").arg(command.name, command.usage);
        text += QStringLiteral("      %1\n").arg(command.description);
    }
    text += QStringLiteral("\nDaty: RRRR-MM-DD albo DD.MM.RRRR. Raport powstaje bez okna, z tych samych stron,\n"
                           "które pokazuje podgląd wydruku.\n");
    return text;
}

int reportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString name = args.value(0);
    if (name.isEmpty() || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        (name.isEmpty() ? err : out) << reportUsage();
        return name.isEmpty() ? 2 : 0;
    }
    const auto command = std::find_if(reportCommands().cbegin(), reportCommands().cend(),
                                      [&](const ReportCommand &c) { return c.name == name; });
    if (command == reportCommands().cend()) {
        err << "Nieznany raport: " << name << "\n\n" << reportUsage();
        return 2;
    }
    ReportOptions options;
    const QString databaseOption = QStringLiteral("--database");
    const QStringList rest = args.mid(1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString option = rest.at(i);
        if (option == QLatin1String("--help")) {
            out << "vortan-admin report " << command->name << " " << command->usage << "\n  " << command->description << "\n";
            return 0;
        }
        if (command->flags.contains(option)) {
            options.values.insert(option, QStringLiteral("T"));
            continue;
        }
        if (option != databaseOption && !command->options.contains(option)) {
            err << "Nieznana opcja: " << option << "\nUżycie: vortan-admin report " << command->name << " "
                << command->usage << "\n";
            return 2;
        }
        if (i + 1 >= rest.size()) {
            err << "Brak wartości opcji " << option << "\n";
            return 2;
        }
        options.values.insert(option, rest.at(++i));
    }
    for (const QString &required : command->required) {
        if (!options.has(required)) {
            err << "Brak opcji " << required << "\nUżycie: vortan-admin report " << command->name << " "
                << command->usage << "\n";
            return 2;
        }
    }
    options.database = resolveDatabaseString(options.values.take(databaseOption));
    return command->run(options, out, err);
}

int writeReportPdf(const reports::RenderedReport &report, const QString &path, QTextStream &out, QTextStream &err)
{
    QString error;
    if (!reports::writePdf(report, path, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Zapisano: " << path << " (stron: " << report.pages.size() << ")\n";
    return 0;
}

} // namespace vortan::admin
