/*
 * Prepares the printed schedule of one doctor. build reads the owner lines and day settings from
 * Cfg and the doctor's name from LEKARZE. fill lays out rows of three days per slot time and
 * places the doctor's appointments in them. It then writes the rows into the shared TERM_PRN table
 * under fresh consecutive IDs and returns them with those IDs. clear deletes that ID range again,
 * so it must get the list fill produced, in its order. build calls fill and then clear.
 */
#include "scheduleprintout.h"

#include "week.h"

#include "store/connection.h"
#include "store/transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::schedule {

const QString SchedulePrintout::FillError = QStringLiteral("Błąd dostępu do tabeli wydruków terminarza.");

std::pair<QDate, QDate> SchedulePrintout::range(const QDate &today, int weeks)
{
    // The range runs from the Monday of today's week to the Sunday of the last week. Example:
    // today a Wednesday (3) and weeks 2 gives today-2 to today+11, a Sunday.
    const int weekday = today.dayOfWeek(); // Monday 1 … Sunday 7
    return {today.addDays(-(weekday - 1)), today.addDays(7 * weeks - weekday)};
}

QString SchedulePrintout::dayName(const QDate &date)
{
    return Week::dayName(date);
}

// The surname and a space appear only when there is a surname. " - " always follows, so ("A", "B",
// "") gives "A B - ".
QString SchedulePrintout::appointmentText(const QString &surname, const QString &firstName, const QString &note)
{
    QString text;
    if (!surname.isEmpty())
        text += surname + QLatin1Char(' ');
    text += firstName + QStringLiteral(" - ");
    return text + note;
}

QList<SchedulePrintout::Row> SchedulePrintout::slotRows(const QDate &today, int weeks, const config::DaySettings &day)
{
    QList<Row> rows;
    const QDate monday = range(today, weeks).first;
    const QList<QTime> times = day.slotTimes();
    for (int week = 0; week < weeks; ++week) {
        // Each week gives two groups, Monday to Wednesday and Thursday to Saturday, so Sunday
        // never gets a column.
        for (int group = 0; group < 2; ++group) {
            const QDate first = monday.addDays(7 * week + 3 * group);
            // One row per slot time in each group, so rows are ordered by week, then group, then
            // time.
            for (const QTime &time : times) {
                Row row;
                row.time = time;
                row.week = first.weekNumber();
                for (int column = 0; column < 3; ++column) {
                    row.dates[column] = first.addDays(column);
                    row.dayNames[column] = dayName(row.dates[column]);
                }
                rows << row;
            }
        }
    }
    return rows;
}

