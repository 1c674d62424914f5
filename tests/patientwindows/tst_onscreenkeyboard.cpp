/*
 * Drives OnScreenKeyboard through its buttons, which the helper finds by accessible name, and
 * checks the effect on the QLineEdit the keyboard was opened for. Letter buttons append to the end
 * of the target's text, the erase button drops the last character and the clear button empties the
 * field. Each change is reported through textEdited, as a user edit would be. Other tests fix the
 * layout of the letter grid and check that only the served field has its Base colour tinted,
 * restored again on switching or closing. The last test checks that a destroyed field leaves no
 * target behind.
 */
#include "patients/windows/onscreenkeyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace vortan::patients;

namespace {

// The keyboard's button a screen reader announces by this name.
QPushButton *button(const OnScreenKeyboard &keyboard, const QString &name)
{
    // Searches every QPushButton descendant and returns nullptr when no accessible name matches.
    const auto buttons = keyboard.findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons)
        if (candidate->accessibleName() == name)
            return candidate;
    return nullptr;
}

QColor base(const QLineEdit &field)
{
    // The Base role is the field background, which is the colour the keyboard tints.
    return field.palette().color(QPalette::Base);
}

} // namespace

class TstOnScreenKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void buttonsEditTheTargetAsTyping_data();
    void buttonsEditTheTargetAsTyping();
    void everyLetterIsOnItsButtonInOrder();
    void onlyTheServedFieldIsTinted();
    void aFieldGoneWhileServedIsForgotten();
};

void TstOnScreenKeyboard::buttonsEditTheTargetAsTyping_data()
{
    // Presses: a letter is its button, '<' "Kasuj ostatni znak", '#' "Wyczyść całe pole".
    QTest::addColumn<QString>("start");
    // Caret positions are set so the rows can show that edits ignore the cursor.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Polish letters") << QString() << 0 << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ");
    QTest::newRow("appended after the text, not at the caret")
        << QStringLiteral("KOW") << 0 << QStringLiteral("AL") << QStringLiteral("KOWAL");
    QTest::newRow("last character removed, not the one before the caret")
        << QStringLiteral("NOWAK") << 1 << QStringLiteral("<") << QStringLiteral("NOWA");
    // Erasing in an empty field leaves it empty and must not fail.
    QTest::newRow("removing from an empty field") << QString() << 0 << QStringLiteral("<<") << QString();
    QTest::newRow("whole field cleared") << QStringLiteral("NOWAK") << 3 << QStringLiteral("#") << QString();
    QTest::newRow("whole field cleared, then typed again")
        << QStringLiteral("ŻUREK") << 2 << QStringLiteral("#Ś") << QStringLiteral("Ś");
}

void TstOnScreenKeyboard::buttonsEditTheTargetAsTyping()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, presses);
    QFETCH(QString, expected);

    QLineEdit field;
    field.setText(start);
    field.setCursorPosition(caret);
    field.show();
    // The spy is created after setText, and QLineEdit never emits textEdited for programmatic
    // changes, so only the keyboard's edits are recorded.
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    OnScreenKeyboard keyboard;
    keyboard.openFor(&field, QPoint(100, 100));
    QVERIFY(keyboard.isVisible());

    for (const QChar press : presses) {
        // '<' and '#' map to the accessible names of the erase and clear buttons. Any other
        // character is its own button name.
        const QString name = press == u'<'   ? QStringLiteral("Kasuj ostatni znak")
                             : press == u'#' ? QStringLiteral("Wyczyść całe pole")
                                             : QString(press);
        QPushButton *key = button(keyboard, name);
        QVERIFY2(key, qPrintable(name));
        QTest::mouseClick(key, Qt::LeftButton);
    }
    QCOMPARE(field.text(), expected);
    // The filters listen to user edits: a change the keyboard made must reach them as one.
    if (expected != start) {
        QVERIFY(!edited.isEmpty());
        // The last emission must carry the whole final text, e.g. 'KOWAL' after pressing A and L
        // on 'KOW'.
        QCOMPARE(edited.last().first().toString(), expected);
    }
}

