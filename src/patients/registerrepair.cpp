/*
 * Merges patient entries entered more than once and ties visits whose patient row is gone to a
 * single namesake. findDuplicates reads pairs of equal-named entries and reduces each later entry
 * to one Duplicate that points at the earliest entry of its name. mergeDuplicate checks that entry
 * again in its own write transaction, moves every patient-owned row to the kept ID and deletes the
 * entry, and renames its folder and photograph aside only after the commit. findOrphanVisits
 * matches each visit's PACJENTINFO against the upper-cased register names, and tieVisit writes a
 * match only while the visit still names what was read.
 */
#include "registerrepair.h"

#include "patientregister.h"
#include "polishupper.h"
#include "core/windowspath.h"
#include "store/transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace vortan::patients {

const QString RegisterRepair::DuplicatesQuestion =
    QStringLiteral("Ta funkcja spowoduje usunięcie wszystkich Pacjentów bez założonej Karty Pacjenta.\n"
                   "Jeśli taki Pacjent ma uzupełniony TELEFON1 nie zostanie usunięty\n\n"
                   "Czy usunąć wielokrotnie występujące zapisy Pacjentów ?");
const QString RegisterRepair::NoOrphansMessage = QStringLiteral("Brak niepowiązanych wizyt.");

QString RegisterRepair::tiedMessage(int count)
{
    return QStringLiteral("Operacja wyszukiwania niepowiązanych wizyt zakończona.\nLiczba powiązanych wizyt: ")
           + QString::number(count);
}

// An empty attachments or images folder makes putFilesAside skip that kind of file.
RegisterRepair::RegisterRepair(const QSqlDatabase &db, const QString &attachmentsFolder, const QString &imagesFolder)
    : m_db(db), m_attachmentsFolder(attachmentsFolder), m_imagesFolder(imagesFolder)
{
}

