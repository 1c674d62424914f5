#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace vortan::patients {

// The register's two service repairs: patients entered more than once (repeated imports from an
// imaging program) and visits whose patient no longer exists. Both work on the connection they
// are given, so the program and vortan-admin run the same repair.
class RegisterRepair
{
public:
    // The folders of the patients' attachments and photographs, where the files of a removed
    // duplicate are put aside; empty when unknown (its files are then left where they are).
    explicit RegisterRepair(const QSqlDatabase &db, const QString &attachmentsFolder = QString(),
                            const QString &imagesFolder = QString());

    // --- patients entered more than once ------------------------------------------------------

    static const QString DuplicatesQuestion;

    // Pairs of entries with equal surname, first name and ADDITIONAL (an empty ADDITIONAL never
    // pairs); the later entry (larger ID) is the duplicate when it has no chart and no TELEFON1.
    // Each duplicate appears once, merged into the first entry it pairs with.
    struct Duplicate
    {
        int id = 0;
        int keptId = 0;
    };
    struct DuplicateScan
    {
        int pairs = 0;
        QList<Duplicate> duplicates; // in the order the pairs were read
    };
    std::optional<DuplicateScan> findDuplicates(QString *error = nullptr) const;
    // Moves everything of the duplicate (visits with their cost lines, photographs and coded
    // entries, invoices, interview answers, endodontic and periodontal records, appointments) to
    // the kept entry and removes the duplicate, in one transaction, after checking again that it
    // still qualifies. Its attachments folder and photograph are then renamed aside, so a later
    // patient given its number inherits nothing. False with the reason when nothing was done.
    bool mergeDuplicate(const Duplicate &duplicate, QString *error = nullptr) const;

    static QString removalQuestion(int count) { return QStringLiteral("USUWAĆ ") + QString::number(count) + QStringLiteral(" WPISÓW ?"); }
    static QString removedMessage(int count)
    {
        return QStringLiteral("Liczba usuniętych wielokrotnych zapisów: ") + QString::number(count);
    }

    // --- visits of no patient -----------------------------------------------------------------

    static const QString NoOrphansMessage;
    static QString tiedMessage(int count);

    // PACJENTINFO's surname and first name: the surname is what precedes the first blank, the
    // first name everything after it with its blanks removed ("Nowak Jan Maria" -> Nowak, JanMaria).
    static std::pair<QString, QString> namesOf(const QString &patientInfo);

    struct OrphanVisit
    {
        int visitId = 0;
        QVariant storedPatient; // the PACJENT it names, as read (null for none)
        QString patientInfo;
        int match = 0;          // the one patient of that name (case ignored); 0 for none or several
        int namesakes = 0;      // how many patients have that name
    };
    std::optional<QList<OrphanVisit>> findOrphanVisits(QString *error = nullptr) const;
    // Ties the visit and its cost lines, photographs and coded entries to its match in one
    // transaction, provided the visit still names the patient it named when read.
    bool tieVisit(const OrphanVisit &visit, QString *error = nullptr) const;

private:
    void putFilesAside(int id, const QString &photograph) const;

    QSqlDatabase m_db;
    QString m_attachmentsFolder;
    QString m_imagesFolder;
};

} // namespace vortan::patients
