#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vortan::schedule {

// One row of LEKARZE as the doctors window edits it.
struct Doctor
{
    int id = 0;
    int lid = 0;
    QString name;      // NAZWALEKARZA, "Nazwisko i imię Lekarza"
    QString firstName; // IMIELEKARZA
    QString title;     // TYTULLEKARZA
    QString licence;   // OPIS, "Prawo wykonywania zawodu"
    int level = 0;     // POZIOM
    QByteArray password; // scrambled; empty: none
    QVariant stamp;    // STAMP when read, for the lost-update check

    bool hasPassword() const { return !password.isEmpty(); }
    // Title, first name and surname as the legend shows them.
    QString legendText() const;
};

} // namespace vortan::schedule
