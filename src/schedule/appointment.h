#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace vortan::schedule {

// One TERMINY row as the appointment book reads it, with the booked patient's names.
struct Appointment
{
    int id = 0;
    int patient = 0; // 0: a note without a patient
    int doctor = 0;
    QDate date;
    QTime time;
    QString note;    // OPIS
    QString status;  // reminder state
    QString remarks; // UWAGI: reminder history
    QDateTime stamp;
    QString surname;
    QString firstName;
};

// A TERMINY row as this workstation read it: written back only while it still carries this stamp.
struct LoadedRow
{
    int id = 0;
    QDateTime stamp;
    bool operator==(const LoadedRow &) const = default;
};

// How the book names its patients.
namespace AppointmentText {
constexpr int NoteLength = 80;
constexpr int LabelLength = 60;

QString timeText(const QTime &time); // "hh:nn"
// Surname, a blank, the first name's initial and "." (the initial only when there is a first
// name); without a surname, a first name of at least two letters alone.
QString shortName(const QString &surname, const QString &firstName);
// Surname, a blank and the first name, without dangling blanks.
QString fullName(const QString &surname, const QString &firstName);
// The slot's long description: "hh:nn - NAME", then a line break and the note when there is
// one; a note alone reads "hh:nn - " + line break + note. Cut to 60 characters.
QString label(const QTime &time, const QString &name, const QString &note);
} // namespace AppointmentText

} // namespace vortan::schedule
