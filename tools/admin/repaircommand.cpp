#include "repaircommand.h"

#include "databasetarget.h"
#include "core/workstationsettings.h"
#include "patients/registerrepair.h"
#include "store/connection.h"

#include <QFileInfo>

namespace vortan::admin {

namespace {

const char *const RepairUsage = "Użycie: vortan-admin repair duplicates|orphans [--dry-run] [--database DB]\n";

int duplicates(const patients::RegisterRepair &repair, bool dryRun, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto scan = repair.findDuplicates(&error);
    if (!scan) {
        err << error << "\n";
        return 1;
    }
    out << "Par wielokrotnych wpisów: " << scan->pairs << "\n";
    int removed = 0;
    for (const auto &duplicate : scan->duplicates) {
        if (dryRun) {
            out << "Do usunięcia: " << duplicate.id << " (dane przeniesione do " << duplicate.keptId << ")\n";
            continue;
        }
        if (!repair.mergeDuplicate(duplicate, &error)) {
            err << "Przerwano przy pacjencie " << duplicate.id << ": " << error << "\n";
            out << patients::RegisterRepair::removedMessage(removed) << "\n";
            return 1;
        }
        out << "Usunięto: " << duplicate.id << " (dane przeniesione do " << duplicate.keptId << ")\n";
        ++removed;
    }
    if (dryRun)
        out << "Do usunięcia razem: " << scan->duplicates.size() << " (nic nie zmieniono)\n";
    else
        out << patients::RegisterRepair::removedMessage(removed) << "\n";
    return 0;
}

int orphans(const patients::RegisterRepair &repair, bool dryRun, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto visits = repair.findOrphanVisits(&error);
    if (!visits) {
        err << error << "\n";
        return 1;
    }
    if (visits->isEmpty()) {
        out << patients::RegisterRepair::NoOrphansMessage << "\n";
        return 0;
    }
    int tied = 0;
    int untied = 0;
    for (const auto &visit : *visits) {
        if (!visit.match) {
            if (visit.namesakes > 1)
                out << "Pasuje kilku Pacjentów (" << visit.namesakes << "): wizyta ";
            else
                out << "Bez pasującego Pacjenta: wizyta ";
            out << visit.visitId << " (" << visit.patientInfo << ")\n";
            ++untied;
            continue;
        }
        if (dryRun) {
            out << "Do powiązania: wizyta " << visit.visitId << " (" << visit.patientInfo << ") -> pacjent "
                << visit.match << "\n";
            ++tied;
            continue;
        }
        if (!repair.tieVisit(visit, &error)) {
            err << "Przerwano przy wizycie " << visit.visitId << ": " << error << "\n";
            out << patients::RegisterRepair::tiedMessage(tied) << "\n";
            return 1;
        }
        out << "Powiązano: wizyta " << visit.visitId << " -> pacjent " << visit.match << "\n";
        ++tied;
    }
    if (dryRun)
        out << "Do powiązania razem: " << tied << ", niepowiązane: " << untied << " (nic nie zmieniono)\n";
    else
        out << patients::RegisterRepair::tiedMessage(tied) << "\nNiepowiązane: " << untied << "\n";
    return 0;
}

} // namespace

int repairCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString what = args.value(0);
    bool dryRun = false;
    QString databaseOption;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (args.at(i) == QLatin1String("--database") && i + 1 < args.size()) {
            databaseOption = args.at(++i);
        } else {
            err << "Nieznana opcja: " << args.at(i) << "\n" << RepairUsage;
            return 2;
        }
    }
    if (what != QLatin1String("duplicates") && what != QLatin1String("orphans")) {
        err << RepairUsage;
        return 2;
    }
    const QString database = resolveDatabaseString(databaseOption);
    const QString name = QStringLiteral("vortan-admin-repair");
    int code = 0;
    {
        QString error;
        const QSqlDatabase db = store::Connection::open(name, database, &error);
        if (!db.isOpen()) {
            err << connectionFailure(database, error) << "\n";
            return 2;
        }
        // The workstation's attachments folder, when this machine has one: a merged duplicate's
        // files there are put aside.
        // The images beside a database file of this computer, as the program keeps them.
        const QFileInfo file(database);
        const patients::RegisterRepair repair(db, WorkstationSettings::text(Setting::AttachmentsPath),
                                              file.isFile() ? file.absolutePath() + QStringLiteral("/IMG") : QString());
        code = what == QLatin1String("duplicates") ? duplicates(repair, dryRun, out, err)
                                                   : orphans(repair, dryRun, out, err);
    }
    store::Connection::close(name);
    return code;
}

} // namespace vortan::admin
