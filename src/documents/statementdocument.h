#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

namespace vortan::documents {

// The patient's data a statement is filled with.
struct StatementPatient
{
    int id = 0;
    QString surname;  // NAZWISKO
    QString firstName; // IMIE
    QString pesel;
    QString postcode; // KOD
    QString city;     // MIASTO
    QString address;  // ADRES
};

// The patient's data as stored; nullopt when there is no such patient or the read failed.
std::optional<StatementPatient> readStatementPatient(const QSqlDatabase &db, int patientId, QString *error = nullptr);

// The practice's statement document: an RTF text kept in the configuration row, with the
// placeholders "~NAZWISKO", "~IMIE", "~PESEL" and "~ADRES" (letter case counts).
namespace StatementDocument {

// The document with the patient's data in place of every placeholder. The data are written as RTF
// text: letters outside ASCII as Unicode escapes, and "\", "{" and "}" escaped, so a name can never
// break the document's markup.
QString fill(const QString &document, const StatementPatient &patient);
// KOD, a blank, MIASTO, a comma and a blank, ADRES.
QString addressOf(const StatementPatient &patient);
// The generated file's name in the patient's folder.
QString fileName(const StatementPatient &patient);
// Generating is offered for a document of at least two lines.
int lineCount(const QString &document);
bool canGenerate(const QString &document);
// A value as RTF text.
QString rtfText(const QString &value);

} // namespace StatementDocument

} // namespace vortan::documents
