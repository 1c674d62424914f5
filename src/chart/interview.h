#pragma once

#include "store/recordstore.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::chart {

// One question of the medical interview as the practice keeps it (WYWTEMPL).
struct QuestionTemplate
{
    int qid = 0;
    QString text; // PYTANIE
    QString sex;  // PLEC: "K" women only, "M" men only, anything else everyone
    QString kind; // TYP: "O" general, "S" detailed; copied with the answers, not interpreted
    bool operator==(const QuestionTemplate &) const = default;
};

namespace InterviewRules {
inline const QString Yes = QStringLiteral("TAK");
inline const QString No = QStringLiteral("NIE");
// The patient's sex as far as the interview knows it: "M", "K", any other letter (asked as a
// woman), or nothing when it was never given.
bool sexUnknown(const QVariant &patientSex);
// The sex letter of the questions a patient is not asked: "K" for a man, "M" for anyone else of a
// known sex, nothing when the sex is unknown (then every question is asked).
QString excludedSex(const QVariant &patientSex);
bool asks(const QuestionTemplate &question, const QVariant &patientSex);
// The answer after a click on the box under "TAK" or "NIE": a checked box writes its own value,
// an unchecked one the other's, so the two boxes never both hold.
QString answerAfterClick(const QString &box, bool checked);
} // namespace InterviewRules

// Who is interviewed: "surname, first name" and the sex the questions are chosen by.
struct InterviewPatient
{
    QString name;
    QVariant sex;
};
std::optional<InterviewPatient> interviewPatient(store::RecordStore *store, int patientId, QString *error = nullptr);

// Upkeep of the question templates. Questions are in QID order; moving one swaps its number with
// its neighbour's, together with the patients' answers, so every answer stays with its question.
class QuestionTemplates
{
public:
    explicit QuestionTemplates(store::RecordStore *store);

    std::optional<QList<QuestionTemplate>> load(QString *error = nullptr) const;
    // A new question under the next QID; an empty kind becomes "O".
    store::WriteResult add(QuestionTemplate &question);
    // Written only while the stored question is still as it was read.
    store::WriteResult change(const QuestionTemplate &asRead, const QuestionTemplate &edited);
    // The question only: the answers given to it stay in the patients' records (and no later
    // question takes their number).
    store::WriteResult remove(const QuestionTemplate &asRead);
    // step -1: one place up, +1: one place down; nothing to do at either end.
    store::WriteResult move(int qid, int step);

private:
    store::RecordStore *m_store;
};

// One question of a patient's questionnaire, as shown and edited.
struct InterviewRow
{
    int question = 0; // NUMERPYTANIA = QID
    int patient = 0;
    int doctor = 0;   // LEKARZ: who recorded the answer
    QString text;     // PYTANIE, copied from the template
    QString answer;   // "TAK", "NIE" or empty
    QString remarks;  // UWAGI
    QString sex;
    QString kind;
    int id = 0;       // the stored row; 0 when there is none yet
    QVariant stamp;   // its STAMP as read
    QString answerAsRead;
    QString remarksAsRead;
    bool stored() const { return id != 0; }
    bool changed() const { return !stored() || answer != answerAsRead || remarks != remarksAsRead; }
};

// The patient's questionnaire: one row per question asked of him, his stored answers where he has
// them. Edited in memory and written by the card's save.
class InterviewSheet
{
public:
    // Questions of the templates the patient is asked (all of them when his sex is unknown), in
    // their order. Stored answers stay with their questions when templates were added or removed;
    // of two stored answers to one question the later is kept and the other goes at the next save.
    static std::optional<InterviewSheet> load(store::RecordStore *store, int patientId, const QVariant &patientSex,
                                              int doctor, QString *error = nullptr);

    const QList<InterviewRow> &rows() const { return m_rows; }
    int patientId() const { return m_patient; }
    bool sexUnknown() const { return m_sexUnknown; }
    // Questions without a stored answer (or duplicated answers) make a questionnaire that is
    // offered for saving as soon as it is shown.
    bool offeredForSaving() const { return m_offered; }
    bool isModified() const;

    // False when nothing changed.
    bool setAnswer(int row, const QString &answer);
    bool setRemarks(int row, const QString &remarks);
    // Whoever records an answer is the doctor current when it is saved.
    void setDoctor(int doctor) { m_doctor = doctor; }

    enum class SaveResult { Saved, ChangedElsewhere, Failed };
    // Writes the new and changed answers in one transaction (joining the caller's). An answer
    // changed by another workstation since it was read stops the whole write; a remark too long for
    // its column is refused with a message. On Saved the sheet holds the IDs and stamps written;
    // the caller keeps it only once its transaction is committed.
    SaveResult write(store::RecordStore *store, QString *error);

private:
    QList<InterviewRow> m_rows;
    QList<int> m_duplicates; // stored rows to remove at the next save
    int m_patient = 0;
    int m_doctor = 0;
    bool m_sexUnknown = false;
    bool m_offered = false;
};

} // namespace vortan::chart
