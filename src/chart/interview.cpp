/*
 * Reads and writes the medical interview: the practice's question templates (WYWTEMPL) and each
 * patient's answers to them (WYWIAD). QuestionTemplates adds, changes, removes and reorders
 * templates, each write in its own WriteTransaction; change and remove go through only while the
 * stored columns still equal the values as read. InterviewSheet::load merges the templates a
 * patient is asked with his stored answers, keeping the latest answer per question and setting the
 * others aside for deletion. Edits stay in memory until InterviewSheet::write, which deletes those
 * duplicates, updates stored rows against their stamps and inserts new ones in one transaction,
 * and adopts the written rows only after the commit.
 */
#include "interview.h"

#include "store/conflict.h"
#include "store/fieldcheck.h"
#include "store/textblob.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

namespace vortan::chart {

namespace {

// The result for a row that no longer matches what was read; change, remove and move all report it
// this way.
store::WriteResult changedElsewhere()
{
    store::WriteResult result;
    result.status = store::WriteResult::Status::ChangedElsewhere;
    result.message = store::ChangedElsewhereMessage;
    return result;
}

store::WriteResult written()
{
    store::WriteResult result;
    result.status = store::WriteResult::Status::Written;
    return result;
}

// A null QString becomes a null QVariant of string type, so the column gets NULL; an empty but
// non-null text is still written as text.
QVariant textOrNull(const QString &text)
{
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

// Blank-only text such as "  " trims to empty and counts as unknown.
bool InterviewRules::sexUnknown(const QVariant &patientSex)
{
    // A blank sex is one never chosen, like NULL.
    return patientSex.isNull() || patientSex.toString().trimmed().isEmpty();
}

// Examples: "M" gives "K"; "K" gives "M"; any other known letter, a lower-case "m" included, also
// gives "M", since only an exact trimmed "M" is a man.
QString InterviewRules::excludedSex(const QVariant &patientSex)
{
    if (sexUnknown(patientSex))
        return {};
    return patientSex.toString().trimmed() == QLatin1String("M") ? QStringLiteral("K") : QStringLiteral("M");
}

bool InterviewRules::asks(const QuestionTemplate &question, const QVariant &patientSex)
{
    const QString excluded = excludedSex(patientSex);
    // For a man, a question with PLEC "K" is skipped and one with "M" or blank is asked; for an
    // unknown sex nothing is excluded and every question is asked.
    return excluded.isEmpty() || question.sex.trimmed() != excluded;
}

QString InterviewRules::answerAfterClick(const QString &box, bool checked)
{
    // Unchecking "TAK" yields "NIE" and unchecking "NIE" yields "TAK", so a click never leaves the
    // answer empty.
    if (checked)
        return box;
    return box == Yes ? No : Yes;
}

std::optional<InterviewPatient> interviewPatient(store::RecordStore *store, int patientId, QString *error)
{
    store::ReadTransaction read(store->database());
    QSqlQuery query(store->database());
    query.prepare(QStringLiteral("select NAZWISKO, IMIE, PLEC from PACJENCI where ID = ?"));
    query.addBindValue(patientId);
    // When the query ran but found no row there is no driver error, so the message names the
    // missing patient number instead.
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().isValid() ? query.lastError().text()
                                                 : QStringLiteral("Nie ma Pacjenta o numerze %1.").arg(patientId);
        return std::nullopt;
    }
    // The sex is passed on as the raw QVariant so that NULL and blank both reach sexUnknown
    // unchanged.
    return InterviewPatient{query.value(0).toString() + QStringLiteral(", ") + query.value(1).toString(), query.value(2)};
}

QuestionTemplates::QuestionTemplates(store::RecordStore *store) : m_store(store) {}

std::optional<QList<QuestionTemplate>> QuestionTemplates::load(QString *error) const
{
    store::ReadTransaction read(m_store->database());
    QSqlQuery query(m_store->database());
    // QID order is the display order; move changes it by exchanging QIDs.
    if (!query.exec(QStringLiteral("select QID, PYTANIE, PLEC, TYP from WYWTEMPL order by QID"))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<QuestionTemplate> questions;
    while (query.next())
        questions.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString()});
    return questions;
}

store::WriteResult QuestionTemplates::add(QuestionTemplate &question)
{
    // The caller's question is changed in place, so after the call it holds the kind actually
    // written.
    if (question.kind.isEmpty())
        question.kind = QStringLiteral("O");
    const QVariantMap row{{QStringLiteral("PYTANIE"), question.text},
                          {QStringLiteral("PLEC"), question.sex},
                          {QStringLiteral("TYP"), question.kind}};
    // The values are checked against the table's columns before anything touches the database; a
    // problem comes back as a failure message.
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("WYWTEMPL"), row); !problem.isEmpty())
        return store::WriteResult::failure(problem);
    // Answers to a deleted question stay in the patients' records: a new question never takes a
    // number they still carry.
    const store::WriteResult result = m_store->insert(QStringLiteral("WYWTEMPL"), row, QStringLiteral("QID"),
                                                      m_store->NextId(QStringLiteral("NUMERPYTANIA"), QStringLiteral("WYWIAD")));
    // Only on success does the caller's question receive the new QID.
    if (result.ok())
        question.qid = result.id;
    return result;
}

