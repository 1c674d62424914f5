#pragma once

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <optional>

namespace vortan::visits {

// Everything the printed visit sheet shows, read in one go: the visit, its cost lines in LP order,
// its own doctor (none when the visit names none) and the practice's lines from the settings.
struct VisitSheet
{
    struct Line
    {
        int number = 0; // LP
        QString description;
        std::optional<Money> owed;
    };

    int id = 0;
    int number = 0; // LP; 0 when empty
    QString patientInfo;
    QDate date;
    QTime time;
    QString description; // PRZEBIEG
    std::optional<Money> owed, paid, balance; // as stored in the visit, not summed here
    QString doctorTitle, doctorName;          // empty when the visit has no doctor
    QList<Line> lines;
    QString owner, ownerLine2, ownerLine3, programInfo;

    // "Wydruk Wizyty nr: " and the number, or "Wydruk Wizyty" for a visit without one.
    QString title() const;

    // The visit `visitId` as one consistent read. Empty, with *error set, when it cannot be read
    // or does not exist.
    static std::optional<VisitSheet> read(const QSqlDatabase &db, int visitId, QString *error);

    inline static const QString NothingToPrint = QStringLiteral("Nie ma żadnych danych do wydrukowania.");
};

} // namespace vortan::visits
