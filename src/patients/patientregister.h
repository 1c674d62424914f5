#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vortan::store {
class RecordStore;
}

namespace vortan::patients {

// The register's own rules for storing and removing patients: the required data, the quick add of
// the appointment book's patient picker and the deletion of a patient with everything of his.
// Patient numbers use the whole positive range of INTEGER.
class PatientRegister
{
public:
    // The images folder holds the patients' photographs (empty when there is none).
    explicit PatientRegister(store::RecordStore *store, const QString &imagesFolder = QString());

    // --- required data ------------------------------------------------------------------------

    static const QString BasicDataMissing;

    // Empty when a patient with these data may be saved; otherwise BasicDataMissing. Surname and
    // first name must hold more than blanks; the date of birth must be given (an empty date is
    // refused: the card starts with an empty field, so a forgotten date cannot pass as today),
    // not before 01.01.1900 and not after today.
    static QString validateBasicData(const QString &surname, const QString &firstName, const QDate &born);

    // --- quick add ----------------------------------------------------------------------------

    enum class QuickAddResult { Added, MissingData, Duplicate, Failed };
    static const QString QuickAddMissingData; // warning for MissingData
    static const QString QuickAddDuplicate;   // information for Duplicate

    // Stores a new patient from the three fields of the quick-add window. Missing data: a blank
    // name or a date of birth that is not after 01.01.1901 or is after today. A patient with the
    // same surname, first name (both compared in upper case) and date of birth is a duplicate and
    // nothing is stored. Otherwise the patient is inserted with the names in capitals and
    // UBEZPIECZONY 'F'; *newId receives the number. Failed: *error holds the reason (a field too
    // long or holding a character the database cannot keep, or the database's message).
    QuickAddResult quickAdd(const QString &surname, const QString &firstName, const QDate &born,
                            int *newId, QString *error);

    // --- deletion -----------------------------------------------------------------------------

    enum class DeleteQuestion {
        Confirm, // "Czy mam usunąć ...": Yes goes on, No ends
        Abandon  // "Czy zaniechać ...", a warning: Yes ends, No goes on
    };

    // The questions asked before a patient is deleted, in order; the deletion runs when every
    // answer lets it go on. A patient is never deleted without a question, so the confirmation is
    // asked even when deleting without asking is on (that setting serves other deletions).
    // PACJENTDELETE "T" is the configuration's "Karta Pacjenta may be deleted with all its visits
    // and photographs": then the confirmation alone suffices; otherwise the warning follows it.
    static QList<DeleteQuestion> deleteQuestions(bool deleteWithoutAsking, bool patientDelete);
    // The same with the current settings.
    static QList<DeleteQuestion> deleteQuestions();
    static QString questionText(DeleteQuestion question);
    // Whether the answer to the question lets the deletion go on.
    static bool goesOn(DeleteQuestion question, bool answeredYes);

    // The root of the patients' attachment folders (each patient's folder is named by his number);
    // empty when attachments are not configured.
    void setAttachmentsFolder(const QString &folder) { m_attachmentsFolder = folder; }

    // Deletes the patient and every row that belongs to him in one transaction: the chart, the
    // visits with their cost lines, photos, diagnoses, treatments and materials, the invoices with
    // their lines, the interview answers, the endodontic and periodontal records, the
    // appointments. On a failure everything is rolled back and *error holds the database's
    // message. After the commit the patient's attachment folder, photograph and tooth photographs
    // are renamed aside (".usuniety-" + the date), so a later patient given the same number does
    // not inherit them; what could not be renamed is listed in *notRenamed and does not fail the
    // deletion.
    bool deletePatient(int id, QString *error, QStringList *notRenamed = nullptr);

    // The name a file or folder is renamed to when its patient is deleted: the name +
    // ".usuniety-" + the date (yyyy-MM-dd), with ".2", ".3", ... added when such a name exists.
    static QString asideName(const QString &path, const QDate &date);

private:
    store::RecordStore *m_store;
    QString m_imagesFolder;
    QString m_attachmentsFolder;
};

} // namespace vortan::patients
