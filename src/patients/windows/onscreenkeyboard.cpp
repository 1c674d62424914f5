/*
 * Shows a small always-on-top window of Polish letter buttons plus "clear" and "backspace"
 * buttons. Each button calls a private editing function that acts on the current target field
 * through QLineEdit's own editing calls. openFor swaps the target, saving its palette and tinting
 * it, then places and shows the window. releaseTarget gives the saved palette back, and runs when
 * the target changes, on a non-spontaneous hide, and on destruction. The target is held in a
 * QPointer, so every editing function checks it first and does nothing once the field has been
 * destroyed.
 */
#include "onscreenkeyboard.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vortan::patients {

// The order here fixes each button's place: letter i goes to row i / 8, column i % 8, so these 32
// letters fill four full rows. letterButton maps a letter back through the same index.
const QString OnScreenKeyboard::Letters = QStringLiteral("AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ");
const QColor OnScreenKeyboard::TargetColor(255, 146, 169);

namespace {

// Eight per row with the 32 letters of Letters gives exactly four rows; LetterSize is the fixed
// square side of each letter button in pixels.
constexpr int LettersPerRow = 8;
constexpr int LetterSize = 22;

// Builds every keyboard button the same way, so letters, "clear" and "backspace" share one focus
// rule.
QPushButton *keyboardButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setAccessibleName(name);
    // The keyboard never takes the focus from anything: it only types into its target.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

OnScreenKeyboard::OnScreenKeyboard(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TKeybForm"));
    setWindowTitle(QStringLiteral("Klawiatura"));
    // Showing the window does not activate it, so the field being typed into keeps the keyboard
    // focus and its caret.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *letters = new QGridLayout;
    letters->setSpacing(1);
    for (int i = 0; i < Letters.size(); ++i) {
        const QChar letter = Letters.at(i);
        QPushButton *button = keyboardButton(QString(letter), QString(letter), this);
        button->setFixedSize(LetterSize, LetterSize);
        // The letter is captured by value, so each button keeps typing its own letter after the
        // loop variable is gone.
        connect(button, &QPushButton::clicked, this, [this, letter] { typeLetter(letter); });
        letters->addWidget(button, i / LettersPerRow, i % LettersPerRow);
        // m_letters is filled in Letters order, so an index into Letters is also an index into
        // m_letters; letterButton relies on this.
        m_letters << button;
    }

    m_clear = keyboardButton(QStringLiteral("Wyczyść\ncałe pole"), QStringLiteral("Wyczyść całe pole"), this);
    m_backspace = keyboardButton(QStringLiteral("<-- Kasuj\nostatni znak"), QStringLiteral("Kasuj ostatni znak"), this);
    connect(m_clear, &QPushButton::clicked, this, &OnScreenKeyboard::clearTarget);
    connect(m_backspace, &QPushButton::clicked, this, &OnScreenKeyboard::removeLastCharacter);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_clear);
    actions->addWidget(m_backspace);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(letters);
    layout->addLayout(actions);
    // The window takes its layout's size and cannot be resized, so adjustSize in openFor gives the
    // exact size used to keep it on screen.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

OnScreenKeyboard::~OnScreenKeyboard()
{
    releaseTarget();
}

QLineEdit *OnScreenKeyboard::target() const
{
    return m_target.data();
}

QPushButton *OnScreenKeyboard::letterButton(QChar letter) const
{
    const qsizetype index = Letters.indexOf(letter);
    return index < 0 ? nullptr : m_letters.at(index);
}

void OnScreenKeyboard::openFor(QLineEdit *target, const QPoint &near)
{
    // Reopening for the field already served keeps the palette saved earlier; saving again would
    // store the tinted one and later restore the tint.
    if (target != m_target) {
        releaseTarget();
        m_target = target;
        if (target) {
            m_targetPalette = target->palette();
            QPalette tinted = m_targetPalette;
            tinted.setColor(QPalette::Base, TargetColor);
            target->setPalette(tinted);
        }
    }

    // Beside the given point, kept whole on its screen.
    adjustSize();
    // Example: near at x 1900 on a screen whose available area ends at x 1919, keyboard 200 wide:
    // 1912 is clamped to 1719. qMax keeps the upper bound at or above the lower one when the
    // keyboard is wider than the area.
    QPoint position = near + QPoint(12, 12);
    // screenAt gives null for a point on no screen; the offset position is then used without
    // clamping.
    if (const QScreen *screen = QGuiApplication::screenAt(near)) {
        const QRect area = screen->availableGeometry();
        position.setX(qBound(area.left(), position.x(), qMax(area.left(), area.right() - width())));
        position.setY(qBound(area.top(), position.y(), qMax(area.top(), area.bottom() - height())));
    }
    move(position);
    show();
    raise();
}

void OnScreenKeyboard::hideEvent(QHideEvent *event)
{
    // Closing the window hides it; a window merely minimised with its owner keeps its target.
    if (!event->spontaneous())
        releaseTarget();
    QWidget::hideEvent(event);
}

void OnScreenKeyboard::typeLetter(QChar letter)
{
    if (!m_target)
        return;
    // Letters are added at the end of the field, wherever its caret was left.
    m_target->end(false);
    // end(false) also drops any selection, so the letter is appended rather than replacing
    // selected text.
    m_target->insert(QString(letter));
}

void OnScreenKeyboard::clearTarget()
{
    if (!m_target)
        return;
    // Deleting the selection (unlike clear()) counts as an edit: textEdited reaches the filters.
    m_target->selectAll();
    m_target->del();
}

void OnScreenKeyboard::removeLastCharacter()
{
    if (!m_target)
        return;
    m_target->end(false);
    // As with typing, the last character is removed even if the caret or a selection was
    // elsewhere; on an empty field nothing changes.
    m_target->backspace();
}

void OnScreenKeyboard::releaseTarget()
{
    if (m_target)
        m_target->setPalette(m_targetPalette);
    // Cleared even when the field is already gone, so the next openFor counts any field as a new
    // target.
    m_target = nullptr;
}

} // namespace vortan::patients
