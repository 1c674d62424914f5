#pragma once

#include <QByteArray>
#include <QString>

namespace vortan::schedule {

// The stored form of a doctor's password. Four characters of text give eight stored bytes; the
// stored bytes never contain a zero. Stored as bytes, never as text.
class PasswordScrambler
{
public:
    // The coefficients of the transform: each 1..120, r*p != s*q.
    static constexpr int P = 37, Q = 11, R = 83, S = 29;
    // LEKARZE.PASSWORD holds 30 bytes: three groups of four characters fit.
    static constexpr int MaxLength = 12;

    // The text is taken as its Windows-1250 bytes. Characters that code page cannot hold make the
    // password unusable: nullopt-like empty result with ok=false.
    static QByteArray scramble(const QString &password, bool *ok = nullptr);
    static bool matches(const QString &typed, const QByteArray &stored);
};

} // namespace vortan::schedule
