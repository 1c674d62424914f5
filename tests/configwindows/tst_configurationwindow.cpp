#include "messagelog.h"
#include "openstore.h"

#include "chart/windows/questiontemplateswindow.h"
#include "config/cfgstore.h"
#include "config/settingssnapshot.h"
#include "config/windows/configurationwindow.h"
#include "core/programfolder.h"
#include "core/widgets/pendingedits.h"
#include "schedule/windows/schedulepage.h"
#include "schedule/windows/weekgridmodel.h"
#include "store/conflict.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace vortan;
using namespace vortan::config;

namespace {

const QString SaveQuestion = QStringLiteral("Czy zapisać zmiany ?");

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(ProgramFolder::filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &name)
{
    QFile file(ProgramFolder::filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QVariantMap cfgRow(store::RecordStore *store)
{
    return CfgStore(store).read().value_or(QVariantMap());
}

// A question page that holds one pending edit until it is settled.
class FakeQuestions : public QWidget, public PendingEdits
{
public:
    using QWidget::QWidget;
    bool pending = false;
    QList<bool> settled;
    bool hasPendingEdits() const override { return pending; }
    bool settlePendingEdits(bool keep) override
    {
        settled << keep;
        pending = false;
        return true;
    }
};

// The window as the main window opens it, with its lent parts replaced by fakes.
struct Window
{
    FakeQuestions *questions = nullptr;
    std::optional<QImage> logoAnswer;
    std::unique_ptr<ConfigurationWindow> window;

    explicit Window(store::RecordStore *store)
    {
        ConfigurationWindow::Parts parts;
        parts.questionsPage = [this](QWidget *parent) { return questions = new FakeQuestions(parent); };
        parts.editLogo = [this](const QImage &, QWidget *) { return logoAnswer; };
        window = std::make_unique<ConfigurationWindow>(store, parts);
    }
    ConfigurationWindow *operator->() const { return window.get(); }
    template<typename T> T *field(const char *column) const
    {
        return qobject_cast<T *>(window->fieldFor(QString::fromLatin1(column)));
    }
};

} // namespace

class TstConfigurationWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { SettingsSnapshot::setCurrent(SettingsSnapshot::whenCfgUnavailable()); }
    void opensOnItsSixPages();
    void fieldsReachTheirColumns_data();
    void fieldsReachTheirColumns();
    void closingKeepsOrDiscardsEveryChangeTogether_data();
    void closingKeepsOrDiscardsEveryChangeTogether();
    void newSlotLengthReachesTheWeekGrid();
    void flagsTakeEffectWhenTheWindowCloses();
    void untouchedPagesLeaveTheirFilesAlone();
    void changedFoldersAreWrittenOnClosing();
    void anotherWorkstationsChangeIsReported();
    void refusedHoursKeepTheWindowOpen();
    void questionPageIsSettledByTheClosingQuestion_data();
    void questionPageIsSettledByTheClosingQuestion();
    void looksRightOnTheSmallestScreen();
    void cooperationModeKeepsTheVixWinFolders();
};

void TstConfigurationWindow::opensOnItsSixPages()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    Window window(&practice.store);
    QVERIFY(window->prepare());
    QCOMPARE(window->objectName(), QStringLiteral("TKonfigForm"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Konfiguracja - VORTAN DEMO"));
    QStringList captions;
    for (int i = 0; i < window->pages()->count(); ++i)
        captions << window->pages()->tabText(i);
    QCOMPARE(captions, (QStringList{"Ogólna", "Terminarz", "Dane Właściciela", "Fakturowanie", "Pytania", "MediaDent"}));
    QCOMPARE(window->pages()->currentIndex(), 0);
    QCOMPARE(window.field<QComboBox>("TIMESLICE")->currentText(), QStringLiteral("30"));
    QCOMPARE(window.field<QTimeEdit>("ENDHOUR")->time(), QTime(22, 0));
    QVERIFY(!window->cfg().isModified());
    // No mode stored: no choice in the list, and nothing written for it.
    QCOMPARE(window->modeList()->currentIndex(), -1);
    QVERIFY(!QFile::exists(ProgramFolder::filePath(QStringLiteral("VORTAN.INI")))
            || !readFile(QStringLiteral("VORTAN.INI")).contains("Mode="));
}

void TstConfigurationWindow::fieldsReachTheirColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("input"); // typed text, a tick, a list item or a time
    QTest::addColumn<QString>("stored");

    QTest::newRow("Dane Rejestracyjne") << "OWNER" << QVariant("Gabinet Stomatologiczny Żółć") << "Gabinet Stomatologiczny Żółć";
    QTest::newRow("address line 3") << "OWNERL3" << QVariant("tel. 12 345 67 89") << "tel. 12 345 67 89";
    QTest::newRow("invoice place") << "OWNERMIASTO" << QVariant("Kraków") << "Kraków";
    QTest::newRow("NIP") << "OWNERNIP" << QVariant("1234567890") << "1234567890";
    QTest::newRow("bank account") << "OWNERACCOUNT" << QVariant("12 1020 0000") << "12 1020 0000";
    QTest::newRow("issuing person") << "OSOBAWYSTAWIAJACA" << QVariant("Anna Lis") << "Anna Lis";
    QTest::newRow("VAT payer ticked") << "OWNERVATPAYER" << QVariant(true) << "T";
    QTest::newRow("patient deletion ticked") << "PACJENTDELETE" << QVariant(true) << "T";
    QTest::newRow("backup on closing") << "BACKUPAFTERCLOSE" << QVariant(true) << "T";
    QTest::newRow("delete without asking") << "CONFIRMDELETE" << QVariant(true) << "T";
    QTest::newRow("always ask about invoice") << "FAKTURAASKFORPREFS" << QVariant(false) << "F";
    QTest::newRow("slot length 60") << "TIMESLICE" << QVariant("60") << "60";
    QTest::newRow("monthly numbering") << "FAKTURANUMBERMODE" << QVariant("Miesięczny") << "M";
    QTest::newRow("standard line") << "FAKTURAPREFEREDPOS" << QVariant("Standardową pozycję") << "S";
    QTest::newRow("day start") << "STARTHOUR" << QVariant(QTime(7, 30)) << "07:30";
}

void TstConfigurationWindow::fieldsReachTheirColumns()
{
    QFETCH(QString, column);
    QFETCH(QVariant, input);
    QFETCH(QString, stored);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    Window window(&practice.store);
    QVERIFY(window->prepare());
    QWidget *field = window->fieldFor(column);
    QVERIFY(field);
    if (auto *text = qobject_cast<QLineEdit *>(field)) {
        text->setText(input.toString()); // typed: the Polish letters are beyond the key simulator
    } else if (auto *box = qobject_cast<QCheckBox *>(field)) {
        box->setChecked(!input.toBool());
        box->click();
        if (box->isChecked() != input.toBool())
            box->click();
    } else if (auto *list = qobject_cast<QComboBox *>(field)) {
        const int index = list->findText(input.toString());
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
    } else if (auto *time = qobject_cast<QTimeEdit *>(field)) {
        time->setTime(input.toTime());
    } else {
        const auto radios = field->findChildren<QRadioButton *>();
        for (QRadioButton *radio : radios)
            if (radio->text() == input.toString())
                radio->click();
    }
    QVERIFY(window->cfg().isModified());
    QVERIFY(window->closeWindow());
    QCOMPARE(messages.shown, QStringList{SaveQuestion});
    const QVariant value = cfgRow(&practice.store).value(column);
    QCOMPARE(value.typeId() == QMetaType::QTime ? value.toTime().toString(QStringLiteral("HH:mm")) : value.toString(), stored);
}

void TstConfigurationWindow::closingKeepsOrDiscardsEveryChangeTogether_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QList<bool>>("questionsSettled");

