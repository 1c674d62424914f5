#include "registerrepair.h"

#include "polishupper.h"
#include "store/transaction.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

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

RegisterRepair::RegisterRepair(const QSqlDatabase &db, const QString &attachmentsFolder)
    : m_db(db), m_attachmentsFolder(attachmentsFolder)
{
}

namespace {

// The later entry of a pair qualifies: no chart and no first telephone number.
const QString candidateCondition = QStringLiteral(
    "not exists (select 1 from KARTY k where k.PACJENT = p2.ID)"
    " and (p2.TELEFON1 is null or trim(p2.TELEFON1) = '')");

// Rows that make an entry more than an empty duplicate.
const char *const ownTables[] = {"WIZYTY", "TERMINY", "FAKTURY", "WYWIAD", "ENDO", "PERIO", "ZDJECIA", "KOSZTY"};

bool fail(const QString &message, QString *error)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

std::optional<RegisterRepair::DuplicateScan> RegisterRepair::findDuplicates(QString *error) const
{
    store::ReadTransaction read(m_db);
    QSqlQuery pairs(m_db);
    pairs.setForwardOnly(true);
    if (!pairs.exec(QStringLiteral("select p.NAZWISKO, p.TELEFON1, p.ID, p2.ID from PACJENCI p"
                                   " inner join PACJENCI p2 on (p.NAZWISKO = p2.NAZWISKO and p.IMIE = p2.IMIE"
                                   " and p.ADDITIONAL = p2.ADDITIONAL and p.ID < p2.ID)"
                                   " where trim(p.ADDITIONAL) <> '' and ")
                    + candidateCondition + QStringLiteral(" order by p.NAZWISKO, p.IMIE, p.ADDITIONAL"))) {
        fail(pairs.lastError().text(), error);
        return std::nullopt;
    }
    DuplicateScan scan;
    QList<int> ids;
    QSet<int> seen;
    while (pairs.next()) {
        ++scan.pairs;
        const int id = pairs.value(3).toInt();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    pairs.finish();

    QSqlQuery own(m_db);
    for (int id : ids) {
        bool hasOwn = false;
        for (const char *table : ownTables) {
            own.prepare(QStringLiteral("select first 1 1 from ") + QString::fromLatin1(table)
                        + QStringLiteral(" where PACJENT = ?"));
            own.addBindValue(id);
            if (!own.exec()) {
                fail(own.lastError().text(), error);
                return std::nullopt;
            }
            hasOwn = own.next();
            own.finish();
            if (hasOwn)
                break;
        }
        if (!hasOwn) {
            own.prepare(QStringLiteral("select ZDJECIE from PACJENCI where ID = ?"));
            own.addBindValue(id);
            if (own.exec() && own.next())
                hasOwn = !own.value(0).toString().trimmed().isEmpty();
            own.finish();
        }
        if (!hasOwn && !m_attachmentsFolder.isEmpty()) {
            const QDir folder(QDir(m_attachmentsFolder).filePath(QString::number(id)));
            hasOwn = folder.exists() && !folder.isEmpty();
        }
        (hasOwn ? scan.keptWithRecords : scan.removable) << id;
    }
    return scan;
}

bool RegisterRepair::removeDuplicate(int id, QString *error) const
{
    store::WriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error(), error);
    QSqlQuery remove(m_db);
    QString statement = QStringLiteral("delete from PACJENCI p2 where p2.ID = ? and ") + candidateCondition;
    for (const char *table : ownTables)
        statement += QStringLiteral(" and not exists (select 1 from ") + QString::fromLatin1(table)
                     + QStringLiteral(" o where o.PACJENT = p2.ID)");
    remove.prepare(statement);
    remove.addBindValue(id);
    if (!remove.exec())
        return fail(remove.lastError().text(), error);
    if (remove.numRowsAffected() != 1)
        return fail(QStringLiteral("Pacjent ") + QString::number(id)
                        + QStringLiteral(" został zmieniony na innym stanowisku i nie jest już zbędnym wpisem."),
                    error);
    return transaction.commit(error);
}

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
    if (visits.isEmpty())
        return visits;

    // The register by upper-cased surname and first name; the first of a name (by surname, first
    // name) is the one a visit is tied to.
    if (!query.exec(QStringLiteral("select ID, IMIE, NAZWISKO from PACJENCI order by NAZWISKO, IMIE"))) {
        fail(query.lastError().text(), error);
        return std::nullopt;
    }
    QHash<QString, int> byName;
    while (query.next()) {
        const QString key = polishUpper(query.value(2).toString().trimmed()) + u'\n'
                            + polishUpper(query.value(1).toString().trimmed());
        if (!byName.contains(key))
            byName.insert(key, query.value(0).toInt());
    }
    for (OrphanVisit &visit : visits) {
        const auto [surname, firstName] = namesOf(visit.patientInfo);
        if (!surname.isEmpty())
            visit.match = byName.value(polishUpper(surname) + u'\n' + polishUpper(firstName));
    }
    return visits;
}

bool RegisterRepair::tieVisit(const OrphanVisit &visit, QString *error) const
{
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
    update.addBindValue(visit.storedPatient.isNull() ? QVariant(QMetaType(QMetaType::Int)) : visit.storedPatient);
    if (!update.exec())
        return fail(update.lastError().text(), error);
    if (update.numRowsAffected() != 1)
        return fail(QStringLiteral("Wizyta ") + QString::number(visit.visitId)
                        + QStringLiteral(" została zmieniona na innym stanowisku."),
                    error);
    return transaction.commit(error);
}

} // namespace vortan::patients
