#include "patienthistory.h"

#include "store/textblob.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::visits {

PatientHistory::PatientHistory(store::RecordStore *store) : m_store(store) {}

std::optional<reports::HistorySheet> PatientHistory::read(int patientId, QString *error) const
{
    const QSqlDatabase db = m_store->database();
    reports::HistorySheet sheet;
    store::ReadTransaction read(db);
    if (!read.isActive()) {
        *error = read.error();
        return std::nullopt;
    }
    QSqlQuery patient(db);
    patient.prepare(QStringLiteral("select ID, NAZWISKO, IMIE, URODZONY, PESEL, ADRES, KOD, MIASTO, ZAWOD, TELEFON1,"
                                   " TELEFON2, UBEZPIECZONY from PACJENCI where ID = ?"));
    patient.addBindValue(patientId);
    if (!patient.exec()) {
        *error = patient.lastError().text();
        return std::nullopt;
    }
    if (patientId <= 0 || !patient.next()) {
        *error = QStringLiteral("Wizyta nie ma Pacjenta w kartotece - nie można pokazać Historii Pacjenta.");
        return std::nullopt;
    }
    const QSqlRecord record = patient.record();
    for (int i = 0; i < record.count(); ++i)
        sheet.patient.insert(record.fieldName(i).toUpper(), patient.value(i));

    QSqlQuery entries(db);
    entries.prepare(QStringLiteral("select ID, DATA, GODZINA, LP, PRZEBIEG, STATUS, STAMP, PSTAMP from WIZYTY"
                                   " where PACJENT = ? order by DATA, GODZINA, LP"));
    entries.addBindValue(patientId);
    if (!entries.exec()) {
        *error = entries.lastError().text();
        return std::nullopt;
    }
    while (entries.next()) {
        reports::HistoryEntry entry;
        entry.id = entries.value(0).toInt();
        entry.date = entries.value(1).toDate();
        entry.hour = entries.value(2).toTime();
        entry.number = entries.value(3).toInt();
        entry.course = store::textOf(entries.value(4));
        entry.status = entries.value(5).toString();
        entry.stamp = entries.value(6);
        entry.writer = entries.value(7).toString();
        sheet.entries.append(entry);
    }
    QSqlQuery cfg(db);
    if (cfg.exec(QStringLiteral("select first 1 OWNER, OWNERL2, OWNERL3, PROGINFO from Cfg order by ID")) && cfg.next())
        sheet.practice = {cfg.value(0).toString(), cfg.value(1).toString(), cfg.value(2).toString(), cfg.value(3).toString()};
    return sheet;
}

QList<reports::HistoryEntry> PatientHistory::filtered(const QList<reports::HistoryEntry> &entries, View view)
{
    if (view == View::All)
        return entries;
    const QString wanted = view == View::NewOnly ? QStringLiteral("N") : QStringLiteral("S");
    QList<reports::HistoryEntry> shown;
    for (const reports::HistoryEntry &entry : entries)
        if (entry.status == wanted)
            shown.append(entry);
    return shown;
}

bool PatientHistory::canPrintNew(const QList<reports::HistoryEntry> &entries)
{
    return !entries.isEmpty() && filtered(entries, View::NewOnly).size() != entries.size();
}

QString PatientHistory::toggledStatus(const QString &status)
{
    return status == QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N");
}

QString PatientHistory::windowTitle(const QVariantMap &patient)
{
    QString name;
    const QString surname = patient.value(QStringLiteral("NAZWISKO")).toString();
    const QString first = patient.value(QStringLiteral("IMIE")).toString();
    if (!surname.isEmpty())
        name = surname + QLatin1Char(' ');
    name += first;
    if (name.isEmpty())
        name = QStringLiteral("*** brak danych ***");
    return QStringLiteral("Historia Pacjenta: ") + name + QStringLiteral(" - ") + QStringLiteral("VORTAN DEMO");
}

store::WriteResult PatientHistory::toggleStatus(const reports::HistoryEntry &entry)
{
    return m_store->update(
        {QStringLiteral("WIZYTY"), entry.id, {{QStringLiteral("STATUS"), toggledStatus(entry.status)}}, entry.stamp});
}

store::WriteResult PatientHistory::markPrinted(const QList<reports::HistoryEntry> &entries)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive())
        return store::WriteResult::failure(write.error());
    store::WriteResult last;
    last.status = store::WriteResult::Status::Written;
    for (const reports::HistoryEntry &entry : entries) {
        if (!entry.isNew())
            continue;
        last = m_store->update({QStringLiteral("WIZYTY"), entry.id, {{QStringLiteral("STATUS"), QStringLiteral("S")}}, entry.stamp});
        if (!last.ok())
            return last; // rolled back: nothing of this print is marked
    }
    QString error;
    if (!write.commit(&error))
        return store::WriteResult::failure(error);
    return last;
}

} // namespace vortan::visits