    QTest::newRow("Tak writes the row and the question") << int(Messages::Answer::Yes) << true << "Gabinet" << QList<bool>{true};
    QTest::newRow("Nie drops both") << int(Messages::Answer::No) << true << "" << QList<bool>{false};
    QTest::newRow("Anuluj keeps the window") << int(Messages::Answer::Cancel) << false << "" << QList<bool>{};
}

void TstConfigurationWindow::closingKeepsOrDiscardsEveryChangeTogether()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, owner);
    QFETCH(QList<bool>, questionsSettled);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    messages.answer = Messages::Answer(answer);
    Window window(&practice.store);
    QVERIFY(window->prepare());
    QTest::keyClicks(window.field<QLineEdit>("OWNER"), QStringLiteral("Gabinet"));
    window.field<QCheckBox>("OWNERVATPAYER")->click();
    window.questions->pending = true;
    QSignalSpy closing(window.window.get(), &ConfigurationWindow::configurationClosed);

    QCOMPARE(window->closeWindow(), closed);
    QCOMPARE(messages.shown, QStringList{SaveQuestion});
    QCOMPARE(window.questions->settled, questionsSettled);
    const QVariantMap row = cfgRow(&practice.store);
    QCOMPARE(row.value(QStringLiteral("OWNER")).toString(), owner);
    QCOMPARE(row.value(QStringLiteral("OWNERVATPAYER")).toString(), owner.isEmpty() ? QStringLiteral("F") : QStringLiteral("T"));
    QCOMPARE(closing.size(), closed ? 1 : 0);
    if (!closed)
        QVERIFY(window->cfg().isModified()); // everything still pending
    else
        QCOMPARE(closing.first().at(0).toBool(), !owner.isEmpty());

    // Without changes nothing is asked.
    messages.shown.clear();
    Window again(&practice.store);
    QVERIFY(again->prepare());
    QVERIFY(again->closeWindow());
    QVERIFY(messages.shown.isEmpty());
}

