/*
 * Checks PatientSearchWindow by finding its inputs and buttons through accessible names. Text
 * typed into each field must reach criteria() unchanged, and the system combo's row must map to an
 * optional PatientNumberSystem. Return moves focus field by field to the Szukaj button without
 * searching, and focus starts in the surname field each time the window is shown. Pressing Szukaj
 * emits searchRequested, hides the button and shows an indeterminate busy bar until
 * searchFinished() is called; while searching, startSearch() emits nothing.
 */
#include "patients/windows/patientsearchwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace vortan::patients;

// QTest::addColumn and QFETCH need the optional type registered as a metatype.
Q_DECLARE_METATYPE(std::optional<PatientNumberSystem>)

namespace {

// Types text as the keyboard would, Polish letters included (keyClicks only knows Latin-1).
void type(QWidget *widget, const QString &text)
{
    // Each character is sent as a click of Key_unknown carrying that character as its text, so the
    // widget inserts it exactly as given.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The field a screen reader announces by this name, checked against its visible label.
QWidget *field(const PatientSearchWindow &form, const QString &name)
{
    const auto widgets = form.findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        if (widget->accessibleName() == name && !qobject_cast<QLabel *>(widget))
            return widget;
    return nullptr;
}

QPushButton *button(const PatientSearchWindow &form, const QString &caption)
{
    const auto buttons = form.findChildren<QPushButton *>();
    // Both the visible caption and the accessible name must equal the caption.
    for (QPushButton *candidate : buttons)
        if (candidate->text() == caption && candidate->accessibleName() == caption)
            return candidate;
    return nullptr;
}

} // namespace

class TstPatientSearchWindow : public QObject
{
    Q_OBJECT
private slots:
    void criteriaAreWhatWasTyped_data();
    void criteriaAreWhatWasTyped();
    void enterMovesThroughTheFields();
    void searchWaitsForThePage();
};

void TstPatientSearchWindow::criteriaAreWhatWasTyped_data()
{
    QTest::addColumn<int>("systemRow");
    QTest::addColumn<std::optional<PatientNumberSystem>>("system");
    // Row 0 is the combo's blank entry and means no system.
    QTest::newRow("no system") << 0 << std::optional<PatientNumberSystem>();
    QTest::newRow("RSV") << 1 << std::optional(PatientNumberSystem::Rsv);
    QTest::newRow("Gendex") << 2 << std::optional(PatientNumberSystem::Gendex);
    QTest::newRow("Trophy / Kodak") << 3 << std::optional(PatientNumberSystem::TrophyKodak);
    QTest::newRow("Mediadent") << 4 << std::optional(PatientNumberSystem::Mediadent);
    QTest::newRow("Dr.Suni") << 5 << std::optional(PatientNumberSystem::DrSuni);
}

void TstPatientSearchWindow::criteriaAreWhatWasTyped()
{
    QFETCH(int, systemRow);
    QFETCH(std::optional<PatientNumberSystem>, system);

    PatientSearchWindow form;
    form.show();
    // The values contain %, an apostrophe, a trailing blank and mixed case. Each must come back
    // from criteria() exactly as typed, untrimmed and unescaped.
    const QList<std::pair<QString, QString>> typed{
        {QStringLiteral("Nazwisko"), QStringLiteral("Żółć")}, // case as typed
        {QStringLiteral("Imię"), QStringLiteral("łucja")},
        {QStringLiteral("Adres"), QStringLiteral("ul. 3 Maja 5%")},
        {QStringLiteral("Miasto"), QStringLiteral("Łódź")},
        {QStringLiteral("Telefon"), QStringLiteral("601 ")},
        {QStringLiteral("Adres e-mail"), QStringLiteral("o'brien@")},
        {QStringLiteral("PESEL"), QStringLiteral("800101")},
        {QStringLiteral("NIP"), QStringLiteral("123-45")},
        {QStringLiteral("Numer Pacjenta"), QStringLiteral("4711")},
    };
    for (const auto &[name, text] : typed) {
        auto *edit = qobject_cast<QLineEdit *>(field(form, name));
        QVERIFY2(edit, qPrintable(name));
        type(edit, text);
    }
    auto *systems = qobject_cast<QComboBox *>(field(form, QStringLiteral("Numer Pacjenta zapisany z Systemu")));
    QVERIFY(systems);
    // The blank row plus the five systems of the data rows.
    QCOMPARE(systems->count(), 6);
    QCOMPARE(systems->itemText(0), QString());
    systems->setCurrentIndex(systemRow);

    const SearchCriteria criteria = form.criteria();
    QCOMPARE(criteria.surname, QStringLiteral("Żółć"));
    QCOMPARE(criteria.firstName, QStringLiteral("łucja"));
    QCOMPARE(criteria.address, QStringLiteral("ul. 3 Maja 5%"));
    QCOMPARE(criteria.town, QStringLiteral("Łódź"));
    QCOMPARE(criteria.telephone, QStringLiteral("601 "));
    QCOMPARE(criteria.email, QStringLiteral("o'brien@"));
    QCOMPARE(criteria.pesel, QStringLiteral("800101"));
    QCOMPARE(criteria.nip, QStringLiteral("123-45"));
    QCOMPARE(criteria.number, QStringLiteral("4711"));
    QCOMPARE(criteria.system, system);
    // For each real system the combo's text equals the data tag, e.g. 'Trophy / Kodak' at row 3.
    if (system)
        QCOMPARE(systems->currentText(), QTest::currentDataTag());
}

void TstPatientSearchWindow::enterMovesThroughTheFields()
{
    QWidget page;
    page.show();
    PatientSearchWindow form(&page);
    // The second round checks that after Zamknij hides the window, showing it again puts focus
    // back in Nazwisko.
    for (int round = 0; round < 2; ++round) {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // QTRY_COMPARE polls, since focus arrives through event processing after activation.
        QTRY_COMPARE(QApplication::focusWidget(), field(form, QStringLiteral("Nazwisko")));

        const QStringList order{QStringLiteral("Imię"), QStringLiteral("Adres"), QStringLiteral("Miasto"),
                                QStringLiteral("Telefon"), QStringLiteral("Adres e-mail"), QStringLiteral("PESEL"),
                                QStringLiteral("NIP"), QStringLiteral("Numer Pacjenta zapisany z Systemu"),
                                QStringLiteral("Numer Pacjenta")};
        for (const QString &next : order) {
            // Return goes to whatever has focus, so one wrong step makes every later comparison
            // fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), field(form, next));
        }
        // Enter never starts the search by itself and never closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(form.isVisible());
        QVERIFY(!form.isSearching());
        // Focus ends on the Szukaj button.
        QCOMPARE(QApplication::focusWidget(), button(form, QStringLiteral("Szukaj")));

        // Shown again after closing: back in the surname field.
        QTest::mouseClick(button(form, QStringLiteral("Zamknij")), Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }
}

void TstPatientSearchWindow::searchWaitsForThePage()
{
    PatientSearchWindow form;
    form.show();
    type(form.surnameField(), QStringLiteral("Kowal"));
    QPushButton *search = button(form, QStringLiteral("Szukaj"));
    QVERIFY(search);

    QList<SearchCriteria> requested;
    bool searchingWhileAsked = false;
    // The handler samples the window while the signal is delivered, showing whether it switched to
    // searching before emitting.
    connect(&form, &PatientSearchWindow::searchRequested, &form, [&](const SearchCriteria &criteria) {
        requested << criteria;
        searchingWhileAsked = search->isHidden() && form.busyIndicator()->isVisible();
    });

    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().surname, QStringLiteral("Kowal"));
    QVERIFY(searchingWhileAsked);
    // The page has not answered yet: the button stays away, the animation runs.
    QVERIFY(search->isHidden());
    QVERIFY(form.busyIndicator()->isVisible());
    // A QProgressBar with maximum 0 shows a busy animation instead of a percentage.
    QCOMPARE(form.busyIndicator()->maximum(), 0);
    form.startSearch(); // a second search cannot start meanwhile
    QCOMPARE(requested.size(), 1);

    // The answer brings back the button, hides the bar and leaves the window open.
    form.searchFinished();
    QVERIFY(search->isVisible());
    QVERIFY(!form.busyIndicator()->isVisible());
    QVERIFY(form.isVisible()); // the window stays open for the next search

    // A page that searches at once and answers from within the request.
    connect(&form, &PatientSearchWindow::searchRequested, &form, &PatientSearchWindow::searchFinished);
    QTest::mouseClick(search, Qt::LeftButton);
    // The earlier handler is still connected, so the second request is recorded as well.
    QCOMPARE(requested.size(), 2);
    QVERIFY(search->isVisible());
    QVERIFY(!form.busyIndicator()->isVisible());
}

QTEST_MAIN(TstPatientSearchWindow)
#include "tst_patientsearchwindow.moc"
