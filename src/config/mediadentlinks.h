#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vortan::config {

// The Mediadent link table: which column of Mediadent's patient table answers to a column of
// PACJENCI. 50 records of 64 bytes, kept whole as mediadent.dat; each record holds the Mediadent
// column (a length byte and 20 bytes of text at offset 0) and this program's column (the same at
// offset 21). Links fill the records from the first on; the first record without a Mediadent name
// ends the list.
class MediadentLinks
{
public:
    static constexpr int Records = 50;
    static constexpr int RecordSize = 64;
    static constexpr int NameSize = 20;
    inline static const QString FullMessage = QStringLiteral("Można powiązać najwyżej 50 par pól.");

    struct Link
    {
        QString vortan;
        QString mediadent;
        bool operator==(const Link &) const = default;
    };

    MediadentLinks();
    // The table of this run of the program, which the bridge and the configuration window share.
    static MediadentLinks &shared();

    static QString filePath(); // mediadent.dat in the program folder
    // False (and nothing changed) when the file cannot be read or is not 3200 bytes.
    bool load(const QString &path, QString *error = nullptr);
    // The whole table, replacing the file in one step.
    bool save(const QString &path, QString *error = nullptr) const;

    QList<Link> links() const;
    bool isEmpty() const { return links().isEmpty(); }
    // Appends a link in the record after the last one; false when all 50 are taken.
    bool add(const QString &vortanColumn, const QString &mediadentColumn);
    // Removes the link and moves every later one up a record.
    void remove(int index);
    // The Mediadent column for a column of PACJENCI (case ignored); the last link of it wins.
    QString mediadentFor(const QString &vortanColumn) const;
    // "NAZWISKO <=> LastName"
    static QString lineOf(const Link &link);

    QByteArray bytes() const { return m_bytes; }

private:
    QString name(int record, int offset) const;
    void setName(int record, int offset, const QString &name);

    QByteArray m_bytes;
};

} // namespace vortan::config
