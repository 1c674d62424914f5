#pragma once

#include "config/daysettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

class QSqlDatabase;

namespace vortan::schedule {

// The paper schedule of the reception desk: one page per three days (Monday–Wednesday,
// Thursday–Saturday), one row per slot, the booked patients in three day columns. Its rows are
// written to the work table TERM_PRN, which is emptied first, all in one transaction.
class SchedulePrintout
{
public:
    struct Row
    {
        int id = 0;
        QTime time;
        int week = 0; // ISO week number of the group's first day
        QDate dates[3];
        QString dayNames[3];
        QString texts[3];
        int patients[3] = {0, 0, 0};
    };

    // This week's Monday up to the Sunday that ends the last of the weeks (Sundays are not printed).
    static std::pair<QDate, QDate> range(const QDate &today, int weeks);
    static QString dayName(const QDate &date); // "Poniedziałek" … "Niedziela"
    // Surname and a blank, first name and " - ", then the note.
    static QString appointmentText(const QString &surname, const QString &firstName, const QString &note);

    // Empty slot rows of the weeks for the day's slots (the same slots as the week grid).
    static QList<Row> slotRows(const QDate &today, int weeks, const config::DaySettings &day);

    // Writes the doctor's slot rows, with his booked patients placed in them, to TERM_PRN under
    // numbers of their own (rows of other workstations' prints are left alone); the printout is laid
    // out from the rows returned, in their order.
    // On any failure nothing is kept and *error holds the message to show.
    static bool fill(QSqlDatabase db, const QDate &today, int weeks, int doctorLid, const config::DaySettings &day,
                     QList<Row> *rows, QString *error);

    // Removes this print's rows from the work table (other workstations' prints stay).
    static bool clear(QSqlDatabase db, const QList<Row> &rows);

    // Everything the printed schedule shows: the slot rows with the booked patients, the doctor's
    // name and the practice's footer lines.
    struct Printout
    {
        QList<Row> rows;
        QString doctorName;
        QString owner, ownerLine2, ownerLine3, programInfo;
    };

    // The schedule of the doctor's weeks as the window and the admin tool print it: the day's slots
    // and the footer from the practice's settings (Cfg), the doctor's name from LEKARZE, the rows
    // written to TERM_PRN and removed again once in hand. Empty on failure, *error saying why.
    static std::optional<Printout> build(QSqlDatabase db, const QDate &today, int weeks, int doctorLid, QString *error);

    static const QString FillError; // "Błąd dostępu do tabeli wydruków terminarza."
};

} // namespace vortan::schedule
