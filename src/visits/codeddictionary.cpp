/*
 * Keeps the dictionaries in WKATALOG for diagnoses, treatments and materials, and the rows coded
 * on a visit in each kind's own table. It also builds the description lines that tag a coded entry
 * inside the visit's text. A kind's letter selects its dictionary rows (TYP), and its table holds
 * the visit's rows. record() writes the chosen dictionary entries to the visit, and CodedText adds
 * them to the description as tagged lines. dropUntagged() later deletes any visit row whose tag is
 * no longer in the description. Writes run in a WriteTransaction, and the reads made inside one
 * join it, so they see its own uncommitted rows.
 */
#include "codeddictionary.h"

#include "store/statement.h"

#include "store/conflict.h"
#include "store/fieldcheck.h"
#include "store/recordstore.h"
#include "store/transaction.h"

#include <QRegularExpression>

namespace vortan::visits {

namespace {

const QString WKatalog = QStringLiteral("WKATALOG");

// "\r\n" is tried first, so a Windows line break counts as one break and leaves no empty line
// behind.
QStringList linesOf(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// The tag is the kind's letter between bars: for Diagnosis it is "|R| ".
QString tagOf(CodedKind kind)
{
    return QLatin1Char('|') + infoOf(kind).letter + QStringLiteral("| ");
}

DictionaryEntry entryOf(const QSqlQuery &query)
{
    DictionaryEntry entry;
    entry.id = query.value(0).toInt();
    entry.description = query.value(1).toString();
    entry.code = query.value(2).toString();
    entry.icd = query.value(3).toString();
    entry.status = query.value(4).toString();
    entry.kind = query.value(5).toString();
    return entry;
}

QVariantMap textsOf(const DictionaryEntry &entry)
{
    return {{QStringLiteral("OPIS"), entry.description},
            {QStringLiteral("KOD"), entry.code},
            {QStringLiteral("ICD_9_CM"), entry.icd},
            {QStringLiteral("STATUS"), entry.status}};
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

// Every kind that the switch does not return, Material included, falls through to material.
const CodedKindInfo &infoOf(CodedKind kind)
{
    static const CodedKindInfo diagnosis{u'R', QStringLiteral("ROZPOZNANIA"), QStringLiteral("Katalog: Rozpoznania"),
                                         QStringLiteral("Należy najpierw zapisać wizytę aby móc dodawać Rozpoznania.")};
    static const CodedKindInfo treatment{u'L', QStringLiteral("LECZENIE"), QStringLiteral("Katalog: Leczenie"),
                                         QStringLiteral("Należy najpierw zapisać wizytę aby móc dodawać Leczenie.")};
    static const CodedKindInfo material{u'M', QStringLiteral("MATERIALY"), QStringLiteral("Katalog: Materiały"),
                                        QStringLiteral("Należy najpierw zapisać wizytę aby móc dodawać Materiały.")};
    switch (kind) {
    case CodedKind::Diagnosis:
        return diagnosis;
    case CodedKind::Treatment:
        return treatment;
    case CodedKind::Material:
        break;
    }
    return material;
}

// The match ignores case: both 'r' and 'R' give Diagnosis, and a letter of no kind gives nullopt.
std::optional<CodedKind> kindOfLetter(QChar letter)
{
    for (CodedKind kind : AllCodedKinds)
        if (infoOf(kind).letter == letter.toUpper())
            return kind;
    return std::nullopt;
}

namespace CodedText {

// For example, Diagnosis with tooth " 11 " and "Caries" gives "* 11 |R| Caries; ". With an empty
// tooth it gives "* |R| Caries; ".
QString taggedLine(CodedKind kind, const QString &toothBox, const QString &description)
{
    const QString tooth = toothBox.trimmed();
    return QStringLiteral("* ") + (tooth.isEmpty() ? QString() : tooth + QLatin1Char(' ')) + tagOf(kind)
           + description + QStringLiteral("; ");
}

// A line break is added only when the text so far is not empty and does not already end in one, so
// the first entry of an empty description becomes its first line.
QString withTaggedLines(const QString &description, CodedKind kind, const QString &toothBox,
                        const QList<DictionaryEntry> &entries)
{
    QString result = description;
    for (const DictionaryEntry &entry : entries) {
        if (!result.isEmpty() && !result.endsWith(u'\n'))
            result += u'\n';
        result += taggedLine(kind, toothBox, entry.description);
    }
    return result;
}

// Looks for "|R| Caries;" in any single line, after trimming the entry's description. It ignores
// the tooth and the leading "* ", but not case.
bool carriesTag(const QString &description, CodedKind kind, const QString &entryDescription)
{
    const QString tag = tagOf(kind) + entryDescription.trimmed() + QLatin1Char(';');
    const QStringList lines = linesOf(description);
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(tag); });
}

bool sameEntry(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace CodedText

DictionaryRepository::DictionaryRepository(store::RecordStore *store) : m_store(store) {}

// The read transaction is held until the rows have been copied into the list. A failed statement
// leaves the list empty, with the error left to runStatement.
QList<DictionaryEntry> DictionaryRepository::entries(CodedKind kind, QString *error) const
{
    QList<DictionaryEntry> result;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(),
                              QStringLiteral("select ID, OPIS, KOD, ICD_9_CM, STATUS, TYP from WKATALOG "
                                             "where TYP = ? order by OPIS"),
                              {QString(infoOf(kind).letter)}, error);
    while (query && query->next())
        result << entryOf(*query);
    return result;
}

// Checks the fields before inserting. Returns the new row's ID, or 0 with the error set when the
// check or the insert fails.
int DictionaryRepository::add(CodedKind kind, const DictionaryEntry &entry, QString *error)
{
    QVariantMap row = textsOf(entry);
    row.insert(QStringLiteral("TYP"), QString(infoOf(kind).letter));
    if (const QString problem = store::FieldCheck::problem(WKatalog, row); !problem.isEmpty()) {
        setError(error, problem);
        return 0;
    }
    const store::WriteResult written = m_store->insert(WKatalog, row);
    if (!written.ok()) {
        setError(error, written.message);
        return 0;
    }
    return written.id;
}

// Updates the row only while it still holds the values in asRead; "is not distinct from" also
// matches NULL against NULL. If another workstation changed the row or removed it, no row is
// affected. The write is then never committed and rolls back.
bool DictionaryRepository::update(const DictionaryEntry &entry, const DictionaryEntry &asRead, QString *error)
{
    const QVariantMap row = textsOf(entry);
    if (const QString problem = store::FieldCheck::problem(WKatalog, row); !problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    store::WriteTransaction write(m_store->database());
    auto query = store::runStatement(
        m_store->database(),
        QStringLiteral("update WKATALOG set OPIS = ?, KOD = ?, ICD_9_CM = ?, STATUS = ? where ID = ? "
                       "and OPIS is not distinct from ? and KOD is not distinct from ? "
                       "and ICD_9_CM is not distinct from ? and STATUS is not distinct from ?"),
        {entry.description, entry.code, entry.icd, entry.status, entry.id, asRead.description, asRead.code,
         asRead.icd, asRead.status},
        error);
    if (!query)
        return false;
    if (query->numRowsAffected() != 1) {
        setError(error, store::ChangedElsewhereMessage);
        return false;
    }
    return write.commit(error);
}

// If the delete fails, commit is never reached, and the write rolls back when it goes out of
// scope.
bool DictionaryRepository::remove(int id, QString *error)
{
    store::WriteTransaction write(m_store->database());
    return store::runStatement(m_store->database(), QStringLiteral("delete from WKATALOG where ID = ?"), {id}, error)
           && write.commit(error);
}

QList<CodedEntry> DictionaryRepository::codedEntries(int visit, CodedKind kind, QString *error) const
{
    QList<CodedEntry> result;
    store::ReadTransaction read(m_store->database());
    auto query = store::runStatement(m_store->database(),
                              QStringLiteral("select ID, KOD, ICD_9_CM, OPIS, STATUS, PACJENT, WIZYTA from ")
                                  + infoOf(kind).table + QStringLiteral(" where WIZYTA = ? order by ID"),
                              {visit}, error);
    while (query && query->next()) {
        CodedEntry entry;
        entry.id = query->value(0).toInt();
        entry.code = query->value(1).toString();
        entry.icd = query->value(2).toString();
        entry.description = query->value(3).toString();
        entry.status = query->value(4).toString();
        entry.patient = query->value(5).toInt();
        entry.visit = query->value(6).toInt();
        result << entry;
    }
    return result;
}

// Returns false for an unsaved visit (ID 0 or below). Every entry is checked before the write
// begins, so a bad field writes nothing.
bool DictionaryRepository::record(int visit, int patient, CodedKind kind, const QList<DictionaryEntry> &chosen,
                                  QString *error)
{
    if (visit <= 0) {
        setError(error, infoOf(kind).needsSavedVisit);
        return false;
    }
    const QString table = infoOf(kind).table;
    for (const DictionaryEntry &entry : chosen)
        if (const QString problem = store::FieldCheck::problem(table, textsOf(entry)); !problem.isEmpty()) {
            setError(error, problem);
            return false;
        }

    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return false;
    }
    QString readError;
    // This read joins the write, so the list includes rows that this same transaction has already
    // written.
    QList<CodedEntry> listed = codedEntries(visit, kind, &readError);
    if (!readError.isEmpty()) {
        setError(error, readError);
        return false;
    }
    for (const DictionaryEntry &entry : chosen) {
        QVariantMap row = textsOf(entry);
        row.insert(QStringLiteral("WIZYTA"), visit);
        row.insert(QStringLiteral("PACJENT"), patient);
        const auto same = std::find_if(listed.begin(), listed.end(), [&](const CodedEntry &listedEntry) {
            return CodedText::sameEntry(listedEntry.description, entry.description);
        });
        // An entry counts as already recorded when its description matches a listed one after
        // trimming, ignoring case. It then overwrites that row instead of adding a second one.
        if (same != listed.end()) {
            // The list rows have no stamp; the row is the visit's own and written in this transaction.
            if (!store::runStatement(m_store->database(),
                              QStringLiteral("update ") + table
                                  + QStringLiteral(" set OPIS = ?, KOD = ?, ICD_9_CM = ?, STATUS = ?, WIZYTA = ?, "
                                                   "PACJENT = ? where ID = ?"),
                              {entry.description, entry.code, entry.icd, entry.status, visit, patient, same->id},
                              error))
                return false;
            same->description = entry.description;
            continue;
        }
        const store::WriteResult written = m_store->insert(table, row);
        if (!written.ok()) {
            setError(error, written.message);
            return false;
        }
        // The new row is added to the list, so the same description chosen twice in one call is
        // inserted once and then updated.
        CodedEntry added;
        added.id = written.id;
        added.description = entry.description;
        listed << added;
    }
    // Any early return above skips commit, so every row written here rolls back together.
    return write.commit(error);
}

// Deletes, for each kind, every row of the visit whose tag no longer appears in the given
// description. A visit whose description lost all its tagged lines loses all its coded rows.
// Either all the deletes are kept or none are.
bool DictionaryRepository::dropUntagged(int visit, const QString &description, QString *error)
{
    store::WriteTransaction write(m_store->database());
    if (!write.isActive()) {
        setError(error, write.error());
        return false;
    }
    for (CodedKind kind : AllCodedKinds) {
        QString readError;
        const QList<CodedEntry> listed = codedEntries(visit, kind, &readError);
        if (!readError.isEmpty()) {
            setError(error, readError);
            return false;
        }
        for (const CodedEntry &entry : listed) {
            if (CodedText::carriesTag(description, kind, entry.description))
                continue;
            if (!store::runStatement(m_store->database(),
                              QStringLiteral("delete from ") + infoOf(kind).table + QStringLiteral(" where ID = ?"),
                              {entry.id}, error))
                return false;
        }
    }
    return write.commit(error);
}

} // namespace vortan::visits