store::WriteResult QuestionTemplates::change(const QuestionTemplate &asRead, const QuestionTemplate &edited)
{
    const QVariantMap row{{QStringLiteral("PYTANIE"), edited.text},
                          {QStringLiteral("PLEC"), edited.sex},
                          {QStringLiteral("TYP"), edited.kind}};
    if (const QString problem = store::FieldCheck::problem(QStringLiteral("WYWTEMPL"), row); !problem.isEmpty())
        return store::WriteResult::failure(problem);
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return store::WriteResult::failure(transaction.error());
    QSqlQuery update(m_store->database());
    // The update hits the row only if all three stored columns still equal the values as read;
    // coalesce makes a NULL column match an empty string as read. Zero rows affected means another
    // workstation changed or deleted the question.
    update.prepare(QStringLiteral("update WYWTEMPL set PYTANIE = ?, PLEC = ?, TYP = ? where QID = ?"
                                  " and coalesce(PYTANIE, '') = ? and coalesce(PLEC, '') = ? and coalesce(TYP, '') = ?"));
    // Bind order follows the placeholders: the three new values, the QID, then the three values as
    // read.
    for (const QVariant &value : {QVariant(edited.text), QVariant(edited.sex), QVariant(edited.kind), QVariant(asRead.qid),
                                  QVariant(asRead.text), QVariant(asRead.sex), QVariant(asRead.kind)})
        update.addBindValue(value);
    if (!update.exec())
        return store::WriteResult::failure(store::RecordStore::messageFor(update.lastError()));
    if (update.numRowsAffected() != 1)
        return changedElsewhere();
    QString error;
    if (!transaction.commit(&error))
        return store::WriteResult::failure(error);
    return written();
}

store::WriteResult QuestionTemplates::remove(const QuestionTemplate &asRead)
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return store::WriteResult::failure(transaction.error());
    QSqlQuery remove(m_store->database());
    // Only the text is compared here, so a question whose sex or kind alone was changed elsewhere
    // is still deleted.
    remove.prepare(QStringLiteral("delete from WYWTEMPL where QID = ? and coalesce(PYTANIE, '') = ?"));
    remove.addBindValue(asRead.qid);
    remove.addBindValue(asRead.text);
    if (!remove.exec())
        return store::WriteResult::failure(store::RecordStore::messageFor(remove.lastError()));
    if (remove.numRowsAffected() != 1)
        return changedElsewhere();
    QString error;
    if (!transaction.commit(&error))
        return store::WriteResult::failure(error);
    return written();
}

store::WriteResult QuestionTemplates::move(int qid, int step)
{
    store::WriteTransaction transaction(m_store->database());
    if (!transaction.isActive())
        return store::WriteResult::failure(transaction.error());
    QSqlQuery neighbour(m_store->database());
    // The neighbour is the nearest QID below (step < 0) or above (any other step) the question's;
    // only the sign of step matters, so +5 still moves one place and 0 moves down.
    neighbour.prepare(step < 0 ? QStringLiteral("select first 1 QID from WYWTEMPL where QID < ? order by QID desc")
                               : QStringLiteral("select first 1 QID from WYWTEMPL where QID > ? order by QID"));
    neighbour.addBindValue(qid);
    if (!neighbour.exec())
        return store::WriteResult::failure(store::RecordStore::messageFor(neighbour.lastError()));
    // With no neighbour nothing is written, yet the call reports Written.
    if (!neighbour.next())
        return written(); // already first or last
    const int other = neighbour.value(0).toInt();
    // Through a number no question has (QID is the key), the two numbers change places; the
    // answers follow their questions.
    const int parked = -qid;
    const QList<std::pair<int, int>> renames{{qid, parked}, {other, qid}, {parked, other}};
    // The same three renames run on the templates and then on the answers, so every answer keeps
    // pointing at its question after the swap.
    for (const auto &[table, column] : {std::pair{"WYWTEMPL", "QID"}, std::pair{"WYWIAD", "NUMERPYTANIA"}}) {
        for (const auto &[from, to] : renames) {
            QSqlQuery rename(m_store->database());
            rename.prepare(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(QLatin1String(table), QLatin1String(column)));
            rename.addBindValue(to);
            rename.addBindValue(from);
            if (!rename.exec())
                return store::WriteResult::failure(store::RecordStore::messageFor(rename.lastError()));
            // Each template rename must hit exactly one row, or the questions changed since the
            // neighbour was found; answer renames may touch any number of rows, none included.
            if (QLatin1String(table) == QLatin1String("WYWTEMPL") && rename.numRowsAffected() != 1)
                return changedElsewhere();
        }
    }
    QString error;
    if (!transaction.commit(&error))
        return store::WriteResult::failure(error);
    return written();
}

