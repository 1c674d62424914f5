/*
 * Drives DoctorsWindow through its slots and accessors, checking what the user would see and what
 * ends up in the LEKARZE table, in CurrentDoctor and in the colours file. Practice builds a
 * database with the given doctors, makes one of them current, then reloads and shows the window.
 * From how the tests use it, MessageLog records each message text the window shows in shown and
 * answers No to questions listed in answerNo. The tests cover adding, editing, deleting and
 * choosing doctors, password handling, colour saving, and the window's size when its password
 * panel is open.
 */
#include "fakestoreui.h"
#include "messagelog.h"
#include "testfolder.h"

#include "core/widgets/messages.h"
#include "schedule/colortable.h"
#include "schedule/currentdoctor.h"
#include "schedule/doctorrepository.h"
#include "schedule/passwordscrambler.h"
#include "schedule/windows/doctorswindow.h"
#include "store/datastore.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace vortan;
using namespace vortan::schedule;
using namespace vortan::test;

namespace {


// A practice with the given doctors (LID, name, level), the first one current.
struct Practice
{
    // Members are built in this order and destroyed in reverse, so the window goes before the
    // store, and the store before the database folder it uses.
    TestDatabase folder;
    FakeStoreUi ui;
    store::DataStore td{&ui};
    MessageLog messages;
    std::unique_ptr<DoctorsWindow> form;

