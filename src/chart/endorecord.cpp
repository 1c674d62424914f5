/*
 * Reads and writes the ENDO rows of a patient. EndoRules holds the fixed checkbox groups, each
 * stored in one column as a string of 'X' and space, and the numbering of canal names. EndoRecord
 * keeps a row's columns as edited beside the copy read, and EndoRecords moves those rows through
 * the RecordStore. load reads them inside a read transaction; add and remove commit only when
 * their statement succeeds. write sends only the changed columns, guarded by the STAMP read, and
 * on success takes the new stamp, so the next write compares against it.
 */
#include "endorecord.h"

#include "chartstates.h"

#include "store/fieldcheck.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vortan::chart {

namespace {

const QString InvalidTooth = QStringLiteral("Nieprawidłowy numer zęba.");

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList texts(std::initializer_list<const char *> utf8)
{
    QStringList list;
    for (const char *item : utf8)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

const QList<EndoGroup> &EndoRules::groups()
{
    // Each group gives the name that group() matches, its column, two captions and the box labels;
    // the number of labels sets how many characters of the column are read.
    static const QList<EndoGroup> all{
        {QStringLiteral("Bol_P"), QStringLiteral("BOL_P"), text(" ból"), text("Sprowokowany:"),
         texts({"Prawidłowy", "Przedłużony", "Prze bodźce termiczne", "Prze bodźce chemiczne", "Prze bodźce mechaniczne"})},
        {QStringLiteral("Bol_S"), QStringLiteral("BOL_S"), text(" ból"), text("Samoistny:"),
         texts({"do 3 dni", "do 2 tygodni", "powtarzający się", "ciągły", "świeży", "dawny", "tętniący", "nocny",
                "promieniujący", "przy nagryzaniu", "wysadzanie z zębodołu"})},
        {QStringLiteral("korona"), QStringLiteral("KORONA"), text(" korona zęba"), text("Wypełnienie:"),
         texts({"cała", "pęknięta", "złamana", "brak", "uzupełnienie protetyczne stałe", "KL.I", "KL.II", "KL.III", "KL.IV",
                "KL.V"})},
        {QStringLiteral("tkanki"), QStringLiteral("TKANKI"), text(" tkanki okołowierzchołkowe"), QString(),
         texts({"periodontitis acuta", "periodontitis chronica", "periodontitis ch. exacerbata", "cistis radicularis",
                "abscessus", "periodontitis purulenta", "fistula passiva", "fistula activa"})},
        {QStringLiteral("reakcja"), QStringLiteral("REAKCJA"), text(" reakcja na opukiwanie"),
         text("Rozchwianie patologiczne:"), texts({"pionowe", "poziome", "brak", "I°", "II°", "brak", "III°"})},
        {QStringLiteral("postepowanie"), QStringLiteral("POSTEPOWANIE"), text(" postępowanie"), text("Ekstyrpacja miazgi:"),
         texts({"przykrycie pośrednie", "przykrycie bezpośrednie", "w znieczuleniu", "antyseptyczne leczenie kanałowe",
                "trepanacja zęba i drenaż ropnia", "po dewitalizacji"})},
        {QStringLiteral("rozpoznanie"), QStringLiteral("ROZPOZNANIE"), text(" rozpoznanie"), QString(),
         texts({"pulpopathia revesibilis", "pulpopathia irrevesibilis", "necrosis pulpae", "pulpitis gangraenosa",
                "denudatio pulpae", "gangraena pulpae", "vulveratio pulpae"})},
        {QStringLiteral("rokowanie"), QStringLiteral("ROKOWANIE"), text(" rokowanie"), QString(),
         texts({"dobre", "wątpliwe", "leczenie warunkowe", "złe"})},
    };
    return all;
}

const EndoGroup *EndoRules::group(const QString &name)
{
    // The first group whose name matches ignoring case; nullptr when none does.
    for (const EndoGroup &group : groups())
        if (group.name.compare(name, Qt::CaseInsensitive) == 0)
            return &group;
    return nullptr;
}

QString EndoRules::stored(const QList<bool> &checked)
{
    QString text;
    // One character per box: {true, false, true} gives "X X".
    for (bool box : checked)
        text += box ? QLatin1Char('X') : QLatin1Char(' ');
    return text;
}

QList<bool> EndoRules::checked(const QString &stored, int boxes)
{
    QList<bool> result;
    // Characters past `boxes` are ignored; missing ones, and any character other than an
    // upper-case 'X', read as unchecked.
    for (int i = 0; i < boxes; ++i)
        result << (i < stored.size() && stored.at(i) == QLatin1Char('X'));
    return result;
}

const QStringList &EndoRules::canalNames()
{
    static const QStringList names{QStringLiteral("MB"), QStringLiteral("MB2"), QStringLiteral("MB3"), QStringLiteral("DB"),
                                   QStringLiteral("DB2"), QStringLiteral("P"), QStringLiteral("L")};
    return names;
}

QString EndoRules::canalCode(const QString &name)
{
    const int index = canalNames().indexOf(name);
    // Codes are 1-based positions in canalNames: "MB" → "1", "L" → "7"; an unknown name gives an
    // empty string.
    return index < 0 ? QString() : QString::number(index + 1);
}

QString EndoRules::canalName(const QVariant &code)
{
    bool ok = false;
    const int number = code.toString().trimmed().toInt(&ok);
    // Surrounding spaces are trimmed: " 3" → "DB"; 0, 8 or non-numeric text give an empty string.
    return ok && number >= 1 && number <= canalNames().size() ? canalNames().at(number - 1) : QString();
}

int EndoRules::canalCount(const QString &typed)
{
    bool ok = false;
    const int count = typed.trimmed().toInt(&ok);
    // Non-numeric text and 0 give 0; other values are clamped to 1..4, so "-2" gives 1 and "9"
    // gives 4.
    if (!ok || count == 0)
        return 0;
    return std::clamp(count, 1, 4);
}

QString EndoRules::lengthColumn(int canal)
{
    return QStringLiteral("DLUGOSC%1").arg(canal);
}

QString EndoRules::diameterColumn(int canal)
{
    // Canal 1's column has no suffix: 1 → SRED, 2 → SRED2.
    return canal == 1 ? QStringLiteral("SRED") : QStringLiteral("SRED%1").arg(canal);
}

QString EndoRules::canalColumn(int canal)
{
    return QStringLiteral("KANAL%1").arg(canal);
}

bool EndoRules::isToothNumber(int tooth)
{
    return ChartStates::isTooth(tooth);
}

bool EndoRecord::isChanged() const
{
    return !changedColumns().isEmpty();
}

QVariantMap EndoRecord::changedColumns() const
{
    QVariantMap changed;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // A key absent from asRead compares against an invalid QVariant and so counts as changed
        // unless the NULL rule applies; keys removed from row are never reported.
        const QVariant before = asRead.value(it.key());
        // A NULL read back as an empty text is no change.
        if (before == it.value() || (before.isNull() && it.value().toString().isEmpty() && !it.value().isNull()
                                     && it.value().typeId() == QMetaType::QString))
            continue;
        changed.insert(it.key(), it.value());
    }
    return changed;
}

QList<bool> EndoRecord::boxes(const QString &name) const
{
    const EndoGroup *group = EndoRules::group(name);
    // An unknown group name gives an empty list.
    return group ? EndoRules::checked(row.value(group->column).toString(), int(group->boxes.size())) : QList<bool>();
}

void EndoRecord::setBoxes(const QString &name, const QList<bool> &checked)
{
    if (const EndoGroup *group = EndoRules::group(name))
        row.insert(group->column, EndoRules::stored(checked));
}

EndoRecords::EndoRecords(store::RecordStore *store) : m_store(store) {}

std::optional<QList<EndoRecord>> EndoRecords::load(int patientId, QString *error) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("select * from ENDO where PACJENT = ? order by NRZEBA, ID"));
    query.addBindValue(patientId);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<EndoRecord> records;
    while (query.next()) {
        EndoRecord record;
        const QSqlRecord columns = query.record();
        for (int i = 0; i < columns.count(); ++i) {
            // Names are upper-cased, so lookups such as "STAMP" or "NRZEBA" work whatever case the
            // driver reports.
            const QString name = columns.fieldName(i).toUpper();
            // PRZEBIEGLECZENIA is read through store::textOf, so the row holds it as text.
            record.row.insert(name, name == QLatin1String("PRZEBIEGLECZENIA") ? QVariant(store::textOf(query.value(i)))
                                                                             : query.value(i));
        }
        // The copy is taken after that conversion, so an untouched record reports no change.
        record.asRead = record.row;
        records << record;
    }
    return records;
}