std::optional<InterviewSheet> InterviewSheet::load(store::RecordStore *store, int patientId, const QVariant &patientSex,
                                                   int doctor, QString *error)
{
    // Templates come first; if they fail, load has already set the error.
    const std::optional<QList<QuestionTemplate>> templates = QuestionTemplates(store).load(error);
    if (!templates)
        return std::nullopt;
    InterviewSheet sheet;
    sheet.m_patient = patientId;
    sheet.m_doctor = doctor;
    sheet.m_sexUnknown = InterviewRules::sexUnknown(patientSex);

    // Stored answers by question number, at most one per question.
    QHash<int, InterviewRow> stored;
    {
        store::ReadTransaction read(store->database());
        QSqlQuery query(store->database());
        // The latest answer to a question first: that one is kept.
        query.prepare(QStringLiteral("select ID, NUMERPYTANIA, LEKARZ, PYTANIE, ODPOWIEDZ, UWAGI, PLEC, TYP, STAMP"
                                     " from WYWIAD where PACJENT = ? order by NUMERPYTANIA, STAMP desc nulls last, ID desc"));
        query.addBindValue(patientId);
        if (!query.exec()) {
            if (error)
                *error = query.lastError().text();
            return std::nullopt;
        }
        while (query.next()) {
            const int question = query.value(1).toInt();
            // The ordering puts a question's latest answer first (newest STAMP, rows without one
            // last, then highest ID); every later row for that question is queued for deletion.
            // Example: two answers to question 4 stamped on different days keep the later one.
            if (stored.contains(question)) {
                sheet.m_duplicates << query.value(0).toInt();
                continue;
            }
            InterviewRow row;
            row.id = query.value(0).toInt();
            row.question = question;
            row.patient = patientId;
            row.doctor = query.value(2).toInt();
            row.text = query.value(3).toString();
            // The answer is trimmed both as shown and as read, so padding in the stored value
            // never counts as an edit.
            row.answer = row.answerAsRead = query.value(4).toString().trimmed();
            row.remarks = row.remarksAsRead = store::textOf(query.value(5));
            row.sex = query.value(6).toString();
            row.kind = query.value(7).toString();
            row.stamp = query.value(8);
            stored.insert(question, row);
        }
    }
    // Rows follow template order. A stored answer to a question not asked, or to a deleted
    // template, is neither shown nor queued for deletion and stays in the database.
    for (const QuestionTemplate &question : *templates) {
        if (!InterviewRules::asks(question, patientSex))
            continue;
        if (const auto it = stored.constFind(question.qid); it != stored.cend()) {
            sheet.m_rows << *it;
            continue;
        }
        // A new row has id 0, so changed() holds and write inserts it; it takes the doctor given
        // to load.
        InterviewRow row;
        row.question = question.qid;
        row.patient = patientId;
        row.doctor = doctor;
        row.text = question.text;
        row.sex = question.sex;
        row.kind = question.kind;
        sheet.m_rows << row;
        sheet.m_offered = true;
    }
    if (!sheet.m_duplicates.isEmpty())
        sheet.m_offered = true;
    return sheet;
}

bool InterviewSheet::isModified() const
{
    // New rows are always changed but are left out here; they make the sheet offered for saving
    // instead.
    for (const InterviewRow &row : m_rows)
        if (row.stored() && row.changed())
            return true;
    return false;
}

bool InterviewSheet::setAnswer(int row, const QString &answer)
{
    // An out-of-range row or an unchanged value returns false and leaves the sheet as it is.
    if (row < 0 || row >= m_rows.size() || m_rows[row].answer == answer)
        return false;
    m_rows[row].answer = answer;
    return true;
}

bool InterviewSheet::setRemarks(int row, const QString &remarks)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].remarks == remarks)
        return false;
    m_rows[row].remarks = remarks;
    return true;
}

