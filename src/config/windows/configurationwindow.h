#pragma once

#include "config/cfgeditor.h"
#include "config/mediadentlinks.h"
#include "config/workstationconfig.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimeEdit;
class QToolButton;

namespace vortan {
class PendingEdits;
}

namespace vortan::config {

class MediadentDatabase;

// "Konfiguracja": the practice's settings of the configuration row (kept or thrown away together
// when the window closes), the interview questions, and this workstation's imaging programs,
// attachments folder and Mediadent links.
class ConfigurationWindow : public QDialog
{
    Q_OBJECT
public:
    // What other subsystems lend the window: the question list page and the picture window.
    struct Parts
    {
        std::function<QWidget *(QWidget *parent)> questionsPage; // may implement PendingEdits
        // The logo as the user leaves it: nullopt unchanged, a null image cleared.
        std::function<std::optional<QImage>(const QImage &logo, QWidget *parent)> editLogo;
    };
    // Folder and file choosers (tests answer them): the chosen path, or empty when cancelled.
    using FolderChooser = std::function<QString(const QString &title, const QString &start)>;
    using FileChooser = std::function<QString(const QString &title, const QString &proposed, const QString &filter)>;

    ConfigurationWindow(store::RecordStore *store, Parts parts, QWidget *parent = nullptr);

    // The opening steps; false (after telling the user) when the configuration row cannot be read.
    bool prepare();
    // Opening, then the window modally.
    void showConfiguration();
    // "Zamknij": the closing question and, when the window may close, the closing steps.
    bool closeWindow();

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QTabWidget *pages() const { return m_pages; }
    QWidget *fieldFor(const QString &column) const { return m_fields.value(column); }
    QComboBox *modeList() const { return m_mode; }
    QLineEdit *attachmentsField() const { return m_attachments; }
    QLineEdit *rsvDriveField() const { return m_rsvDrive; }
    QCheckBox *mediadentSwitch() const { return m_mediadentSwitch; }
    QListWidget *linkList() const { return m_linkList; }
    const CfgEditor &cfg() const { return m_cfg; }
    const WorkstationConfig &workstation() const { return m_workstation; }

public slots:
    void chooseAttachmentsFolder();
    void chooseTrophyProgram();
    void chooseTrophyData();
    void chooseKodakProgram();
    void chooseKodakData();
    void chooseDrSuni();
    void chooseMediadentData();
    void chooseMediadentImages();
    void changeImagingMode(int position);
    void switchMediadent(bool on);
    void linkSelectedColumns();
    void deleteSelectedLink();
    void saveLinks();
    void editLogo();

signals:
    // After closing: the settings snapshot is current; `cfgWritten` the row was written,
    // `dayChanged` its slot length or hours among it.
    void configurationClosed(bool cfgWritten, bool dayChanged);
    void imagingModeChanged(const QString &mode);
    void mediadentSwitched(bool on);
    void attachmentsFolderChanged(const QString &folder);

protected:
    void reject() override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildSchedulePage();
    QWidget *buildOwnerPage();
    QWidget *buildInvoicingPage();
    QWidget *buildQuestionsPage();
    QWidget *buildMediadentPage();
    QGroupBox *buildTrophyGroup(bool kodak);
    QGroupBox *buildGendexGroup();
    QGroupBox *buildRsvGroup();
    QGroupBox *buildDrSuniGroup();

    QCheckBox *flagBox(const QString &caption, const QString &column, QWidget *parent);
    QLineEdit *textField(QFormLayout *form, const QString &label, const QString &column, QWidget *parent);
    QLineEdit *pathField(QGridLayout *grid, int row, const QString &label, const QString &chooserHint,
                         void (ConfigurationWindow::*choose)(), QWidget *parent);
    void showCfg();
    void showWorkstation();
    void showLogo();
    void showGroupOf(int position);
    void showGendex();
    void changeCooperationMode(int mode);
    void switchAutostart(bool on);
    void changeRsvDrive(const QString &drive);
    void showMediadentPanel();
    void loadLinkLists();
    void showMediadentColumns(const QStringList &columns, const QString &error);
    void showLinks();
    void updateLinkButton();
    bool checkAttachments();
    void checkFolder(QLineEdit *field, WorkstationConfig::Item item, QString (*check)(const QString &));
    QString chooseFolder(const QString &title, const QString &start);
    void writeWorkstation(const QList<WorkstationConfig::Item> &items);
    void applyWorkstationOnClosing();

    store::RecordStore *m_store;
    Parts m_parts;
    CfgEditor m_cfg;
    WorkstationConfig m_workstation;
    FolderChooser m_chooseFolder;
    FileChooser m_chooseFile;
    bool m_showing = false; // widgets are being filled: their signals are not the user's
    QHash<QString, QWidget *> m_fields;

    QTabWidget *m_pages = nullptr;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_attachments = nullptr;
    QList<QGroupBox *> m_groups; // Trophy, Gendex, RSV, Dr.Suni, Kodak: the order of the mode list
    QLineEdit *m_trophyProgram = nullptr, *m_trophyData = nullptr, *m_kodakProgram = nullptr, *m_kodakData = nullptr;
    QLineEdit *m_vixWin = nullptr, *m_vxData = nullptr, *m_vxQLink = nullptr;
    QButtonGroup *m_cooperation = nullptr;
    QCheckBox *m_autostart = nullptr;
    QWidget *m_preparation = nullptr;
    QLineEdit *m_rsvDrive = nullptr, *m_rsvExe = nullptr, *m_rsvImages = nullptr;
    QLineEdit *m_drSuni = nullptr;
    QComboBox *m_slot = nullptr;
    QTimeEdit *m_start = nullptr, *m_end = nullptr;
    QComboBox *m_vatRate = nullptr, *m_numbering = nullptr;
    QButtonGroup *m_preferred = nullptr;
    QTextEdit *m_footer = nullptr;
    QToolButton *m_logo = nullptr;
    QImage m_logoPicture;
    QWidget *m_questions = nullptr;
    PendingEdits *m_questionEdits = nullptr;
    QCheckBox *m_mediadentSwitch = nullptr;
    QWidget *m_mediadentPanel = nullptr;
    QLineEdit *m_mediadentData = nullptr, *m_mediadentImages = nullptr;
    QListWidget *m_vortanColumns = nullptr, *m_mediadentColumns = nullptr, *m_linkList = nullptr;
    QPushButton *m_linkButton = nullptr;
    QCheckBox *m_mediadentLog = nullptr;
    MediadentDatabase *m_mediadentDatabase = nullptr;
};

} // namespace vortan::config
