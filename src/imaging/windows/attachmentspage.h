#pragma once

#include "imaging/attachmentfolder.h"
#include "imaging/scanner.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QUrl;

namespace vortan::imaging {

// The list of the ZAŁĄCZNIKI page: "LP.", "NAZWA ZAŁĄCZNIKA", "Rozmiar", "Data utworzenia",
// "Data modyfikacji".
class AttachmentListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<AttachmentEntry> &entries);
    const QList<AttachmentEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<AttachmentEntry> m_entries;
};

// The ZAŁĄCZNIKI page: the current patient's folder of attached files, and scanning a page
// straight into it.
class AttachmentsPage : public QWidget
{
    Q_OBJECT
public:
    explicit AttachmentsPage(QWidget *parent = nullptr);

    void setRoot(const QString &root) { m_root = root; }
    // Shown, or the patient changed while shown: the patient's list, and the scanners once.
    void activate(int patientId);
    AttachmentFolder folder() const { return AttachmentFolder(m_root, m_patientId); }

    // What the desktop does, replaceable for tests: choosing a file to add and opening a file or
    // folder with its program.
    using FileChooser = std::function<QString(QWidget *)>;
    using Opener = std::function<bool(const QUrl &)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setOpener(Opener opener) { m_open = std::move(opener); }

    AttachmentListModel *model() const { return m_model; }
    QTableView *list() const { return m_list; }
    QComboBox *sources() const { return m_sources; }
    QPushButton *scanButton() const { return m_scan; }
    QLabel *location() const { return m_location; }
    bool isScanning() const { return m_scanning.isRunning(); }

signals:
    void sourcesListed();
    void scanFinished(); // the scanned page was saved, refused or dropped

public slots:
    void refresh();
    void addAttachment();
    void deleteAttachment();
    void openAttachment();
    void renameAttachment();
    void openFolder();
    void scanPage();

private:
    struct ScanResult
    {
        std::optional<QImage> page;
        QString error;
    };
    void listSources();
    void showSources(const std::optional<QList<Scanner::Device>> &devices, const QString &error);
    void chooseSource(int index);
    void takeScan();
    QString currentName() const;

    QString m_root;
    int m_patientId = 0;
    AttachmentFolder m_scanFolder{QString(), 0}; // where the page under way goes
    FileChooser m_chooseFile;
    Opener m_open;
    AttachmentListModel *m_model;
    QTableView *m_list;
    QComboBox *m_sources;
    QPushButton *m_scan;
    QProgressBar *m_progress;
    QLabel *m_location;
    QMenu *m_menu;
    QFutureWatcher<std::pair<std::optional<QList<Scanner::Device>>, QString>> m_listing;
    QFutureWatcher<ScanResult> m_scanning;
    bool m_sourcesListed = false;
};

} // namespace vortan::imaging
