#include "appointmentstore.h"

#include "store/conflict.h"
#include "store/connection.h"
#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/sqlnames.h"
#include "store/textblob.h"

#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vortan::schedule {

namespace {

const QString Selected = QStringLiteral(
    "select T.ID, T.PACJENT, T.LEKARZ, T.DATA, T.GODZINA, T.OPIS, T.STATUS, T.UWAGI, T.STAMP, "
    "P.NAZWISKO, P.IMIE from TERMINY T left outer join PACJENCI P on P.ID = T.PACJENT ");

const QString SlotCondition = QStringLiteral("LEKARZ = ? and DATA = ? and GODZINA = ?");

bool execute(QSqlQuery &query, const QVariantList &values, QString *error)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

QVariantList slotKey(const AppointmentSlot &slot)
{
    return {slot.doctor, slot.date, slot.time};
}

} // namespace

AppointmentStore::AppointmentStore(store::RecordStore *store) : m_store(store) {}

QList<Appointment> AppointmentStore::read(const QString &sql, const QVariantList &values, QString *error) const
{
    QList<Appointment> rows;
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    if (!query.prepare(sql) || !execute(query, values, error)) {
        if (error && error->isEmpty())
            *error = query.lastError().text();
        return rows;
    }
    while (query.next()) {
        Appointment row;
        row.id = query.value(0).toInt();
        row.patient = query.value(1).toInt();
        row.doctor = query.value(2).toInt();
        row.date = query.value(3).toDate();
        row.time = query.value(4).toTime();
        row.note = query.value(5).toString();
        row.status = query.value(6).toString();
        row.remarks = store::textOf(query.value(7));
        row.stamp = query.value(8).toDateTime();
        row.surname = query.value(9).toString();
        row.firstName = query.value(10).toString();
        rows << row;
    }
    return rows;
}

AppointmentStore::Statement AppointmentStore::weekStatement(int doctor, const Week &week, const QTime &start,
                                                           const QTime &end)
{
    Statement statement{Selected + QStringLiteral("where T.DATA >= ? and T.DATA <= ? and T.GODZINA >= ? and T.GODZINA <= ? "),
                        {week.monday(), week.sunday(), start, end}};
    if (doctor != 0) {
        statement.sql += QStringLiteral("and T.LEKARZ = ? ");
        statement.values << doctor;
    }
    statement.sql += QStringLiteral("order by T.DATA, T.GODZINA");
    return statement;
}

AppointmentStore::Statement AppointmentStore::dayStatement(int doctor, const QDate &date)
{
    return {Selected + QStringLiteral("where T.LEKARZ = ? and T.DATA = ? order by T.GODZINA"), {doctor, date}};
}

QList<Appointment> AppointmentStore::week(int doctor, const Week &week, const QTime &start, const QTime &end,
                                          QString *error) const
{
    const Statement statement = weekStatement(doctor, week, start, end);
    return read(statement.sql, statement.values, error);
}

QList<Appointment> AppointmentStore::day(int doctor, const QDate &date, QString *error) const
{
    if (doctor == 0)
        return {};
    const Statement statement = dayStatement(doctor, date);
    return read(statement.sql, statement.values, error);
}

QList<Appointment> AppointmentStore::occupancy(const Week &week, const QTime &start, const QTime &end,
                                               QString *error) const
{
    return week.isValid() ? this->week(0, week, start, end, error) : QList<Appointment>();
}

AppointmentWeek::Patient AppointmentStore::patient(int id) const
{
    AppointmentWeek::Patient names;
    names.id = id;
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select NAZWISKO, IMIE from PACJENCI where ID = ?"));
    query.addBindValue(id);
    if (query.exec() && query.next()) {
        names.surname = query.value(0).toString();
        names.firstName = query.value(1).toString();
    }
    return names;
}

