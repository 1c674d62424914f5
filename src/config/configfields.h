#pragma once

#include <QImage>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vortan::config {

// The columns of the configuration row that a practice sets itself (in the configuration window or
// with "vortan-admin config"), each with the one rule its values keep. Columns not listed here
// (backup bookkeeping, the textures, the columns nothing reads) are never changed by either.
struct ConfigField
{
    enum class Kind {
        Flag,     // "T" / "F"
        Text,     // free text within the column's width
        Choice,   // one of `choices`
        Time,     // a time of day
        Rate,     // a rate of the VAT table, or empty
        Mask,     // an invoice number pattern: empty, or holding the running number "N"
        RichText, // the formatted text at the bottom of invoices
        Picture,  // a picture stored as its bytes
    };
    QString column;
    Kind kind = Kind::Text;
    QStringList choices;
};

namespace ConfigFields {

const QList<ConfigField> &all();
const ConfigField *find(const QString &column); // case ignored; null for a column not listed

// Why the value cannot be stored in the column; empty when it can. `vatRates` is consulted for
// the preferred rate only.
QString problem(const ConfigField &field, const QVariant &value, const QStringList &vatRates = {});
// Why the row with these values cannot be stored as a whole: every changed value, the column
// widths and characters, and a day that ends after it starts.
QString rowProblem(const QVariantMap &row, const QVariantMap &changes, const QStringList &vatRates);

// A value typed as text ("vortan-admin config set"): flags as T/F (also tak/nie), times as
// HH:MM, pictures as a picture file's path. Nullopt with the reason when it is refused.
std::optional<QVariant> fromText(const ConfigField &field, const QString &text, const QStringList &vatRates,
                                 QString *problem);
// The value as text for "config get" and "config show".
QString toText(const ConfigField &field, const QVariant &value);
// Equal as the column keeps them (null and empty text are the same, a time compared to the minute).
bool sameValue(const ConfigField &field, const QVariant &a, const QVariant &b);
// A picture as the logo column keeps it.
QByteArray pictureBytes(const QImage &picture);

// StawkaVAT of the VAT table, in table order; nullopt when the table cannot be read.
std::optional<QStringList> vatRates(const QSqlDatabase &db, QString *error = nullptr);

inline const QString EndBeforeStartMessage =
    QStringLiteral("Godzina zakończenia pracy musi być późniejsza niż godzina rozpoczęcia.");

} // namespace ConfigFields

} // namespace vortan::config