void TstConfigurationWindow::newSlotLengthReachesTheWeekGrid()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    SettingsSnapshot::setCurrent(CfgStore(&practice.store).snapshot());
    schedule::SchedulePage book(&practice.store);
    book.drawWeek(QDate::currentDate());
    QCOMPARE(book.gridModel()->rowCount(), 28); // 08:00-22:00 every 30 minutes

    Window window(&practice.store);
    QVERIFY(window->prepare());
    QComboBox *slot = window.field<QComboBox>("TIMESLICE");
    slot->setCurrentIndex(slot->findText(QStringLiteral("60")));
    window.field<QTimeEdit>("ENDHOUR")->setTime(QTime(18, 0));
    bool dayChanged = false;
    QObject::connect(window.window.get(), &ConfigurationWindow::configurationClosed, &book,
                     [&](bool, bool changed) {
                         dayChanged = changed;
                         book.applyDaySettings();
                     });
    QVERIFY(window->closeWindow());
    QVERIFY(dayChanged);
    QCOMPARE(SettingsSnapshot::current().day.slotMinutes, 60);
    QCOMPARE(SettingsSnapshot::current().day.slotStep(), QTime(1, 0));
    QCOMPARE(book.gridModel()->rowCount(), 10); // 08:00 .. 17:00

    // Closing without changes leaves the one-hour slots as they are.
    Window again(&practice.store);
    QVERIFY(again->prepare());
    QCOMPARE(again.field<QComboBox>("TIMESLICE")->currentText(), QStringLiteral("60"));
    QVERIFY(again->closeWindow());
    QCOMPARE(SettingsSnapshot::current().day.slotMinutes, 60);
}

void TstConfigurationWindow::flagsTakeEffectWhenTheWindowCloses()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    SettingsSnapshot::setCurrent(CfgStore(&practice.store).snapshot());
    QVERIFY(!SettingsSnapshot::current().patientDelete);
    QVERIFY(!SettingsSnapshot::current().deleteWithoutAsking);
    Window window(&practice.store);
    QVERIFY(window->prepare());
    // The patient-deletion box alone: its effect is not put off to the next start.
    window.field<QCheckBox>("PACJENTDELETE")->click();
    QVERIFY(window->closeWindow());
    QVERIFY(SettingsSnapshot::current().patientDelete);
    QVERIFY(!SettingsSnapshot::current().deleteWithoutAsking);
}

void TstConfigurationWindow::untouchedPagesLeaveTheirFilesAlone()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    const QByteArray vortanIni = readFile(QStringLiteral("VORTAN.INI")) + "[MODE]\r\nMode=7\r\nMediadent=0\r\n";
    writeFile(QStringLiteral("VORTAN.INI"), vortanIni);
    const QByteArray trophy = "C:\\TW\\\r\n"; // one line only
    writeFile(QStringLiteral("trophy.ini"), trophy);
    const QByteArray rsv = "[RSV]\r\nExePath=d:\\rsv\\rsv.exe\r\n";
    writeFile(QStringLiteral("rsv.ini"), rsv);

    Window window(&practice.store);
    QVERIFY(window->prepare());
    QCOMPARE(window->modeList()->currentIndex(), -1); // "7" names no program
    QTest::keyClicks(window.field<QLineEdit>("OWNER"), QStringLiteral("Gabinet"));
    QVERIFY(window->closeWindow());

    QCOMPARE(readFile(QStringLiteral("VORTAN.INI")), vortanIni);
    QCOMPARE(readFile(QStringLiteral("trophy.ini")), trophy);
    QCOMPARE(readFile(QStringLiteral("rsv.ini")), rsv);
    for (const char *name : {"kodak.ini", "mediadent.ini", "gendex.ini", "dr_suni.ini"})
        QVERIFY2(!QFile::exists(ProgramFolder::filePath(QString::fromLatin1(name))), name);
}

