/*
 * Serves the reminder window. ReminderRules holds pure helpers for the reference date, dialling
 * and the notification text. ReminderStore reads the two lists through readRows, and it writes the
 * notified flag, an edited history and the strike-off. toggleNotified and strikeOff reread the row
 * and update it inside one write transaction, which is committed only after the update succeeded.
 * saveHistory relies only on the stamp the row was listed with. Each write returns an Outcome,
 * with the message in the optional error string.
 */
#include "reminders.h"

#include "store/conflict.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QSqlError>

#include <algorithm>
#include <QSqlQuery>

namespace vortan::schedule {

namespace ReminderRules {

QDate referenceDate(const QDate &today, ReminderMode mode, int amount, ReminderUnit unit)
{
    // Current looks forward from today and Archive looks back; a week is 7 days. Example: Archive,
    // 2 months from 15 May gives 15 March.
    const int sign = mode == ReminderMode::Current ? 1 : -1;
    switch (unit) {
    case ReminderUnit::Days: return today.addDays(sign * amount);
    case ReminderUnit::Weeks: return today.addDays(sign * 7 * amount);
    case ReminderUnit::Months: return today.addMonths(sign * amount);
    }
    // Reached only for a value outside the enum, and returns today.
    return today;
}

QString dialableNumber(const QString &typed)
{
    QString number;
    // Every other character is dropped, letters, dots and dashes included. Example: "tel. 12-34"
    // keeps " 1234", which simplified turns into "1234".
    for (const QChar c : typed)
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#' || c == u' ')
            number += c;
    number = number.simplified();
    // A string of only '+', '*', '#' or blanks counts as nothing to dial and gives an empty
    // string.
    const bool anyDigit = std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return anyDigit ? number : QString();
}

QUrl telephoneUrl(const QString &typed)
{
    QString number = dialableNumber(typed);
    if (number.isEmpty())
        return {};
    // Blanks are removed for the address, while dialableNumber's form keeps them.
    number.remove(u' ');
    // '#' would start the fragment of the address.
    number.replace(u'#', QStringLiteral("%23"));
    // An empty number returned a default QUrl above, which is invalid.
    return QUrl(QStringLiteral("tel:") + number);
}

QString notificationLines(const QDateTime &now, const QString &note)
{
    // Time and date come from the given moment, so the caller decides the clock.
    QString lines = QStringLiteral("Powiadomiono o wizycie - godzina: ") + now.time().toString(QStringLiteral("hh:mm"))
                    + QStringLiteral(" dnia: ") + now.date().toString(QStringLiteral("dd.MM.yyyy"));
    if (!note.isEmpty())
        lines += QStringLiteral("\r\nNotatka: ") + note;
    return lines;
}

QString appendedHistory(const QString &history, const QString &lines)
{
    if (history.isEmpty())
        return lines;
    // A history already ending in a newline gets the lines directly; otherwise CR LF goes between.
    if (history.endsWith(u'\n'))
        return history + lines;
    return history + QStringLiteral("\r\n") + lines;
}

} // namespace ReminderRules

QStringList ReminderRow::phones() const
{
    QStringList numbers;
    // Duplicates are kept, so the same number in both fields is offered twice.
    for (const QString &phone : {phone1, phone2})
        if (!phone.trimmed().isEmpty())
            numbers << phone.trimmed();
    return numbers;
}

namespace {

// Both lists share one column order: 0 patient ID, 1 and 2 names, 3 and 4 phones, 5 date, 6 time,
// 7 status. Appointment rows add 8 ID, 9 history and 10 stamp. Names and status are trimmed, while
// phones stay raw for phones() and dialableNumber.
std::optional<QList<ReminderRow>> readRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                           bool appointments, QString *error)
{
    store::ReadTransaction read(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Prepare and exec failures both return nullopt with the driver's message, so an empty list
    // means no rows.
    if (!query.prepare(sql)) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<ReminderRow> rows;
    while (query.next()) {
        ReminderRow row;
        row.patientId = query.value(0).toInt();
        row.firstName = query.value(1).toString().trimmed();
        row.surname = query.value(2).toString().trimmed();
        row.phone1 = query.value(3).toString();
        row.phone2 = query.value(4).toString();
        row.date = query.value(5).toDate();
        row.time = query.value(6).toTime();
        row.status = query.value(7).toString().trimmed();
        // Call-back rows leave appointmentId 0 and history and stamp empty.
        if (appointments) {
            row.appointmentId = query.value(8).toInt();
            row.history = store::textOf(query.value(9));
            row.stamp = query.value(10);
        }
        rows << row;
    }
    return rows;
}

} // namespace

ReminderStore::ReminderStore(store::RecordStore *store) : m_store(store) {}

std::optional<QList<ReminderRow>> ReminderStore::upcoming(const QDate &from, int doctor, QString *error) const
{
    QString sql = QStringLiteral(
        "select p.ID, p.IMIE, p.NAZWISKO, p.TELEFON1, p.TELEFON2, t.DATA, t.GODZINA, t.STATUS, t.ID, t.UWAGI, t.STAMP"
        " from PACJENCI p inner join TERMINY t on t.PACJENT = p.ID where t.DATA >= ?");
    QVariantList values{from};
    // Doctor 0 means no filter. Any other value adds the condition and its bound value in the
    // order of the placeholders.
    if (doctor) {
        sql += QStringLiteral(" and t.LEKARZ = ?");
        values << doctor;
    }
    sql += QStringLiteral(" order by t.DATA, p.NAZWISKO, p.IMIE, t.GODZINA");
    return readRows(m_store->database(), sql, values, true, error);
}

std::optional<QList<ReminderRow>> ReminderStore::overdue(const QDate &upTo, int doctor, QString *error) const
{
    // The latest visit of each patient, then its hour; a patient seen since the day is not due.
    QString sql = QStringLiteral(
        "select p.ID, p.IMIE, p.NAZWISKO, p.TELEFON1, p.TELEFON2, l.OSTATNIA,"
        " (select max(w.GODZINA) from WIZYTY w where w.PACJENT = p.ID and w.DATA = l.OSTATNIA), p.STATUS"
        " from (select PACJENT, max(DATA) as OSTATNIA from WIZYTY group by PACJENT) l"
        " inner join PACJENCI p on p.ID = l.PACJENT"
        " where (p.STATUS <> 'X' or p.STATUS is null) and l.OSTATNIA <= ?");
    // The derived table l holds each patient's latest visit date, and the subselect takes the
    // latest hour on that day. A NULL status passes the filter; only 'X' is excluded.
    QVariantList values{upTo};
    if (doctor) {
        // The filter looks only at visits on the latest day, so a patient seen by several doctors
        // that day matches each of them.
        sql += QStringLiteral(" and exists (select 1 from WIZYTY d where d.PACJENT = p.ID and d.DATA = l.OSTATNIA"
                              " and d.LEKARZ = ?)");
        values << doctor;
    }
    sql += QStringLiteral(" order by l.OSTATNIA desc, p.NAZWISKO, p.IMIE");
    return readRows(m_store->database(), sql, values, false, error);
}

namespace {

ReminderStore::Outcome outcomeOf(const store::WriteResult &result, QString *error)
{
    if (result.ok())
        return ReminderStore::Outcome::Written;
    if (error)
        *error = result.message;
    // Only a ChangedElsewhere status is reported as such; every other failure becomes Failed. The
    // message is copied either way.
    return result.status == store::WriteResult::Status::ChangedElsewhere ? ReminderStore::Outcome::ChangedElsewhere
                                                                          : ReminderStore::Outcome::Failed;
}

ReminderStore::Outcome failedWith(const QString &message, QString *error)
{
    if (error)
        *error = message;
    return ReminderStore::Outcome::Failed;
}

// Used when the row is gone or its status no longer matches, with the store's shared conflict
// text.
ReminderStore::Outcome changedElsewhere(QString *error)
{
    if (error)
        *error = store::ChangedElsewhereMessage;
    return ReminderStore::Outcome::ChangedElsewhere;
}

} // namespace

ReminderStore::Outcome ReminderStore::toggleNotified(const ReminderRow &row, const QString &note, const QDateTime &now,
                                                     QString *error) const
{
    // Only an empty status (not notified) or "X" (notified) can be toggled. Any other letter
    // returns Unchanged before the database is touched.
    if (!row.status.isEmpty() && row.status != QLatin1String("X"))
        return Outcome::Unchanged;
    QSqlDatabase db = m_store->database();
    // The status check and the update run in one write transaction. If it cannot start, nothing is
    // read.
    store::WriteTransaction transaction(db);
    if (!transaction.isActive())
        return failedWith(transaction.error(), error);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select STATUS, UWAGI, STAMP from TERMINY where ID = ?"));
    query.addBindValue(row.appointmentId);
    if (!query.exec())
        return failedWith(query.lastError().text(), error);
    // A missing appointment, or a status different from the listed one, is a conflict reported
    // before any write.
    if (!query.next() || query.value(0).toString().trimmed() != row.status)
        return changedElsewhere(error);
    const QString history = store::textOf(query.value(1));
    const QVariant stamp = query.value(2);
    // finish releases the select's result before the update runs on the same connection.
    query.finish();

    QVariantMap values;
    // Clearing "X" writes a NULL string and leaves the history alone. Setting it appends to the
    // history just read, not to row.history.
    if (row.status == QLatin1String("X")) {
        values.insert(QStringLiteral("STATUS"), QVariant(QMetaType(QMetaType::QString)));
    } else {
        values.insert(QStringLiteral("STATUS"), QStringLiteral("X"));
        values.insert(QStringLiteral("UWAGI"),
                      ReminderRules::appendedHistory(history, ReminderRules::notificationLines(now, note)));
    }
    // The stamp read inside this transaction guards the update, not row.stamp, so a history edit
    // made after the list was read does not stop the toggle.
    const Outcome outcome = outcomeOf(m_store->update({QStringLiteral("TERMINY"), row.appointmentId, values, stamp}), error);
    // On any outcome other than Written, the transaction goes out of scope without a commit.
    if (outcome != Outcome::Written)
        return outcome;
    QString commitError;
    // A refused commit turns an update that was written into Failed.
    if (!transaction.commit(&commitError))
        return failedWith(commitError, error);
    return Outcome::Written;
}

ReminderStore::Outcome ReminderStore::saveHistory(const ReminderRow &row, const QString &history, QString *error) const
{
    // No transaction and no reread: the stamp from when the list was read is the only guard passed
    // to the store.
    return outcomeOf(m_store->update({QStringLiteral("TERMINY"), row.appointmentId,
                                      {{QStringLiteral("UWAGI"), history}}, row.stamp}),
                     error);
}

ReminderStore::Outcome ReminderStore::strikeOff(int patientId, QString *error) const
{
    QSqlDatabase db = m_store->database();
    store::WriteTransaction transaction(db);
    if (!transaction.isActive())
        return failedWith(transaction.error(), error);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select STATUS from PACJENCI where ID = ?"));
    query.addBindValue(patientId);
    if (!query.exec())
        return failedWith(query.lastError().text(), error);
    // A patient deleted meanwhile is reported as a conflict.
    if (!query.next())
        return changedElsewhere(error);
    const QVariant status = query.value(0);
    query.finish();
    // A patient already struck off gives Unchanged and nothing is written.
    if (status.toString().trimmed() == QLatin1String("X"))
        return Outcome::Unchanged;
    // No stamp is passed. Instead the STATUS value just read is handed over as valuesWhenRead, the
    // value the row is expected to still hold.
    store::RowUpdate update(QStringLiteral("PACJENCI"), patientId, {{QStringLiteral("STATUS"), QStringLiteral("X")}}, {});
    update.valuesWhenRead.insert(QStringLiteral("STATUS"), status);
    const Outcome outcome = outcomeOf(m_store->update(update), error);
    if (outcome != Outcome::Written)
        return outcome;
    QString commitError;
    if (!transaction.commit(&commitError))
        return failedWith(commitError, error);
    return Outcome::Written;
}

} // namespace vortan::schedule