store::WriteResult EndoRecords::add(int patientId, int doctor, int tooth)
{
    if (!EndoRules::isToothNumber(tooth))
        return store::WriteResult::failure(InvalidTooth);
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return store::WriteResult::failure(transaction.error());
    QSqlQuery existing(m_store->database());
    // "is not distinct from" lets a NULL doctor match rows whose LEKARZ is NULL.
    existing.prepare(QStringLiteral("select first 1 ID from ENDO where PACJENT = ? and LEKARZ is not distinct from ?"
                                    " and NRZEBA = ? order by ID"));
    existing.addBindValue(patientId);
    // Doctor 0 is bound as a NULL of type int.
    existing.addBindValue(doctor == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(doctor));
    existing.addBindValue(tooth);
    if (!existing.exec())
        return store::WriteResult::failure(store::RecordStore::messageFor(existing.lastError()));
    // A row for the same patient, doctor and tooth is returned as Written with its lowest ID;
    // nothing is inserted or committed.
    if (existing.next()) {
        store::WriteResult found;
        found.status = store::WriteResult::Status::Written;
        found.id = existing.value(0).toInt();
        return found;
    }
    // A new row starts with "F" in both ZDJECIA columns.
    const store::WriteResult result = m_store->insert(
        QStringLiteral("ENDO"), {{QStringLiteral("PACJENT"), patientId},
                                 {QStringLiteral("LEKARZ"), doctor == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(doctor)},
                                 {QStringLiteral("NRZEBA"), tooth},
                                 {QStringLiteral("ZDJECIARTG"), QStringLiteral("F")},
                                 {QStringLiteral("ZDJECIARVG"), QStringLiteral("F")}});
    // A failed insert returns its own result without a commit.
    if (!result.ok())
        return result;
    QString error;
    if (!transaction.commit(&error))
        return store::WriteResult::failure(error);
    return result;
}