namespace {

// The later entry of a pair qualifies: no chart and no first telephone number.
const QString candidateCondition = QStringLiteral(
    "not exists (select 1 from KARTY k where k.PACJENT = p2.ID)"
    " and (p2.TELEFON1 is null or trim(p2.TELEFON1) = '')");

// Every table whose rows belong to a patient.
const char *const patientTables[] = {"WIZYTY", "KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY",
                                     "FAKTURY", "WYWIAD", "ENDO", "PERIO", "TERMINY", "KARTY"};
// The rows that belong to one visit.
const char *const visitTables[] = {"KOSZTY", "ZDJECIA", "ROZPOZNANIA", "LECZENIE", "MATERIALY"};

// Fills *error only when a destination is given, and returns false so that callers can write
// return fail(...).
bool fail(const QString &message, QString *error)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// The join pairs every earlier entry p with each later entry p2 of the same name, so the later one
// is the candidate. Example: IDs 5, 9 and 12 share a name and none has a chart. The rows are
// (5,9), (5,12) and (9,12), so pairs is 3. The result is 9 kept as 5 and 12 kept as 5, because
// (9,12) only lowers 12's kept ID to min(5, 9) = 5.
std::optional<RegisterRepair::DuplicateScan> RegisterRepair::findDuplicates(QString *error) const
{
    store::ReadTransaction read(m_db);
    QSqlQuery pairs(m_db);
    pairs.setForwardOnly(true);
    // A blank ADDITIONAL fails the trim test, and a null one fails both the equality and the trim
    // test, so such entries never pair.
    if (!pairs.exec(QStringLiteral("select p.NAZWISKO, p.TELEFON1, p.ID, p2.ID from PACJENCI p"
                                   " inner join PACJENCI p2 on (p.NAZWISKO = p2.NAZWISKO and p.IMIE = p2.IMIE"
                                   " and p.ADDITIONAL = p2.ADDITIONAL and p.ID < p2.ID)"
                                   " where trim(p.ADDITIONAL) <> '' and ")
                    + candidateCondition + QStringLiteral(" order by p.NAZWISKO, p.IMIE, p.ADDITIONAL, p.ID, p2.ID"))) {
        fail(pairs.lastError().text(), error);
        return std::nullopt;
    }
    DuplicateScan scan;
    // One Duplicate per later entry, even when that entry pairs with several earlier ones.
    QHash<int, qsizetype> seen; // duplicate -> its place in the list
    while (pairs.next()) {
        // Every pair row counts, including those folded into an existing Duplicate, so pairs can
        // exceed duplicates.size().
        ++scan.pairs;
        const int kept = pairs.value(2).toInt();
        const int id = pairs.value(3).toInt();
        if (const auto at = seen.constFind(id); at != seen.cend()) {
            // Merged into the first entry of the name, never into another duplicate.
            Duplicate &known = scan.duplicates[*at];
            known.keptId = std::min(known.keptId, kept);
            continue;
        }
        seen.insert(id, scan.duplicates.size());
        scan.duplicates << Duplicate{id, kept};
    }
    return scan;
}

bool RegisterRepair::mergeDuplicate(const Duplicate &duplicate, QString *error) const
{
    store::WriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error(), error);
    QSqlQuery query(m_db);
    // This repeats candidateCondition and requires the kept entry to still exist. Without a row
    // (the duplicate now has a chart or TELEFON1, is gone, or its kept entry is gone), nothing is
    // changed.
    query.prepare(QStringLiteral("select p2.ZDJECIE from PACJENCI p2 where p2.ID = ? and ") + candidateCondition
                  + QStringLiteral(" and exists (select 1 from PACJENCI k where k.ID = ?)"));
    query.addBindValue(duplicate.id);
    query.addBindValue(duplicate.keptId);
    if (!query.exec())
        return fail(query.lastError().text(), error);
    if (!query.next())
        return fail(QStringLiteral("Pacjent ") + QString::number(duplicate.id)
                        + QStringLiteral(" został zmieniony na innym stanowisku i nie jest już zbędnym wpisem."),
                    error);
    // ZDJECIE is read before the row is deleted, because putFilesAside needs it after the commit.
    const QString photograph = query.value(0).toString();
    // Releases the select's result before the same query object is prepared again.
    query.finish();
    // Each patient-owned table, KARTY included, is repointed to the kept ID before the PACJENCI
    // row goes. Any failure returns before the commit.
    for (const char *table : patientTables) {
        query.prepare(QStringLiteral("update ") + QString::fromLatin1(table) + QStringLiteral(" set PACJENT = ? where PACJENT = ?"));
        query.addBindValue(duplicate.keptId);
        query.addBindValue(duplicate.id);
        if (!query.exec())
            return fail(query.lastError().text(), error);
    }
    query.prepare(QStringLiteral("delete from PACJENCI where ID = ?"));
    query.addBindValue(duplicate.id);
    if (!query.exec())
        return fail(query.lastError().text(), error);
    if (!transaction.commit(error))
        return false;
    // Files move only after a successful commit, so a merge that fails leaves them in place.
    // Rename results are not checked.
    putFilesAside(duplicate.id, photograph);
    return true;
}

void RegisterRepair::putFilesAside(int id, const QString &photograph) const
{
    const QDate today = QDate::currentDate();
    if (!m_attachmentsFolder.isEmpty()) {
        const QString root = WindowsPath::toLocal(m_attachmentsFolder);
        // An empty result from toLocal means no folder is looked for. The patient's folder is
        // named by his number under that root.
        const QString folder = root.isEmpty() ? QString() : QDir(root).filePath(QString::number(id));
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            QDir().rename(folder, PatientRegister::asideName(folder, today));
    }
    // The stored value may be a whole Windows path; only its file name counts.
    const QString name = QFileInfo(QString(photograph).replace(u'\\', u'/')).fileName();
    // ".." is refused so that the images folder's parent is never the target.
    if (!m_imagesFolder.isEmpty() && !name.isEmpty() && name != QLatin1String("..")) {
        const QString file = QDir(m_imagesFolder).filePath(name);
        if (QFileInfo(file).isFile())
            QFile::rename(file, PatientRegister::asideName(file, today));
    }
}

