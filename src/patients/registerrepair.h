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
    explicit RegisterRepair(const QSqlDatabase &db, const QString &attachmentsFolder = QString());

    // --- patients entered more than once ------------------------------------------------------

    static const QString DuplicatesQuestion;

    // Pairs of entries with equal surname, first name and ADDITIONAL (an empty ADDITIONAL never
    // pairs), the later entry (larger ID) being the duplicate when it has no chart and no
    // TELEFON1. A duplicate that holds anything else of its own (visits, appointments, invoices,
    // interview answers, endodontic or periodontal records, a photograph, an attachments folder)
    // is kept and counted: removing it would lose that or leave it to a future patient of the
    // same number.
    struct DuplicateScan
    {
        int pairs = 0;
        QList<int> removable;      // each ID once, in the order the pairs were read
        QList<int> keptWithRecords;
    };
    std::optional<DuplicateScan> findDuplicates(QString *error = nullptr) const;
    // Removes one duplicate in its own transaction, checked again at that moment; false with the
    // database's message (or why it no longer qualifies) when it was not removed.
    bool removeDuplicate(int id, QString *error = nullptr) const;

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
        int match = 0;          // the patient of that name (case ignored), 0 when there is none
    };
    std::optional<QList<OrphanVisit>> findOrphanVisits(QString *error = nullptr) const;
    // Ties the visit to its match, provided it still names the patient it named when read.
    bool tieVisit(const OrphanVisit &visit, QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
    QString m_attachmentsFolder;
};

} // namespace vortan::patients