store::WriteResult EndoRecords::remove(const EndoRecord &record)
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return store::WriteResult::failure(transaction.error());
    QSqlQuery remove(m_store->database());
    // The delete goes by ID alone, with no stamp check; an ID already gone still ends as Written,
    // since deleting no rows succeeds.
    remove.prepare(QStringLiteral("delete from ENDO where ID = ?"));
    remove.addBindValue(record.id());
    if (!remove.exec())
        return store::WriteResult::failure(store::RecordStore::messageFor(remove.lastError()));
    QString error;
    if (!transaction.commit(&error))
        return store::WriteResult::failure(error);
    store::WriteResult done;
    done.status = store::WriteResult::Status::Written;
    return done;
}

store::WriteResult EndoRecords::write(EndoRecord &record)
{
    QVariantMap changed = record.changedColumns();
    // Key and stamp columns are never sent, even when edited in row.
    for (const QString &fixed : {QStringLiteral("ID"), QStringLiteral("STAMP"), QStringLiteral("PSTAMP")})
        changed.remove(fixed);
    // An unchanged record reports Written without touching the store.
    if (changed.isEmpty()) {
        store::WriteResult nothing;
        nothing.status = store::WriteResult::Status::Written;
        return nothing;
    }
    // The table's rule would drop a row without a real tooth silently; it is refused instead.
    if (!EndoRules::isToothNumber(record.tooth()))
        return store::WriteResult::failure(InvalidTooth);
    changed.insert(QStringLiteral("NRZEBA"), record.tooth()); // the stamp rule reads it
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("ENDO"), changed); !problem.isEmpty())
        return store::WriteResult::failure(problem);
    const store::WriteResult result =
        m_store->update({QStringLiteral("ENDO"), record.id(), changed, record.asRead.value(QStringLiteral("STAMP"))});
    if (result.ok()) {
        // The new stamp goes into row, and asRead is reset from it, so the record reports no
        // change until it is edited again.
        record.row.insert(QStringLiteral("STAMP"), result.stamp);
        record.asRead = record.row;
    }
    return result;
}

} // namespace vortan::chart
