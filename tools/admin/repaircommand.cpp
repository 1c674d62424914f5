#include "repaircommand.h"

#include "databasetarget.h"
#include "core/workstationsettings.h"
#include "patients/registerrepair.h"
#include "store/connection.h"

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
    for (int id : scan->keptWithRecords)
        out << "Pozostaje (ma wizyty, terminy lub inne dane): " << id << "\n";
    int removed = 0;
    for (int id : scan->removable) {
        if (dryRun) {
            out << "Do usunięcia: " << id << "\n";
            continue;
        }
        if (!repair.removeDuplicate(id, &error)) {
            err << "Przerwano przy pacjencie " << id << ": " << error << "\n";
            out << patients::RegisterRepair::removedMessage(removed) << "\n";
            return 1;
        }
        out << "Usunięto: " << id << "\n";
        ++removed;
    }
    if (dryRun)
        out << "Do usunięcia razem: " << scan->removable.size() << " (nic nie zmieniono)\n";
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
            out << "Bez pasującego Pacjenta: wizyta " << visit.visitId << " (" << visit.patientInfo << ")\n";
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
        out << "Do powiązania razem: " << tied << ", bez pasującego Pacjenta: " << untied << " (nic nie zmieniono)\n";
    else
        out << patients::RegisterRepair::tiedMessage(tied) << "\nBez pasującego Pacjenta: " << untied << "\n";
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
        // The workstation's attachments folder, when this machine has one: a duplicate with
        // files of its own there is kept.
        const patients::RegisterRepair repair(db, WorkstationSettings::text(Setting::AttachmentsPath));
        code = what == QLatin1String("duplicates") ? duplicates(repair, dryRun, out, err)
                                                   : orphans(repair, dryRun, out, err);
    }
    store::Connection::close(name);
    return code;
}

} // namespace vortan::admin