    // Each doctor is a (LID, name, level) tuple; current is the LID to make current, or 0 for
    // none, and must then be one of the given doctors.
    explicit Practice(const QList<std::tuple<int, QString, int>> &doctors, int current = 0)
    {
        if (td.Open() != store::DataStore::OpenResult::Opened)
            qFatal("no database");
        QSqlQuery insert(td.database());
        insert.prepare(QStringLiteral("insert into LEKARZE (ID, LID, NAZWALEKARZA, POZIOM) values (?, ?, ?, ?)"));
        for (const auto &[lid, name, level] : doctors) {
            // The LID is bound twice, so each row's ID equals its LID.
            insert.addBindValue(lid);
            insert.addBindValue(lid);
            insert.addBindValue(name);
            insert.addBindValue(level);
            insert.exec();
        }
        // CurrentDoctor is a shared instance, so every Practice sets or clears it, and no test
        // inherits the previous one's user.
        if (current) {
            const auto doctor = DoctorRepository(&td).byLid(current);
            CurrentDoctor::instance().set(doctor->lid, doctor->level);
        } else {
            CurrentDoctor::instance().clear();
        }
        form = std::make_unique<DoctorsWindow>(&td);
        // reload runs before show, so the table and colours are ready when the window appears.
        form->reload();
        form->show();
    }
    DoctorRepository doctors() { return DoctorRepository(&td); }
    // Gives empty bytes when the file is missing as well as when it is empty.
    QByteArray colorFile() const
    {
        QFile file(ColorTable::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Same 12-byte record as the colours file: LID, background and text colour, each little-endian, at
// offsets 0, 4 and 8.
QByteArray entry(qint32 lid, quint32 background, quint32 text)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian(lid, bytes.data());
    qToLittleEndian(background, bytes.data() + 4);
    qToLittleEndian(text, bytes.data() + 8);
    return bytes;
}

} // namespace

// Each slot builds its own Practice, so database, colours file and current doctor start fresh.
class TstDoctorsWindow : public QObject
{
    Q_OBJECT
private slots:
    void anEmptyPracticeAddsItsFirstDoctor();
    void openingAnotherRecordNeverChangesTheLevel();
    void onlyDoctorWithoutLevelBecomesAdministrator();
    void passwordIsSetChangedAndErased();
    void deletingTheCurrentDoctorHandsOverToTheFirst();
    void theOnlyDoctorCannotBeDeleted();
    void coloursAreWrittenForTheRightDoctor();
    void choosingAnotherDoctorAsksFirst();
    void passwordPanelFitsTheSmallestScreen();
};

void TstDoctorsWindow::anEmptyPracticeAddsItsFirstDoctor()
{
    // No doctors and no current doctor: the first doctor added must end up as administrator and
    // current user.
    Practice practice({});
    QCOMPARE(practice.colorFile(), QByteArray()); // made at opening, empty for an empty practice
    practice.form->addDoctor();
    QVERIFY(practice.form->editPanel()->isVisible());
    QCOMPARE(practice.form->windowTitle(), QStringLiteral("Nowy Lekarz - Lista Lekarzy"));
    practice.form->nameField()->setText(QStringLiteral("Żurawska Łucja"));
    // Leaving the panel after a change asks whether to save; the question is not in answerNo, so
    // the doctor is saved.
    practice.form->leaveEditPanel();
    QCOMPARE(practice.messages.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QVERIFY(!practice.form->editPanel()->isVisible());
    QCOMPARE(practice.form->windowTitle(), QStringLiteral("Lista Lekarzy"));

    const auto stored = practice.doctors().byLid(1);
    QVERIFY(stored);
    QCOMPARE(stored->name, QStringLiteral("Żurawska Łucja"));
    QCOMPARE(stored->level, int(Permissions::Administrator));
    QCOMPARE(CurrentDoctor::instance().lid(), 1);
    QCOMPARE(CurrentDoctor::instance().level(), 1);
    // Colours not chosen: the first of the palette, so the occupancy view shows the doctor.
    QCOMPARE(practice.colorFile(), entry(1, ColorTable::palette().at(0), 0));
}

void TstDoctorsWindow::openingAnotherRecordNeverChangesTheLevel()
{
    {
        // The current user is level 3, so opening another record and adding a doctor are both
        // refused, and his level is untouched.
        Practice practice({{1, "Recepcja", 3}, {2, "Nowak Jan", 1}}, 1);
        QVERIFY(practice.form->selectLid(2));
        practice.form->editDoctor();
        QCOMPARE(practice.messages.takeLast(), QStringLiteral("Brak uprawnień do tej operacji."));
        QVERIFY(!practice.form->editPanel()->isVisible());
        QCOMPARE(CurrentDoctor::instance().level(), 3);
        practice.form->addDoctor();
        QCOMPARE(practice.messages.takeLast(), QStringLiteral("Brak uprawnień do tej operacji."));
    }
    {
        // The administrator may open another record, but not set that doctor's password.
        Practice practice({{1, "Nowak Jan", 1}, {2, "Recepcja", 3}}, 1);
        QVERIFY(practice.form->selectLid(2));
        practice.form->editDoctor();
        QVERIFY(practice.form->editPanel()->isVisible());
        QCOMPARE(CurrentDoctor::instance().level(), 1); // the administrator stays one
        QVERIFY(!practice.form->passwordButton()->isEnabled()); // not his own record
        practice.form->leaveEditPanel();
        QVERIFY(practice.messages.shown.isEmpty()); // nothing changed, nothing asked
    }
    {
        // A doctor may edit his own record but not give himself another level.
        Practice practice({{1, "Admin", 1}, {2, "Kowalski Piotr", 2}}, 2);
        // Level-2 doctor 2 opens his own record: he may change his password but not his level.
        practice.form->selectLid(2);
        practice.form->editDoctor();
        QVERIFY(practice.form->editPanel()->isVisible());
        QVERIFY(!practice.form->levelField()->isEnabled());
        QVERIFY(practice.form->passwordButton()->isEnabled());
    }
}

void TstDoctorsWindow::onlyDoctorWithoutLevelBecomesAdministrator()
{
    // The only doctor has level 0; opening his record raises him to level 1, both in the table and
    // in CurrentDoctor.
    Practice practice({{5, "Jedyny Lekarz", 0}}, 5);
    practice.form->editDoctor();
    QVERIFY(practice.form->editPanel()->isVisible());
    QCOMPARE(practice.doctors().byLid(5)->level, 1);
    QCOMPARE(CurrentDoctor::instance().level(), 1);
}

void TstDoctorsWindow::passwordIsSetChangedAndErased()
{
    Practice practice({{1, "Nowak Jan", 1}, {2, "Kowalski Piotr", 2}}, 1);
    practice.form->editDoctor();
    QPushButton *button = practice.form->passwordButton();
    // With no password the button reads "Nadaj hasło" and the old-password field stays hidden.
    QCOMPARE(button->text(), QStringLiteral("Nadaj hasło"));
    QVERIFY(button->isEnabled());
    practice.form->openPasswordPanel();
    QVERIFY(practice.form->passwordPanel()->isVisible());
    QVERIFY(!practice.form->oldPasswordField()->isVisible());
    QCOMPARE(practice.form->newPasswordField()->maxLength(), PasswordScrambler::MaxLength);

    practice.form->newPasswordField()->setText(QStringLiteral("tajne"));
    practice.form->repeatPasswordField()->setText(QStringLiteral("tajna"));
    // The two new entries differ, so nothing is stored and the field is cleared for a new try.
    practice.form->savePassword();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Różnica w podanym nowym haśle i jego powtórką."));
    QVERIFY(practice.form->newPasswordField()->text().isEmpty());
    QVERIFY(!practice.doctors().byLid(1)->hasPassword());

    practice.form->newPasswordField()->setText(QStringLiteral("tajne"));
    practice.form->repeatPasswordField()->setText(QStringLiteral("tajne"));
    practice.form->savePassword();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Hasło zostało zapisane."));
    QCOMPARE(practice.doctors().byLid(1)->password, PasswordScrambler::scramble(QStringLiteral("tajne")));
    // "tajne" is five characters, three pairs, two 8-byte groups: 16 bytes.
    QCOMPARE(practice.doctors().byLid(1)->password.size(), 16);
    QCOMPARE(button->text(), QStringLiteral("Zmień hasło"));

    practice.form->openPasswordPanel();
    QVERIFY(practice.form->oldPasswordField()->isVisible());
    // Once a password exists the old one must be typed; a wrong one clears that field and keeps
    // the stored password.
    practice.form->oldPasswordField()->setText(QStringLiteral("zgadnij"));
    practice.form->newPasswordField()->setText(QStringLiteral("nowe"));
    practice.form->repeatPasswordField()->setText(QStringLiteral("nowe"));
    practice.form->savePassword();
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Nieprawidłowe stare hasło."));
    QVERIFY(practice.form->oldPasswordField()->text().isEmpty());
    QVERIFY(PasswordScrambler::matches(QStringLiteral("tajne"), practice.doctors().byLid(1)->password));

    // Level 3 cannot have a password: choosing it erases the password at once.
    practice.form->levelField()->setCurrentIndex(3);
    // Choosing level 3 erases the password and disables the button at once, without waiting for
    // the panel to be saved.
    practice.form->changeLevel(3);
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Dla tego poziomu użytkownika hasło nie ma możliwości "
                                                           "ustawienia hasła.\nHasło zostało usunięte."));
    QVERIFY(!practice.doctors().byLid(1)->hasPassword());
    QVERIFY(!button->isEnabled());
}

void TstDoctorsWindow::deletingTheCurrentDoctorHandsOverToTheFirst()
{
    // Administrator 2 is current, and an appointment for him makes deleting ask a second question.
    Practice practice({{1, "Nowak Jan", 2}, {2, "Admin Anna", 1}}, 2);
    ColorTable colors;
    colors.load();
    colors.setColors(2, 0x0000FF, 0x000000);
    colors.save();
    QVERIFY(QSqlQuery(practice.td.database())
                .exec(QStringLiteral("insert into TERMINY (ID, PACJENT, LEKARZ, DATA, GODZINA) values (1, 1, 2, current_date, '09:00')")));
    QSignalSpy chosen(practice.form.get(), &DoctorsWindow::currentDoctorChosen);
    practice.form->reload();
    practice.form->selectLid(2);
    practice.form->deleteDoctor();
    QCOMPARE(practice.messages.shown,
             (QStringList{"Czy mam usunąć wybranego Lekarza ?",
                          "Usunięcie Lekarza spowoduje niespójność danych o umówionych wizytach\n\n"
                          "Czy mam usunąć tego Lekarza ?"}));
    // After the deletion, doctor 1 becomes current with his own level 2, and currentDoctorChosen
    // fires once.
    QVERIFY(!practice.doctors().byLid(2));
    QCOMPARE(CurrentDoctor::instance().lid(), 1);
    QCOMPARE(CurrentDoctor::instance().level(), 2);
    QCOMPARE(chosen.count(), 1);

    // The deleted doctor's colours and appointments stay; the next doctor gets a number of his own.
    QVERIFY(practice.colorFile().contains(entry(2, 0x0000FF, 0x000000)));
    // Doctor 2's appointment still holds his number, so the next LID is 3, not 2.
    QCOMPARE(practice.doctors().nextLid(), 3);
    practice.form->addDoctor();
    // The new current doctor has level 2, so adding is refused.
    QCOMPARE(practice.messages.takeLast(), QStringLiteral("Brak uprawnień do tej operacji.")); // now a level-2 doctor
}

void TstDoctorsWindow::theOnlyDoctorCannotBeDeleted()
{
    // Deleting the only doctor is refused with a message, before any confirmation is asked.
    Practice practice({{1, "Nowak Jan", 1}}, 1);
    practice.form->deleteDoctor();
    QCOMPARE(practice.messages.shown, QStringList{QStringLiteral("Nie można skasować jedynego Lekarza - można poprawić jego dane.")});
    QVERIFY(practice.doctors().byLid(1));

    // A refused second question keeps the doctor too.
    Practice two({{1, "Nowak Jan", 1}, {2, "Kowalski Piotr", 2}}, 1);
    // Answering No to the appointments question must stop the deletion.
    two.messages.answerNo << QStringLiteral("Usunięcie Lekarza spowoduje niespójność danych o umówionych wizytach\n\n"
                                            "Czy mam usunąć tego Lekarza ?");
    two.form->selectLid(2);
    two.form->deleteDoctor();
    QVERIFY(two.doctors().byLid(2));
}

void TstDoctorsWindow::coloursAreWrittenForTheRightDoctor()
{
    // At opening every doctor gets a palette colour in doctor order: LID 3 palette[0], LID 8
    // palette[1].
    Practice practice({{3, "Nowak Jan", 1}, {8, "Kowalski Piotr", 2}}, 3);
    // A new installation: every doctor gets colours of his own on the first opening.
    const quint32 first = ColorTable::palette().at(0);
    QCOMPARE(practice.colorFile(), entry(3, first, 0) + entry(8, ColorTable::palette().at(1), 0));
    practice.form->selectLid(8);
    practice.form->editDoctor();
    // Sets the colours in the edit panel; they reach the file only when saving is confirmed on
    // leaving.
    practice.form->setEditedColors(0x00FF8000, 0x00000000);
    practice.form->leaveEditPanel();
    QCOMPARE(practice.messages.shown, QStringList{QStringLiteral("Czy zapisać zmiany ?")});
    QCOMPARE(practice.colorFile(), entry(3, first, 0) + entry(8, 0x00FF8000, 0));

    // Answering No leaves the file as it was.
    practice.messages.answerNo << QStringLiteral("Czy zapisać zmiany ?");
    // The same steps for doctor 3, but with the save question answered No.
    practice.form->selectLid(3);
    practice.form->editDoctor();
    practice.form->setEditedColors(0x00123456, 0x00FFFFFF);
    practice.form->leaveEditPanel();
    QCOMPARE(practice.colorFile(), entry(3, first, 0) + entry(8, 0x00FF8000, 0));
}

void TstDoctorsWindow::choosingAnotherDoctorAsksFirst()
{
    // The No answer to the change-user question keeps doctor 1 current and emits no signal.
    Practice practice({{1, "Nowak Jan", 1}, {2, "Kowalski Piotr", 3}}, 1);
    QSignalSpy chosen(practice.form.get(), &DoctorsWindow::currentDoctorChosen);
    practice.form->selectLid(2);
    practice.messages.answerNo << QStringLiteral("Czy zmienić bieżącego użytkownika ?");
    practice.form->chooseDoctorAndClose();
    QCOMPARE(CurrentDoctor::instance().lid(), 1);
    QCOMPARE(chosen.count(), 0);

    practice.form->show();
    practice.messages.answerNo.clear();
    practice.form->selectLid(2);
    practice.form->chooseDoctorAndClose();
    // With no No answer, the window closes and doctor 2 becomes current with his own level 3.
    QVERIFY(!practice.form->isVisible());
    QCOMPARE(CurrentDoctor::instance().lid(), 2);
    QCOMPARE(CurrentDoctor::instance().level(), 3); // the level is the chosen doctor's own
    QCOMPARE(chosen.count(), 1);
}

// A full application is needed here, because the tests show widgets and use screen geometry.
QTEST_MAIN(TstDoctorsWindow)

void TstDoctorsWindow::passwordPanelFitsTheSmallestScreen()
{
    // Opens the password panel with the window near the bottom-right corner of the screen.
    Practice practice({{1, "Nowak Jan", 1}}, 1);
    const QRect screen = practice.form->screen()->availableGeometry();
    practice.form->move(screen.right() - 100, screen.bottom() - 100); // opened near the corner
    practice.form->selectLid(1);
    practice.form->editDoctor();
    practice.form->openPasswordPanel();
    QVERIFY(practice.form->passwordPanel()->isVisible());
    // Everything it shows needs no more than the smallest screen the program runs on...
    const QSize needed = practice.form->minimumSizeHint();
    // 800 × 560 is the smallest screen the test allows; a failure prints the size that was needed.
    QVERIFY2(needed.width() <= 800 && needed.height() <= 560, qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
    // ...and it is moved wholly onto the screen it is on.
    QVERIFY(screen.contains(practice.form->frameGeometry()));
    // The window must be at least as large as its size hint in both directions.
    QVERIFY(practice.form->size().expandedTo(needed) == practice.form->size());
}

#include "tst_doctorswindow.moc"
