/*
 * Fills the practice's RTF template, kept in the configuration row's BACKUPUWAGI column, for one
 * patient, writes the result into the patient's attachment folder and opens it. It can also
 * replace the template with a chosen file. The file chooser and the opener are function objects,
 * set in the constructor to the Qt file dialog and QDesktopServices. showDocumentState enables
 * generating according to the template's line count; it runs at construction and after each load.
 * generate checks the folder, asks before overwriting, fills the template through
 * StatementDocument, and writes it encoded as Win1250 before opening it.
 */
#include "statementwindow.h"

#include "config/cfgstore.h"
#include "core/win1250.h"
#include "core/windowspath.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "imaging/attachmentfolder.h"
#include "store/textblob.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace vortan::documents {

StatementWindow::StatementWindow(store::RecordStore *store, const QString &attachmentsRoot,
                                 const StatementPatient &patient, QWidget *parent)
    : QDialog(parent),
      m_store(store),
      m_root(attachmentsRoot),
      m_patient(patient),
      m_chooseFile([](QWidget *owner) {
          return QFileDialog::getOpenFileName(owner, QStringLiteral("Otwórz Oświadczenie Pacjenta"), QString(),
                                              QStringLiteral("Tekst sformatowany RTF (*.rtf)"));
      }),
      m_open([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_generate(commandButton(QStringLiteral("Generuj, \nzapisz w załącznikach Pacjenta \ni Otwórz"), QString(), this)),
      m_load(commandButton(QStringLiteral("Wczytaj nowy domyślny dla wszystkich wzorzec Oświadczenia z pliku"), QString(), this))
{
    setObjectName(QStringLiteral("TOswiadczenieForm"));
    setWindowTitle(QStringLiteral("Oświadczenie Pacjenta"));
    auto *heading = new QLabel(QStringLiteral("Oświadzenie Pacjenta"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    m_generate->setMinimumHeight(m_generate->sizeHint().height());
    auto *close = commandButton(QStringLiteral("ZAMKNIJ"), QStringLiteral("Zamknij"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_generate);
    layout->addWidget(m_load);
    layout->addStretch();
    layout->addWidget(close);

    connect(m_generate, &QPushButton::clicked, this, &StatementWindow::generate);
    connect(m_load, &QPushButton::clicked, this, &StatementWindow::loadDocument);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The patient's folder is created when the dialog opens; an unusable root gives no message
    // here.
    ensureFolder();
    showDocumentState();
}

QString StatementWindow::targetPath() const
{
    const imaging::AttachmentFolder folder(m_root, m_patient.id);
    // The path is empty when the attachment root is not usable for this patient; generate checks
    // usability before calling this.
    return folder.isUsable() ? folder.filePath(StatementDocument::fileName(m_patient)) : QString();
}

bool StatementWindow::ensureFolder()
{
    const imaging::AttachmentFolder folder(m_root, m_patient.id);
    // An unusable folder returns false with no message, so callers that need one show it
    // themselves.
    if (!folder.isUsable())
        return false;
    if (!folder.ensureExists()) {
        Messages::information(QStringLiteral("Nie można utworzyć katalogu:\n") + folder.path(), this);
        return false;
    }
    return true;
}

QString StatementWindow::readDocument(QString *error) const
{
    const auto cfg = config::CfgStore(m_store).read(error);
    // Any read failure gives an empty template, which canGenerate refuses; the error reaches only
    // a caller that passes a pointer.
    return cfg ? store::textOf(cfg->value(QStringLiteral("BACKUPUWAGI"))) : QString();
}

void StatementWindow::showDocumentState()
{
    // No error is asked for here: an unreadable row only disables generating.
    const QString document = readDocument();
    m_generate->setEnabled(StatementDocument::canGenerate(document));
    // The tooltip shows the line count, the figure canGenerate needs to be at least two.
    m_load->setToolTip(QStringLiteral("Liczba linii wzorca: ") + QString::number(StatementDocument::lineCount(document)));
}

void StatementWindow::generate()
{
    if (!imaging::AttachmentFolder(m_root, m_patient.id).isUsable()) {
        // An empty root and a root that is set but not usable get different warnings.
        Messages::warning(m_root.trimmed().isEmpty() ? imaging::AttachmentFolder::NoRootWarning
                                                     : WindowsPath::unmappedDriveMessage(m_root),
                          this);
        return;
    }
    if (!ensureFolder())
        return;
    const QString path = targetPath();
    // An existing file is overwritten only after a Yes; any other answer stops.
    if (QFileInfo::exists(path)
        && Messages::ask(Messages::Kind::Warning,
                         QStringLiteral("Plik Oświadczenia do podpisu tego Pacjenta już istnieje.\n\nCzy mam go nadpisać ?"),
                         Messages::Buttons::YesNo, this)
               != Messages::Answer::Yes)
        return;
    QString error;
    const QString document = readDocument(&error);
    // The template is read again when generating; a read error is shown in place of the
    // missing-template message.
    if (!StatementDocument::canGenerate(document)) {
        Messages::error(error.isEmpty() ? QStringLiteral("Brak wzorca Oświadczenia Pacjenta w bazie danych.") : error, this);
        return;
    }
    QSaveFile file(path);
    // fill escapes the patient's values as RTF before the text is encoded and written; QSaveFile
    // replaces the target only on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(Win1250::encode(StatementDocument::fill(document, m_patient))) < 0
        || !file.commit()) {
        Messages::error(QStringLiteral("Nie można zapisać pliku:\n") + path + u'\n' + file.errorString(), this);
        return;
    }
    // The busy cursor lasts until the function returns, so it covers the open call.
    BusyCursor busy;
    if (!m_open(QUrl::fromLocalFile(path)))
        Messages::warning(QStringLiteral("Nie można otworzyć pliku:\n") + path, this);
}

void StatementWindow::loadDocument()
{
    if (!Messages::confirm(QStringLiteral("Czy wczytać wzór Oświadczenia Pacjenta z pliku do bazy ?\n\n"
                                          "Po zmianie będzie to nowy, obowiązujacy wzorzec."),
                           this))
        return;
    // An unset chooser and a cancelled dialog both give an empty path, which stops the load.
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Nie można odczytać pliku:\n") + path, this);
        return;
    }
    // RTF is 7-bit text; a file holding other bytes is read as the Windows programs wrote it.
    const QString document = Win1250::decode(file.readAll());
    config::CfgStore cfg(m_store);
    QString error;
    const auto row = cfg.read(&error);
    // If the read fails, the || skips the write; the STAMP just read goes with the write, and any
    // result other than Written is shown as an error.
    if (!row || cfg.write({{QStringLiteral("BACKUPUWAGI"), document}}, row->value(QStringLiteral("STAMP")), &error)
                    != config::CfgStore::WriteResult::Written) {
        Messages::error(error, this);
        return;
    }
    Messages::information(QStringLiteral("Nowy wzorzec Oświadczenia Pacjenta został wczytany do bazy danych."), this);
    // Updates the generate button and the line count for the new template.
    showDocumentState();
}

} // namespace vortan::documents
