#pragma once

#include "documents/statementdocument.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QUrl;

namespace vortan::store {
class RecordStore;
}

namespace vortan::documents {

// "Oświadczenie Pacjenta": the practice's statement document filled in for the patient, saved in
// the patient's attachments and opened in the desktop's program for RTF files; and loading a new
// document for the whole practice.
class StatementWindow : public QDialog
{
    Q_OBJECT
public:
    StatementWindow(store::RecordStore *store, const QString &attachmentsRoot, const StatementPatient &patient,
                    QWidget *parent = nullptr);

    using FileChooser = std::function<QString(QWidget *)>;
    using Opener = std::function<bool(const QUrl &)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setOpener(Opener opener) { m_open = std::move(opener); }

    QPushButton *generateButton() const { return m_generate; }
    QPushButton *loadButton() const { return m_load; }
    // The generated file's path for the patient; empty without a folder.
    QString targetPath() const;

public slots:
    void generate();
    void loadDocument();

private:
    QString readDocument(QString *error = nullptr) const;
    void showDocumentState();
    bool ensureFolder();

    store::RecordStore *m_store;
    QString m_root;
    StatementPatient m_patient;
    FileChooser m_chooseFile;
    Opener m_open;
    QPushButton *m_generate;
    QPushButton *m_load;
};

} // namespace vortan::documents
