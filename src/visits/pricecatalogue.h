#pragma once

#include "core/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::visits {

// An entry of the price catalogue (KATALOG).
struct CatalogueEntry
{
    int id = 0;
    QString code;        // KOD, looked up exactly by cost lines
    QString description; // OPIS
    std::optional<Money> net;   // NETTO
    std::optional<Money> gross; // CENA, what a cost line owes
    QString vat;
    QVariant stamp;
};

// How the edit panel's amount box is read.
enum class AmountKind { Net = 0, Gross = 1 };

namespace CatalogueRules {

// Net and gross of an entry from the amount box, its kind and the entry's rate: the rate's
// problem (a negative rate) as the message and nothing changed when refused.
bool recalculate(CatalogueEntry &entry, Money amount, AmountKind kind, QString *error);

// What the edit panel starts from on Popraw: the gross price when set, else the net one, else 0
// as gross.
std::pair<Money, AmountKind> amountToEdit(const CatalogueEntry &entry);

// The question asked before a cost line's code overwrites an entry with another description.
QString overwriteQuestion(const QString &entryDescription);

} // namespace CatalogueRules

class CatalogueRepository
{
public:
    explicit CatalogueRepository(store::RecordStore *store);

    enum class SearchColumn { Description, Code };
    // Entries whose column begins with the text (ignoring letter case), all for an empty text,
    // in the order they were added.
    QList<CatalogueEntry> entries(SearchColumn column = SearchColumn::Description, const QString &text = {},
                                  QString *error = nullptr) const;
    // The entry with exactly this code.
    std::optional<CatalogueEntry> byCode(const QString &code, QString *error = nullptr) const;

    // A new entry gets its ID from NextId; a stored one is updated by ID while it still carries
    // its stamp. On success the entry carries its ID and new stamp.
    bool save(CatalogueEntry &entry, QString *error);
    bool remove(int id, QString *error);

    // What saving a cost line with a code does to the catalogue.
    enum class Upkeep { Nothing, Ask, Create, Overwrite };
    // Nothing for an empty code or an entry that already has the line's description; Ask when the
    // code belongs to an entry with another description; Create when the code is unknown.
    Upkeep upkeepFor(const QString &code, const QString &lineDescription, CatalogueEntry *found,
                     QString *error = nullptr) const;
    // Writes the line's code, description, amount and rate into the catalogue (new entry or the
    // one found), inside the caller's transaction when there is one. Net from the gross amount at
    // the line's rate.
    bool keepUp(const QString &code, const QString &description, Money owed, const QString &vat,
                std::optional<CatalogueEntry> found, QString *error);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