bool SchedulePrintout::fill(QSqlDatabase db, const QDate &today, int weeks, int doctorLid,
                            const config::DaySettings &day, QList<Row> *rows, QString *error)
{
    QList<Row> result = slotRows(today, weeks, day);
    // The query covers Sunday too, but a Sunday appointment finds no column and is not printed.
    const auto [first, last] = range(today, weeks);

    // The doctor's booked patients; notes without a patient are not printed.
    store::ReadTransaction read(db);
    QSqlQuery booked(db);
    // The inner join keeps only appointments whose patient exists.
    booked.prepare(QStringLiteral("select t.DATA, t.GODZINA, t.OPIS, t.PACJENT, p.NAZWISKO, p.IMIE from TERMINY t "
                                  "join PACJENCI p on t.PACJENT = p.ID "
                                  "where t.DATA >= ? and t.DATA <= ? and t.LEKARZ = ? order by t.DATA, t.GODZINA, t.ID"));
    booked.addBindValue(first);
    booked.addBindValue(last);
    booked.addBindValue(doctorLid);
    if (!booked.exec()) {
        if (error)
            *error = FillError + QStringLiteral("\n") + booked.lastError().text();
        return false;
    }
    while (booked.next()) {
        const QDate date = booked.value(0).toDate();
        const QTime time = booked.value(1).toTime();
        for (Row &row : result) {
            // Rows are matched by hour and minute only, so seconds in the stored time do not
            // matter.
            if (row.time.hour() != time.hour() || row.time.minute() != time.minute())
                continue;
            for (int column = 0; column < 3; ++column)
                if (row.dates[column] == date) {
                    // A later appointment of the same slot and day replaces an earlier one.
                    row.texts[column] = appointmentText(booked.value(4).toString().trimmed(),
                                                        booked.value(5).toString().trimmed(), booked.value(2).toString());
                    row.patients[column] = booked.value(3).toInt();
                }
        }
    }
    // finish and commit end the read before any write transaction starts.
    booked.finish();
    read.commit();

    // The work table is shared by every workstation: this print writes rows of its own numbers,
    // is laid out from them, and removes only them afterwards.
    QString failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        store::WriteTransaction write(db);
        if (!write.isActive()) {
            failure = write.error();
            break;
        }
        QSqlQuery greatest(db);
        // IDs start just above the current largest, and each retry moves 1000 further. Example:
        // max 40 on the second attempt numbers the rows from 1041. A failed max query numbers from
        // 1.
        int id = greatest.exec(QStringLiteral("select max(ID) from TERM_PRN")) && greatest.next()
                     ? std::max(greatest.value(0).toInt(), 0) + attempt * 1000
                     : 0;
        QSqlQuery insert(db);
        bool ok = insert.prepare(QStringLiteral(
            "insert into TERM_PRN (ID, GODZINA, NUMERTYGODNIA, DATA1, DATA2, DATA3, DZIENTYGODNIA1, DZIENTYGODNIA2, "
            "DZIENTYGODNIA3, OPIS1, OPIS2, OPIS3, PACJENT1, PACJENT2, PACJENT3) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // One prepared statement serves every row, and the first failed exec stops the loop with
        // ok false.
        for (Row &row : result) {
            if (!ok)
                break;
            // IDs follow row order without gaps, which clear relies on to delete by range.
            row.id = ++id;
            insert.addBindValue(row.id);
            insert.addBindValue(row.time);
            insert.addBindValue(row.week);
            for (const QDate &date : row.dates)
                insert.addBindValue(date);
            for (const QString &name : row.dayNames)
                insert.addBindValue(name);
            for (const QString &text : row.texts)
                insert.addBindValue(text.left(255));
            for (int patient : row.patients)
                insert.addBindValue(patient == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(patient));
            ok = insert.exec();
        }
        greatest.finish();
        // After a successful commit, failure is cleared of anything commit may have left in it.
        if (ok && write.commit(&failure)) {
            failure.clear();
            break;
        }
        // The inserts worked but the commit was refused, so no retry is made.
        if (ok)
            break; // the commit was refused: failure says why
        failure = insert.lastError().text();
        // Rolls back before a possible retry so the next attempt starts without this attempt's
        // rows.
        write.rollback();
        // Only a duplicate key is retried; any other insert error ends the loop with its message.
        if (!store::Connection::isDuplicateKey(insert.lastError()))
            break; // only a number taken by another workstation's print is worth another try
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = FillError + QStringLiteral("\n") + failure;
        return false;
    }
    // Rows, with their IDs, are handed out only on success.
    if (rows)
        *rows = result;
    return true;
}

bool SchedulePrintout::clear(QSqlDatabase db, const QList<Row> &rows)
{
    // Nothing was written for an empty list.
    if (rows.isEmpty())
        return true;
    store::WriteTransaction write(db);
    QSqlQuery remove(db);
    // Deletes from the first row's ID to the last row's ID inclusive, which relies on fill's
    // consecutive numbering.
    remove.prepare(QStringLiteral("delete from TERM_PRN where ID between ? and ?"));
    remove.addBindValue(rows.first().id);
    remove.addBindValue(rows.last().id);
    // Returns false when the delete or the commit fails.
    return remove.exec() && write.commit();
}

std::optional<SchedulePrintout::Printout> SchedulePrintout::build(QSqlDatabase db, const QDate &today, int weeks,
                                                                   int doctorLid, QString *error)
{
    Printout printout;
    QSqlRecord settings;
    {
        store::ReadTransaction read(db);
        QSqlQuery cfg(db);
        // A missing Cfg row leaves settings empty, so the owner lines come out empty and
        // DaySettings::from gets invalid values.
        if (cfg.exec(QStringLiteral("select * from Cfg where ID = 1")) && cfg.next())
            settings = cfg.record();
        QSqlQuery doctor(db);
        doctor.prepare(QStringLiteral("select NAZWALEKARZA from LEKARZE where LID = ?"));
        doctor.addBindValue(doctorLid);
        // An unknown doctor stops the print before anything is written to TERM_PRN.
        if (!doctor.exec() || !doctor.next()) {
            if (error)
                *error = QStringLiteral("Nie można odnaleźć IDentyfikatora Lekarza=") + QString::number(doctorLid);
            return std::nullopt;
        }
        printout.doctorName = doctor.value(0).toString();
    }
    const auto text = [&settings](const char *column) { return settings.value(QString::fromLatin1(column)).toString(); };
    printout.owner = text("OWNER");
    printout.ownerLine2 = text("OWNERL2");
    printout.ownerLine3 = text("OWNERL3");
    printout.programInfo = text("PROGINFO");
    const config::DaySettings day = config::DaySettings::from(settings.value(QStringLiteral("TIMESLICE")),
                                                              settings.value(QStringLiteral("STARTHOUR")),
                                                              settings.value(QStringLiteral("ENDHOUR")));
    if (!fill(db, today, weeks, doctorLid, day, &printout.rows, error))
        return std::nullopt;
    // clear's result is ignored. The Printout keeps the rows and their IDs even though they are no
    // longer in the table.
    clear(db, printout.rows); // laid out from the rows in hand: the work rows are done
    return printout;
}

} // namespace vortan::schedule
