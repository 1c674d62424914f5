#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vortan::chart {

// The tooth photographs and descriptions of an open card. Photographs chosen or removed on the
// card wait here until the card is saved; the save writes their files inside its transaction and
// puts the old files back when the database then refuses, so the files and Z<t>ZDJECIE never
// disagree.
class ToothPhotos
{
public:
    static QString fileName(int patientId, int tooth) { return QStringLiteral("%1Z%2.dat").arg(patientId).arg(tooth); }
    static QString photoColumn(int tooth) { return QStringLiteral("Z%1ZDJECIE").arg(tooth); }
    static QString descriptionColumn(int tooth) { return QStringLiteral("Z%1OPIS").arg(tooth); }

    // The teeth whose markers show: a description that is not empty; a stored photograph whose
    // file exists in the images folder.
    static QSet<int> describedTeeth(const QVariantMap &chart);
    static QSet<int> photographedTeeth(const QVariantMap &chart, const QString &imagesFolder);

    void choose(int tooth, const QImage &picture) { m_changes.insert(tooth, picture); }
    void remove(int tooth) { m_changes.insert(tooth, QImage()); }
    // The picture waiting for the save: a null image for a removed one; nothing when unchanged.
    std::optional<QImage> pending(int tooth) const;
    bool isChanged() const { return !m_changes.isEmpty(); }
    void discard();

    // Before the save: each changed tooth's Z<t>ZDJECIE in the chart row (the file's value, or
    // empty for a removed photograph). False, with the reason, when no file can be chosen.
    bool prepare(QVariantMap &chart, int patientId, const QString &imagesFolder, QString *error);
    // Inside the save's transaction: the chosen pictures written to their files.
    bool writeFiles(QString *error);
    // The save failed after writeFiles: the files as they were.
    void restoreFiles();
    // The save is committed: nothing waits any more.
    void saved() { discard(); }

private:
    QHash<int, QImage> m_changes; // tooth -> picture (null: removed)
    QHash<int, QString> m_paths;  // tooth -> file written by the save
    QHash<int, std::optional<QByteArray>> m_before; // tooth -> the file's bytes before (none: no file)
};

} // namespace vortan::chart