// Only the first space splits the text; other whitespace is removed but never splits. Examples:
// "Nowak" gives (Nowak, empty), and " Jan" gives an empty surname, which findOrphanVisits skips.
std::pair<QString, QString> RegisterRepair::namesOf(const QString &patientInfo)
{
    const qsizetype blank = patientInfo.indexOf(u' ');
    auto withoutBlanks = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    };
    if (blank < 0)
        return {withoutBlanks(patientInfo), QString()};
    return {withoutBlanks(patientInfo.left(blank)), withoutBlanks(patientInfo.mid(blank + 1))};
}

std::optional<QList<RegisterRepair::OrphanVisit>> RegisterRepair::findOrphanVisits(QString *error) const
{
    store::ReadTransaction read(m_db);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The left join keeps visits whose PACJENT has no PACJENCI row, a null PACJENT included.
    if (!query.exec(QStringLiteral("select w.ID, w.PACJENT, w.PACJENTINFO from WIZYTY w"
                                   " left outer join PACJENCI p on w.PACJENT = p.ID where p.ID is null"
                                   " order by w.ID"))) {
        fail(query.lastError().text(), error);
        return std::nullopt;
    }
    QList<OrphanVisit> visits;
    while (query.next())
        visits << OrphanVisit{query.value(0).toInt(), query.value(1), query.value(2).toString(), 0};
    query.finish();
    // With no orphans the register is not read.
    if (visits.isEmpty())
        return visits;

    // The register by upper-cased surname and first name; the first of a name (by surname, first
    // name) is the one a visit is tied to.
    if (!query.exec(QStringLiteral("select ID, IMIE, NAZWISKO from PACJENCI order by NAZWISKO, IMIE"))) {
        fail(query.lastError().text(), error);
        return std::nullopt;
    }
    QHash<QString, QList<int>> byName;
    while (query.next())
        byName[polishUpper(query.value(2).toString().trimmed()) + u'\n' + polishUpper(query.value(1).toString().trimmed())]
            << query.value(0).toInt();
    for (OrphanVisit &visit : visits) {
        const auto [surname, firstName] = namesOf(visit.patientInfo);
        if (surname.isEmpty())
            continue;
        // The namesake count is kept for the caller even when match stays 0.
        const QList<int> namesakes = byName.value(polishUpper(surname) + u'\n' + polishUpper(firstName));
        visit.namesakes = int(namesakes.size());
        // Of several namesakes none is chosen: the visit could belong to any of them.
        if (namesakes.size() == 1)
            visit.match = namesakes.first();
    }
    return visits;
}

bool RegisterRepair::tieVisit(const OrphanVisit &visit, QString *error) const
{
    // A visit without a match changes nothing and is reported by its ID.
    if (!visit.match)
        return fail(QStringLiteral("Brak Pacjenta dla wizyty ") + QString::number(visit.visitId), error);
    store::WriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error(), error);
    QSqlQuery update(m_db);
    // Only while the visit still names the patient it named when read (another workstation may
    // have tied it meanwhile).
    update.prepare(QStringLiteral("update WIZYTY set PACJENT = ? where ID = ? and PACJENT is not distinct from ?"));
    update.addBindValue(visit.match);
    update.addBindValue(visit.visitId);
    // A null is bound as a typed Int null, so the parameter still has a type.
    update.addBindValue(visit.storedPatient.isNull() ? QVariant(QMetaType(QMetaType::Int)) : visit.storedPatient);
    if (!update.exec())
        return fail(update.lastError().text(), error);
    // Zero rows means the visit is gone or its PACJENT changed since it was read. Returning here
    // skips the commit.
    if (update.numRowsAffected() != 1)
        return fail(QStringLiteral("Wizyta ") + QString::number(visit.visitId)
                        + QStringLiteral(" została zmieniona na innym stanowisku."),
                    error);
    // Only the per-visit rows of this visit follow it, selected by WIZYTA.
    for (const char *table : visitTables) {
        update.prepare(QStringLiteral("update ") + QString::fromLatin1(table) + QStringLiteral(" set PACJENT = ? where WIZYTA = ?"));
        update.addBindValue(visit.match);
        update.addBindValue(visit.visitId);
        if (!update.exec())
            return fail(update.lastError().text(), error);
    }
    return transaction.commit(error);
}

} // namespace vortan::patients
