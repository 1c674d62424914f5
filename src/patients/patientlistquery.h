#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

class QSqlQuery;

namespace vortan::patients {

// One statement of the patient list with the values for its placeholders. Typed text is always
// a bound value, never part of the statement.
struct PatientListQuery
{
    QString sql;
    QVariantList values;
    bool usedCondition = false; // the statement narrows the list (a filter or a search result)

    // Prepares the statement on the query and binds the values; false when it cannot be prepared.
    bool prepare(QSqlQuery &query) const;
};

// The columns every form of the list selects, in this order.
inline constexpr const char *PatientListColumns = "ID, NAZWISKO, IMIE, UBEZPIECZONY, URODZONY, PLEC, RECID";

// The whole register in its usual order (upper-cased surname, then upper-cased first name,
// ascending): the statement the shared lists PacjenciQ and Pacjenci2Q open with.
QString patientListStatement();
PatientListQuery allPatients();

// Whether a statement of the list, as built here, gives the usual order: the whole register, a
// name filter, a search result, or the ascending sort by surname.
bool inUsualOrder(const QString &sql);

// The name filter of the register page: the surname and first name typed so far, each a prefix of
// the stored value compared in upper case. A field holding only blanks counts as empty. Text that
// no stored value can begin with (longer than the column, or with a character Windows-1250 has
// not) gives an empty list, not a failing statement.
PatientListQuery nameFilter(const QString &surname, const QString &firstName);

// Ordering chosen by a click on a column title.
enum class SortKey { SurnameFirstName, FirstNameSurname };

PatientListQuery sorted(SortKey key, bool descending);

// What the clicks on the list's column titles have chosen so far. A click on another title, or
// any click after a descending order, sorts ascending; the same title clicked again while
// ascending sorts descending. Before the first click no title is sorted (the list is in its
// usual order), so the first click on "Nazwisko" sorts ascending.
class SortState
{
public:
    void click(SortKey key);

    std::optional<SortKey> key() const { return m_key; } // the title showing the arrow, if any
    bool descending() const { return m_descending; }
    PatientListQuery query() const; // the list in the chosen order

private:
    std::optional<SortKey> m_key;
    bool m_descending = false;
};

// Which imaging program's patient number the search window's number field holds.
enum class PatientNumberSystem { Rsv, Gendex, TrophyKodak, Mediadent, DrSuni };

// The fields of the search window. Each field whose trimmed text is not empty must be contained
// in its column, in the case typed; the telephone may be in either telephone column; the number
// counts only with a system chosen. The Mediadent number (RECID) and the Dr.Suni number (ID) are
// compared as their decimal text, so they too match when they contain the typed digits, and text
// that is no number matches nothing. As with the name filter, text no column could hold gives an
// empty list.
struct SearchCriteria
{
    QString surname;
    QString firstName;
    QString address;
    QString town;
    QString telephone;
    QString email;
    QString pesel;
    QString nip;
    QString number;
    std::optional<PatientNumberSystem> system;
};

PatientListQuery search(const SearchCriteria &criteria);

// The LIKE pattern "contains text": the text between two '%', with '\', '%' and '_' in it escaped
// by '\' so that they match themselves (the statements say ESCAPE '\').
QString containsPattern(const QString &text);

} // namespace vortan::patients
