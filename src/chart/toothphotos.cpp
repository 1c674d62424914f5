/*
 * Keeps a card's unsaved photograph changes per tooth and carries them through a save. prepare
 * writes the column values and records target paths in m_paths. writeFiles saves each picture and
 * keeps the file's earlier bytes in m_before. After a failed database step, restoreFiles uses both
 * hashes to put files back; saved or discard empties everything.
 */
#include "toothphotos.h"

#include "chartstates.h"

#include "imaging/picturefile.h"
#include "imaging/picturerules.h"
#include "store/textblob.h"

#include <QFile>
#include <QSaveFile>

namespace vortan::chart {

QSet<int> ToothPhotos::describedTeeth(const QVariantMap &chart)
{
    QSet<int> teeth;
    for (int tooth : ChartStates::teeth())
        if (!store::textOf(chart.value(descriptionColumn(tooth))).isEmpty())
            teeth << tooth;
    return teeth;
}

QSet<int> ToothPhotos::photographedTeeth(const QVariantMap &chart, const QString &imagesFolder)
{
    QSet<int> teeth;
    // Without an images folder no tooth counts as photographed.
    if (imagesFolder.isEmpty())
        return teeth;
    for (int tooth : ChartStates::teeth()) {
        const QString stored = chart.value(photoColumn(tooth)).toString();
        // A stored value counts only when it resolves to a path in the folder.
        if (!stored.trimmed().isEmpty() && !imaging::PictureFile::resolve(stored, imagesFolder).isEmpty())
            teeth << tooth;
    }
    return teeth;
}

std::optional<QImage> ToothPhotos::pending(int tooth) const
{
    // A removed photograph is stored as a null image, so it gives a null picture rather than
    // nullopt.
    if (!m_changes.contains(tooth))
        return std::nullopt;
    return m_changes.value(tooth);
}

void ToothPhotos::discard()
{
    m_changes.clear();
    m_paths.clear();
    m_before.clear();
}

bool ToothPhotos::prepare(QVariantMap &chart, int patientId, const QString &imagesFolder, QString *error)
{
    // Paths and earlier bytes from a previous attempt are dropped.
    m_paths.clear();
    m_before.clear();
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        const int tooth = it.key();
        if (it.value().isNull()) {
            // The old file stays on disk; the chart no longer names it.
            chart.insert(photoColumn(tooth), QString());
            continue;
        }
        const imaging::PictureTarget target =
            imaging::pictureTarget(chart.value(photoColumn(tooth)).toString(), imagesFolder, fileName(patientId, tooth));
        if (target.path.isEmpty()) {
            if (error)
                *error = target.error;
            return false;
        }
        chart.insert(photoColumn(tooth), target.storedValue);
        m_paths.insert(tooth, target.path);
    }
    return true;
}

bool ToothPhotos::writeFiles(QString *error)
{
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it) {
        // No earlier bytes when the file is absent or unreadable; restoreFiles then deletes the
        // file.
        std::optional<QByteArray> before;
        if (QFile old(it.value()); old.exists() && old.open(QIODevice::ReadOnly))
            before = old.readAll();
        if (!imaging::PictureFile::write(it.value(), m_changes.value(it.key()), error))
            return false; // this file is as it was; the ones before it go back with restoreFiles()
        // Recorded only after a successful write, so restoreFiles touches only files this save
        // changed.
        m_before.insert(it.key(), before);
    }
    return true;
}

void ToothPhotos::restoreFiles()
{
    for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
        const QString path = m_paths.value(it.key());
        // The save created this file, so undoing it means removing it.
        if (!it.value()) {
            QFile::remove(path);
            continue;
        }
        QSaveFile back(path);
        // The file is replaced only when every byte was written; otherwise the uncommitted
        // QSaveFile leaves the saved file in place.
        if (back.open(QIODevice::WriteOnly) && back.write(*it.value()) == it.value()->size())
            back.commit();
    }
    m_before.clear();
}

} // namespace vortan::chart
