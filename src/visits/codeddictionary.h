#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::store {
class RecordStore;
}

namespace vortan::visits {

// The three kinds of coded entries a visit description is made of.
enum class CodedKind { Diagnosis, Treatment, Material };

struct CodedKindInfo
{
    QChar letter;          // WKATALOG.TYP and the tag in the description
    QString table;         // the visit's list of this kind
    QString chooserTitle;
    QString needsSavedVisit; // shown when the visit has no ID yet
};

const CodedKindInfo &infoOf(CodedKind kind);
std::optional<CodedKind> kindOfLetter(QChar letter);
inline const QList<CodedKind> AllCodedKinds = {CodedKind::Diagnosis, CodedKind::Treatment, CodedKind::Material};

// An entry of the dictionary (WKATALOG).
struct DictionaryEntry
{
    int id = 0;
    QString description; // OPIS
    QString code;        // KOD
    QString icd;         // ICD_9_CM
    QString status;
    QString kind;        // TYP
};

// A row of a visit's coded list (ROZPOZNANIA, LECZENIE or MATERIALY).
struct CodedEntry
{
    int id = 0;
    QString code;
    QString icd;
    QString description;
    QString status;
    int patient = 0;
    int visit = 0;
};

namespace CodedText {

inline const QString NoToothQuestion =
    QStringLiteral("Nie zapisany jest numer zęba którego ma dotyczyć opis.\nCzy kontynuować ?");

// The line a chosen entry leaves in the description: "* 36 |R| Próchnica; ", or "* |R| ...; "
// without a tooth.
QString taggedLine(CodedKind kind, const QString &toothBox, const QString &description);
// The description with one tagged line appended for each entry, in the given order.
QString withTaggedLines(const QString &description, CodedKind kind, const QString &toothBox,
                        const QList<DictionaryEntry> &entries);
// Whether some line of the description still carries the entry's tag: the tag, the entry's text
// trimmed and ";".
bool carriesTag(const QString &description, CodedKind kind, const QString &entryDescription);
// Whether two entries are the same: their whole trimmed texts, ignoring letter case. A mere prefix
// ("Próchnica" against "Próchnica głęboka") is another entry.
bool sameEntry(const QString &a, const QString &b);

} // namespace CodedText

// The dictionary and the visits' coded lists. Failures come back with the database's message.
class DictionaryRepository
{
public:
    explicit DictionaryRepository(store::RecordStore *store);

    // The entries of one kind, ordered by description.
    QList<DictionaryEntry> entries(CodedKind kind, QString *error = nullptr) const;
    // Adds an entry of the kind (the kind is set here) and returns its ID, 0 on failure.
    int add(CodedKind kind, const DictionaryEntry &entry, QString *error);
    // Writes the entry's texts, only while the row still holds what was read (the table has no
    // stamp): another workstation's change is reported, not overwritten.
    bool update(const DictionaryEntry &entry, const DictionaryEntry &asRead, QString *error);
    // Visits' lists that copied the entry keep their rows.
    bool remove(int id, QString *error);

    // A visit's list of one kind.
    QList<CodedEntry> codedEntries(int visit, CodedKind kind, QString *error = nullptr) const;
    // Records chosen entries in the visit's list, one row each; an entry already in the list (the
    // same whole text, any letter case) has its row updated instead. One transaction.
    bool record(int visit, int patient, CodedKind kind, const QList<DictionaryEntry> &chosen, QString *error);
    // Drops the rows of the visit's three lists whose tagged line is no longer in the description.
    // Runs inside the caller's transaction when there is one.
    bool dropUntagged(int visit, const QString &description, QString *error);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::visits
