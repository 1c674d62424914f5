#pragma once

#include "schedule/passwordscrambler.h"

#include <QDate>
#include <QTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace vortan::test {

// A small practice for the management reports: two doctors, six patients with namesakes,
// referrals (one naming himself, one naming a patient who is gone) and visits whose balances
// test the money edge cases. Returns false with the database's message on failure.
//
//   patient  name            born        sex  referrer  visits (date: balance)
//   1        Kowalski Jan    1980-01-01  M    -         10.03.2026: -0,01
//   2        Kowalski Jan    1990-06-15  M    1         10.03: +0,30, 11.03: -0,10, 12.03: -0,20 (sum 0)
//   3        Zawada Anna     1996-03-10  K    1         09.03: -12,34, 10.03: -0,66 (30th birthday)
//   4        Adamska Ewa     -           K    4 (self)  10.03: 0
//   5        Bielecka Ola    2000-02-29  K    99 (gone) 01.02.2026: 0
//   6        Cichy Piotr     1970-05-05  M    3         11.03: 0
//   doctor LID 1 "Nowak Jan", level 2, password "tajne", PESEL 99999999999; LID 2 level 3, password "abcd".
inline bool seedPractice(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    const auto run = [&](const QString &sql, const QVariantList &values) {
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
        *error = sql + QStringLiteral(": ") + query.lastError().text();
        return false;
    };
    const QString doctor = QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, TYTULLEKARZA, OPIS, PESEL, POZIOM, "
                                          "PASSWORD) values (?, ?, ?, ?, ?, ?, ?, CAST(? AS BLOB SUB_TYPE BINARY))"); // bytes, never text
    if (!run(doctor, {1, 1, QStringLiteral("Nowak Jan"), QStringLiteral("lek. dent."), QStringLiteral("1234567"),
                      QStringLiteral("99999999999"), 2, schedule::PasswordScrambler::scramble(QStringLiteral("tajne"))})
        || !run(doctor, {2, 2, QStringLiteral("Lis Ewa"), QStringLiteral("dr"), QStringLiteral("7654321"),
                         QStringLiteral("88888888888"), 3, schedule::PasswordScrambler::scramble(QStringLiteral("abcd"))}))
        return false;
    const QString patient = QStringLiteral("insert into PACJENCI (ID, NAZWISKO, IMIE, URODZONY, ADRES, MIASTO, PESEL, PLEC, "
                                           "EXTID, UBEZPIECZONY) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')");
    struct P { int id; const char *surname, *name; QDate born; const char *address, *city, *pesel, *sex; int extid; };
    const P patients[] = {
        {1, "Kowalski", "Jan", QDate(1980, 1, 1), "ul. Długa 1", "Kraków", "80010112345", "M", 0},
        {2, "Kowalski", "Jan", QDate(1990, 6, 15), "ul. Krótka 2", "Łódź", "90061512345", "M", 1},
        {3, "Zawada", "Anna", QDate(1996, 3, 10), "ul. Polna 3", "Gdańsk", "96031012345", "K", 1},
        {4, "Adamska", "Ewa", QDate(), "ul. Leśna 4", "Opole", "", "K", 4},
        {5, "Bielecka", "Ola", QDate(2000, 2, 29), "ul. Wąska 5", "Toruń", "00222912345", "K", 99},
        {6, "Cichy", "Piotr", QDate(1970, 5, 5), "ul. Ogrodowa 6", "Radom", "70050512345", "M", 3},
    };
    for (const P &p : patients)
        if (!run(patient, {p.id, QString::fromUtf8(p.surname), QString::fromUtf8(p.name),
                           p.born.isValid() ? QVariant(p.born) : QVariant(QMetaType(QMetaType::QDate)),
                           QString::fromUtf8(p.address), QString::fromUtf8(p.city), QString::fromUtf8(p.pesel),
                           QString::fromUtf8(p.sex), p.extid}))
            return false;
    const QString visit = QStringLiteral("insert into WIZYTY (ID, PACJENT, LEKARZ, PACJENTINFO, DATA, GODZINA, PRZEBIEG, "
                                         "WINIEN, WPLATA, SALDO, FAKTUROWANA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')");
    struct V { int id, patient, doctor; QDate date; const char *time; double owed, paid; };
    const V visits[] = {
        {1, 1, 1, QDate(2026, 3, 10), "09:00", 100.00, 99.99},
        {2, 2, 1, QDate(2026, 3, 10), "10:00", 0.00, 0.30},
        {3, 2, 2, QDate(2026, 3, 11), "09:00", 0.10, 0.00},
        {4, 2, 1, QDate(2026, 3, 12), "09:00", 0.20, 0.00},
        {5, 3, 1, QDate(2026, 3, 9), "09:00", 12.34, 0.00},
        {6, 3, 2, QDate(2026, 3, 10), "08:00", 50.66, 50.00},
        {7, 4, 2, QDate(2026, 3, 10), "11:00", 80.00, 80.00},
        {8, 5, 1, QDate(2026, 2, 1), "09:00", 10.00, 10.00},
        {9, 6, 1, QDate(2026, 3, 11), "12:00", 20.00, 20.00},
    };
    for (const V &v : visits) {
        const P &p = patients[v.patient - 1];
        if (!run(visit, {v.id, v.patient, v.doctor, QString(QString::fromUtf8(p.surname) + u' ' + QString::fromUtf8(p.name)), v.date,
                         QTime::fromString(QString::fromLatin1(v.time), QStringLiteral("HH:mm")),
                         QStringLiteral("Przegląd pacjenta %1").arg(v.patient), v.owed, v.paid, v.paid - v.owed}))
            return false;
    }
    const QString coded = QStringLiteral("insert into ROZPOZNANIA (ID, OPIS, PACJENT, WIZYTA) values (?, ?, ?, ?)");
    return run(coded, {1, QStringLiteral("Próchnica"), 1, 1}) && run(coded, {2, QStringLiteral("Próchnica"), 3, 6})
           && run(coded, {3, QStringLiteral("Zapalenie dziąseł"), 2, 3}) && run(coded, {4, QStringLiteral("Próchnica"), 5, 8});
}

} // namespace vortan::test