AppointmentStore::SaveResult AppointmentStore::save(const QList<AppointmentSlot> &changes, QString *error,
                                                    QList<AppointmentSlot> *conflicts) const
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return SaveResult::Failed;
    }
    // Every slot is looked at, so that all the slots changed elsewhere are known at once.
    bool changedElsewhere = false;
    for (const AppointmentSlot &slot : changes) {
        const SaveResult result = write(slot, error);
        if (result == SaveResult::Failed) {
            transaction.rollback();
            return result;
        }
        if (result == SaveResult::ChangedElsewhere) {
            changedElsewhere = true;
            if (conflicts)
                conflicts->append(slot);
        }
    }
    if (changedElsewhere) {
        transaction.rollback();
        return SaveResult::ChangedElsewhere;
    }
    if (!transaction.commit(error))
        return SaveResult::Failed;
    return SaveResult::Saved;
}

AppointmentStore::SaveResult AppointmentStore::write(const AppointmentSlot &slot, QString *error) const
{
    QSqlDatabase db = m_store->database();
    QSqlQuery present(db);
    present.setForwardOnly(true);
    present.prepare(QStringLiteral("select ID, STAMP from TERMINY where ") + SlotCondition);
    if (!execute(present, slotKey(slot), error))
        return SaveResult::Failed;
    QList<LoadedRow> rows;
    while (present.next())
        rows << LoadedRow{present.value(0).toInt(), present.value(1).toDateTime()};

    const auto changedElsewhere = [error] {
        if (error)
            *error = store::ChangedElsewhereMessage;
        return SaveResult::ChangedElsewhere;
    };

    if (slot.free) {
        // Only the rows read here are deleted, each by its ID and only while it still carries the
        // stamp it was read with: a booking deleted or changed elsewhere stops the save, so a
        // move of it cannot bring it back in its new slot. A row booked elsewhere later stays.
        for (const LoadedRow &row : slot.loaded) {
            const bool unstamped = row.stamp.isNull();
            QSqlQuery remove(db);
            remove.prepare(QStringLiteral("delete from TERMINY where ID = ? and ")
                           + (unstamped ? QStringLiteral("STAMP is null") : store::SqlNames::StampUnchanged));
            QVariantList bound{row.id};
            if (!unstamped)
                bound << row.stamp;
            for (const QVariant &value : bound)
                remove.addBindValue(value);
            if (!remove.exec()) {
                const QSqlError failure = remove.lastError();
                if (store::Connection::isLockConflict(failure))
                    return changedElsewhere();
                if (error)
                    *error = store::RecordStore::messageFor(failure);
                return SaveResult::Failed;
            }
            if (remove.numRowsAffected() != 1)
                return changedElsewhere();
        }
        return SaveResult::Saved;
    }

    // A row booked into the slot elsewhere, or one read here and gone since: changed elsewhere.
    for (const LoadedRow &row : std::as_const(rows))
        if (!slot.loaded.contains(row))
            return changedElsewhere();
    if (rows.size() != slot.loaded.size())
        return changedElsewhere();

    QVariantMap values{{QStringLiteral("PACJENT"), slot.patient},
                       {QStringLiteral("OPIS"), slot.note},
                       {QStringLiteral("STATUS"), slot.status},
                       {QStringLiteral("UWAGI"), slot.remarks.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                         : QVariant(slot.remarks)}};
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("TERMINY"), values); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return SaveResult::Failed;
    }

    // Each row read here by its ID under its stamp: nothing written between the look above and
    // this write can be overwritten.
    for (const LoadedRow &row : slot.loaded) {
        const store::WriteResult written = m_store->update(
            store::RowUpdate{QStringLiteral("TERMINY"), row.id, values,
                             row.stamp.isNull() ? QVariant() : QVariant(row.stamp)});
        if (written.status == store::WriteResult::Status::ChangedElsewhere)
            return changedElsewhere();
        if (!written.ok()) {
            if (error)
                *error = written.message;
            return SaveResult::Failed;
        }
    }
    if (!slot.loaded.isEmpty())
        return SaveResult::Saved;

    values.insert(QStringLiteral("LEKARZ"), slot.doctor);
    values.insert(QStringLiteral("DATA"), slot.date);
    values.insert(QStringLiteral("GODZINA"), slot.time);
    const store::WriteResult written = m_store->insert(QStringLiteral("TERMINY"), values);
    if (!written.ok() && error)
        *error = written.message;
    return written.ok() ? SaveResult::Saved : SaveResult::Failed;
}

} // namespace vortan::schedule
