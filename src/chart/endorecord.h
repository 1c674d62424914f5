#pragma once

#include "store/recordstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vortan::chart {

// A group of check boxes of the endodontic record, kept in one text column: one character per box
// in the boxes' order, "X" checked, a blank not.
struct EndoGroup
{
    QString name;    // how the program addresses the group: "Bol_P", "korona", ...
    QString column;  // BOL_P, KORONA, ...
    QString caption; // the panel's caption
    QString label;   // the label before the boxes; may be empty
    QStringList boxes;
};

namespace EndoRules {
const QList<EndoGroup> &groups();
const EndoGroup *group(const QString &name);
QString stored(const QList<bool> &checked);
// A stored string shorter than the group leaves the remaining boxes unchecked.
QList<bool> checked(const QString &stored, int boxes);
// Canal names, stored in KANALk (one character) by their code "1".."7".
const QStringList &canalNames();
QString canalCode(const QString &name);
QString canalName(const QVariant &code);
// The canal rows shown for a typed count: non-numeric text and 0 show none, anything else 1..4.
int canalCount(const QString &typed);
QString lengthColumn(int canal);   // DLUGOSC1..4
QString diameterColumn(int canal); // SRED, SRED2..SRED4
QString canalColumn(int canal);    // KANAL1..4
bool isToothNumber(int tooth);
} // namespace EndoRules

// One endodontic record (an ENDO row) as read and as edited.
struct EndoRecord
{
    QVariantMap row;
    QVariantMap asRead;
    int id() const { return row.value(QStringLiteral("ID")).toInt(); }
    int tooth() const { return row.value(QStringLiteral("NRZEBA")).toInt(); }
    bool isChanged() const;
    QVariantMap changedColumns() const;
    QList<bool> boxes(const QString &group) const;
    void setBoxes(const QString &group, const QList<bool> &checked);
};

// The endodontic records of one patient. Adding and deleting write at once; the edits of a record
// are written by write(), inside the caller's transaction when there is one.
class EndoRecords
{
public:
    explicit EndoRecords(store::RecordStore *store);

    // All the patient's records, by tooth.
    std::optional<QList<EndoRecord>> load(int patientId, QString *error = nullptr) const;
    // The record of this patient, doctor and tooth: the one there is, or a new one (X-ray and RVG
    // "F"). The result's id is the record's.
    store::WriteResult add(int patientId, int doctor, int tooth);
    store::WriteResult remove(const EndoRecord &record);
    // Writes what changed, while the row is as it was read. A record without a valid tooth
    // number is refused with "Nieprawidłowy numer zęba.". On success the record is as written.
    store::WriteResult write(EndoRecord &record);

private:
    store::RecordStore *m_store;
};

} // namespace vortan::chart