void TstConfigurationWindow::changedFoldersAreWrittenOnClosing()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    Window window(&practice.store);
    QVERIFY(window->prepare());
    const QString trophyProgram = ProgramFolder::filePath(QStringLiteral("TW"));
    QDir().mkpath(trophyProgram);
    QFile(trophyProgram + QStringLiteral("/tw.exe")).open(QIODevice::WriteOnly);
    const QString attachments = ProgramFolder::filePath(QStringLiteral("zalaczniki"));
    QStringList answers{trophyProgram, QString(), attachments};
    window->setFolderChooser([&](const QString &, const QString &) { return answers.takeFirst(); });
    QSignalSpy modeChanged(window.window.get(), &ConfigurationWindow::imagingModeChanged);
    QSignalSpy folderChanged(window.window.get(), &ConfigurationWindow::attachmentsFolderChanged);

    window->modeList()->setCurrentIndex(1);
    emit window->modeList()->activated(1);
    QCOMPARE(modeChanged.size(), 1);
    QVERIFY(readFile(QStringLiteral("VORTAN.INI")).contains("Mode=1")); // stored as soon as picked
    window->chooseTrophyProgram();
    QVERIFY(messages.shown.isEmpty());
    window->chooseTrophyData(); // cancelled with the field empty: refused
    QCOMPARE(messages.takeLast(), QStringLiteral("Ustawiony katalog danych Trophy jest niepoprawny !"));
    window->chooseAttachmentsFolder(); // missing: created on "Tak"
    QCOMPARE(messages.takeLast(), FolderChecks::attachmentsMissingQuestion(attachments));
    QVERIFY(QFileInfo(attachments).isDir());
    window->rsvDriveField()->clear();
    QTest::keyClicks(window->rsvDriveField(), QStringLiteral("d"));
    QCOMPARE(window->rsvDriveField()->text(), QStringLiteral("D"));

    QVERIFY(readFile(QStringLiteral("trophy.ini")) == "<missing>"); // only on closing
    QVERIFY(window->closeWindow());
    // The data folder failed its check: the file is not written with half of it.
    QCOMPARE(readFile(QStringLiteral("trophy.ini")), QByteArray("<missing>"));
    QVERIFY(readFile(QStringLiteral("VORTAN.INI")).contains(("Path=" + attachments).toUtf8()));
    QCOMPARE(folderChanged.size(), 1);
    QCOMPARE(readFile(QStringLiteral("rsv.ini")),
             QByteArray("[RSV]\r\nExePath=D:\\rsvimaging\\rsv-imaging.exe\r\nImagePath=D:\\rsvimaging\\imagerie\\\r\n"));
}

void TstConfigurationWindow::anotherWorkstationsChangeIsReported()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::OpenStore::Second other(practice);
    QVERIFY(other.isOpen());
    test::MessageLog messages;
    Window window(&practice.store);
    QVERIFY(window->prepare());
    QTest::keyClicks(window.field<QLineEdit>("OWNER"), QStringLiteral("Ten"));

    CfgStore there(&other.store);
    QCOMPARE(there.write({{QStringLiteral("OWNERL2"), QStringLiteral("Tamten")}}, cfgRow(&other.store).value(QStringLiteral("STAMP"))),
             CfgStore::WriteResult::Written);

    QVERIFY(!window->closeWindow());
    QCOMPARE(messages.shown, (QStringList{SaveQuestion, store::ChangedElsewhereMessage}));
    QCOMPARE(window.field<QLineEdit>("OWNER")->text(), QStringLiteral("Ten")); // the input stays
    const QVariantMap row = cfgRow(&practice.store);
    QCOMPARE(row.value(QStringLiteral("OWNERL2")).toString(), QStringLiteral("Tamten"));
    QVERIFY(row.value(QStringLiteral("OWNER")).toString().isEmpty());
}

void TstConfigurationWindow::refusedHoursKeepTheWindowOpen()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    Window window(&practice.store);
    QVERIFY(window->prepare());
    window.field<QTimeEdit>("ENDHOUR")->setTime(QTime(7, 0));
    QVERIFY(!window->closeWindow());
    QCOMPARE(messages.shown, (QStringList{SaveQuestion, ConfigFields::EndBeforeStartMessage}));
    QVERIFY(cfgRow(&practice.store).value(QStringLiteral("ENDHOUR")).isNull()
            || cfgRow(&practice.store).value(QStringLiteral("ENDHOUR")).toTime() == QTime(22, 0));
}