InterviewSheet::SaveResult InterviewSheet::write(store::RecordStore *store, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return SaveResult::Failed;
    };
    // With patient 0 nothing is written, yet the result is Saved.
    if (m_patient == 0)
        return SaveResult::Saved; // a patient not yet saved has no questionnaire
    // Every changed row is checked before the transaction starts, so one over-long remark refuses
    // the whole save before any duplicate is deleted.
    for (const InterviewRow &row : m_rows) {
        if (!row.changed())
            continue;
        const QVariantMap values{{QStringLiteral("PYTANIE"), row.text},
                                 {QStringLiteral("ODPOWIEDZ"), row.answer},
                                 {QStringLiteral("UWAGI"), row.remarks}};
        if (const QString problem = store::FieldCheck::problem(QStringLiteral("WYWIAD"), values); !problem.isEmpty())
            return fail(problem);
    }
    store::WriteTransaction transaction(store->database());
    if (!transaction.isActive())
        return fail(transaction.error());
    // Duplicates are deleted inside the same transaction, so a later failure takes the deletions
    // back with the rest.
    for (int id : std::as_const(m_duplicates)) {
        QSqlQuery remove(store->database());
        remove.prepare(QStringLiteral("delete from WYWIAD where ID = ?"));
        remove.addBindValue(id);
        if (!remove.exec())
            return fail(store::RecordStore::messageFor(remove.lastError()));
    }
    // The questions answered in the database now: another workstation may have answered one of
    // this sheet's new rows since it was read. One read for the whole sheet.
    QSet<int> answered;
    {
        QSqlQuery existing(store->database());
        existing.setForwardOnly(true);
        existing.prepare(QStringLiteral("select NUMERPYTANIA from WYWIAD where PACJENT = ?"));
        existing.addBindValue(m_patient);
        if (!existing.exec())
            return fail(store::RecordStore::messageFor(existing.lastError()));
        while (existing.next())
            answered.insert(existing.value(0).toInt());
    }
    // The writes go to a copy; m_rows keeps its as-read state if any step fails and takes the copy
    // only after the commit.
    QList<InterviewRow> rows = m_rows;
    for (InterviewRow &row : rows) {
        if (!row.changed())
            continue;
        // The current doctor is recorded only when a doctor is set and the answer or remarks
        // differ from what was read; a new row with nothing entered keeps the doctor from load.
        if (m_doctor != 0 && (row.answer != row.answerAsRead || row.remarks != row.remarksAsRead))
            row.doctor = m_doctor;
        if (row.stored()) {
            // The update is checked against the stamp as read; its new stamp is kept for the next
            // save's check.
            const store::WriteResult result = store->update({QStringLiteral("WYWIAD"), row.id,
                                                             {{QStringLiteral("ODPOWIEDZ"), row.answer},
                                                              {QStringLiteral("UWAGI"), row.remarks},
                                                              {QStringLiteral("LEKARZ"), row.doctor}},
                                                             row.stamp});
            if (result.status == store::WriteResult::Status::ChangedElsewhere) {
                if (error)
                    *error = result.message;
                return SaveResult::ChangedElsewhere;
            }
            if (!result.ok())
                return fail(result.message);
            row.stamp = result.stamp;
        } else {
            // Another workstation stored an answer to this question since the sheet was read; the
            // whole save stops instead of writing a second answer.
            if (answered.contains(row.question)) {
                if (error)
                    *error = store::ChangedElsewhereMessage;
                return SaveResult::ChangedElsewhere;
            }
            // The insert's stamp is the local time, kept on the row so the next update of it is
            // checked against the same value.
            const QDateTime now = QDateTime::currentDateTime();
            const store::WriteResult result = store->insert(
                QStringLiteral("WYWIAD"), {{QStringLiteral("NUMERPYTANIA"), row.question},
                                           {QStringLiteral("PACJENT"), m_patient},
                                           {QStringLiteral("LEKARZ"), row.doctor},
                                           {QStringLiteral("PYTANIE"), row.text},
                                           {QStringLiteral("ODPOWIEDZ"), row.answer},
                                           {QStringLiteral("UWAGI"), row.remarks},
                                           {QStringLiteral("PLEC"), textOrNull(row.sex)},
                                           {QStringLiteral("TYP"), textOrNull(row.kind)},
                                           {QStringLiteral("STAMP"), now}});
            if (!result.ok())
                return fail(result.message);
            row.id = result.id;
            row.stamp = now;
        }
        // With the as-read values equal to those written, the row no longer counts as changed once
        // the copy is adopted.
        row.answerAsRead = row.answer;
        row.remarksAsRead = row.remarks;
    }
    QString commitError;
    if (!transaction.commit(&commitError))
        return fail(commitError);
    // Only after the commit: the rows with their new IDs and stamps are kept, the duplicates are
    // gone and the sheet is no longer offered for saving.
    m_rows = rows;
    m_duplicates.clear();
    m_offered = false;
    return SaveResult::Saved;
}

} // namespace vortan::chart