void TstOnScreenKeyboard::everyLetterIsOnItsButtonInOrder()
{
    OnScreenKeyboard keyboard;
    keyboard.show();
    const QString letters = QStringLiteral("AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ");
    QPushButton *previous = nullptr;
    // The 32 letters sit eight to a row, so rows begin at A, F, M and Ś (indices 0, 8, 16 and 24).
    for (qsizetype i = 0; i < letters.size(); ++i) {
        QPushButton *key = button(keyboard, QString(letters.at(i)));
        QVERIFY2(key, qPrintable(QString(letters.at(i))));
        QCOMPARE(key->text(), QString(letters.at(i)));
        QCOMPARE(key->size(), QSize(22, 22));
        // At index 0 there is no previous key. Every later index that is not a multiple of eight
        // has one, so the else branch never sees nullptr.
        if (i % 8 == 0) {
            if (previous)
                QVERIFY(key->y() > previous->y()); // a new row
        } else {
            QCOMPARE(key->y(), previous->y());
            QVERIFY(key->x() > previous->x());
        }
        previous = key;
    }
    // The two wide buttons show a two-line caption but keep a one-line accessible name.
    QCOMPARE(button(keyboard, QStringLiteral("Wyczyść całe pole"))->text(), QStringLiteral("Wyczyść\ncałe pole"));
    QCOMPARE(button(keyboard, QStringLiteral("Kasuj ostatni znak"))->text(), QStringLiteral("<-- Kasuj\nostatni znak"));
}

void TstOnScreenKeyboard::onlyTheServedFieldIsTinted()
{
    // The tint the keyboard gives the served field.
    const QColor pink(255, 146, 169);
    QWidget window;
    auto *surname = new QLineEdit(&window);
    auto *firstName = new QLineEdit(&window);
    window.show();
    const QColor own = base(*surname);
    QVERIFY(own != pink);

    OnScreenKeyboard keyboard(&window);
    keyboard.openFor(surname, QPoint(10, 10));
    QCOMPARE(base(*surname), pink);
    QCOMPARE(base(*firstName), own);

    // The same field again: still tinted, and its own colour is not forgotten.
    keyboard.openFor(surname, QPoint(20, 20));
    QCOMPARE(base(*surname), pink);

    keyboard.openFor(firstName, QPoint(10, 10));
    // Moving to another field gives the first field back its own colour and tints the new one.
    QCOMPARE(base(*surname), own);
    QCOMPARE(base(*firstName), pink);
    // The letter goes only to the current target.
    QTest::mouseClick(button(keyboard, QStringLiteral("Ł")), Qt::LeftButton);
    QCOMPARE(surname->text(), QString());
    QCOMPARE(firstName->text(), QStringLiteral("Ł"));

    // Closing restores the field that is still tinted and leaves the already restored one
    // unchanged.
    keyboard.close();
    QCOMPARE(base(*firstName), own);
    QCOMPARE(base(*surname), own);

    // Opened again after closing: tinted again.
    keyboard.openFor(firstName, QPoint(10, 10));
    QCOMPARE(base(*firstName), pink);
}

void TstOnScreenKeyboard::aFieldGoneWhileServedIsForgotten()
{
    // The field has no parent, so reset() destroys it while the keyboard still serves it.
    auto field = std::make_unique<QLineEdit>();
    field->show();
    OnScreenKeyboard keyboard;
    keyboard.openFor(field.get(), QPoint(10, 10));
    field.reset();
    QCOMPARE(keyboard.target(), nullptr);
    // Letter and erase presses with no target must not crash. Nothing else is checked.
    QTest::mouseClick(button(keyboard, QStringLiteral("A")), Qt::LeftButton);
    QTest::mouseClick(button(keyboard, QStringLiteral("Kasuj ostatni znak")), Qt::LeftButton);
    keyboard.close();
}

QTEST_MAIN(TstOnScreenKeyboard)
#include "tst_onscreenkeyboard.moc"