void TstConfigurationWindow::questionPageIsSettledByTheClosingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::newRow("Tak keeps the new question") << int(Messages::Answer::Yes) << 1;
    QTest::newRow("Nie removes it again") << int(Messages::Answer::No) << 0;
}

void TstConfigurationWindow::questionPageIsSettledByTheClosingQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, questions);
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    messages.answer = Messages::Answer(answer);
    ConfigurationWindow::Parts parts;
    chart::QuestionTemplatesWindow *page = nullptr;
    parts.questionsPage = [&](QWidget *parent) {
        page = new chart::QuestionTemplatesWindow(&practice.store, parent);
        page->embed();
        return page;
    };
    ConfigurationWindow window(&practice.store, parts);
    QVERIFY(window.prepare());
    QVERIFY(page);
    QCOMPARE(page->questions().size(), 0);
    page->addQuestion();
    page->textField()->setText(QStringLiteral("Czy choruje Pan(i) na serce?"));
    page->setSex(QStringLiteral("O"));
    QVERIFY(window.closeWindow());
    QCOMPARE(messages.shown, QStringList{SaveQuestion}); // one question for the whole window
    page->reload();
    QCOMPARE(page->questions().size(), questions);
    if (questions)
        QCOMPARE(page->questions().first().qid, 1);
}

void TstConfigurationWindow::looksRightOnTheSmallestScreen()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    test::MessageLog messages;
    ConfigurationWindow::Parts parts;
    parts.questionsPage = [&](QWidget *parent) {
        auto *page = new chart::QuestionTemplatesWindow(&practice.store, parent);
        page->embed();
        return page;
    };
    ConfigurationWindow window(&practice.store, parts);
    QVERIFY(window.prepare());
    window.show();
    QVERIFY(window.width() <= 800 && window.height() <= 600);
    const QString folder = qEnvironmentVariable("VORTAN_SCREENSHOTS");
    for (int page = 0; page < window.pages()->count(); ++page) {
        window.pages()->setCurrentIndex(page);
        if (!folder.isEmpty())
            window.grab().save(QStringLiteral("%1/konfiguracja-%2.png").arg(folder).arg(page));
    }
    // The busiest variants: the VixWin group and the Mediadent panel.
    window.pages()->setCurrentIndex(0);
    window.modeList()->setCurrentIndex(2);
    emit window.modeList()->activated(2);
    window.pages()->setCurrentIndex(5);
    window.mediadentSwitch()->click();
    QCOMPARE(messages.shown, (QStringList{QStringLiteral("Proszę uzupełnić ścieżkę dostępu do ustawień programu MediaDent."),
                                          QStringLiteral("Błąd w dostępie do danych MediaDent.")}));
    QVERIFY(readFile(QStringLiteral("VORTAN.INI")).contains("Mediadent=1"));
    if (!folder.isEmpty()) {
        window.grab().save(folder + QStringLiteral("/konfiguracja-mediadent.png"));
        window.pages()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        window.grab().save(folder + QStringLiteral("/konfiguracja-gendex.png"));
    }
}

// The first cooperation mode chosen makes gendex.ini; the VixWin folders still kept in VORTAN.INI
// go with it, or the bridge would read them empty from then on.
void TstConfigurationWindow::cooperationModeKeepsTheVixWinFolders()
{
    test::OpenStore practice;
    QVERIFY(practice.isOpen());
    writeFile(QStringLiteral("VORTAN.INI"), "[VixWin]\r\nVixWin=C:\\VixWin\\\r\nVXdata=C:\\VixWin\\Data\\\r\n");
    test::MessageLog messages;
    Window window(&practice.store);
    QVERIFY(window->prepare());
    window->modeList()->setCurrentIndex(2);
    emit window->modeList()->activated(2);
    QAbstractButton *second = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("Baza własna 2"))
            second = button;
    QVERIFY(second && second->isEnabled());
    second->click();
    const QByteArray gendex = readFile(QStringLiteral("gendex.ini"));
    QVERIFY2(gendex.contains("DBMode=2"), gendex.constData());
    QVERIFY2(gendex.contains("VixWin=C:\\VixWin\\"), gendex.constData());
    QVERIFY2(gendex.contains("VXData=C:\\VixWin\\Data\\"), gendex.constData());
}

QTEST_MAIN(TstConfigurationWindow)
#include "tst_configurationwindow.moc"
