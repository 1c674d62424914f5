#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vortan::patients {

// "Klawiatura": the on-screen keyboard of the patient search fields, for Polish letters on a
// keyboard without them. A small tool window on top of everything; it types into one field at a
// time, which is tinted while the keyboard serves it. Every change goes through the field's own
// editing functions, so whoever filters on textEdited/textChanged sees it as typed.
class OnScreenKeyboard : public QWidget
{
    Q_OBJECT
public:
    // The letters in the order of the buttons, eight to a row.
    static const QString Letters;
    // The tint of the field the keyboard types into.
    static const QColor TargetColor;

    explicit OnScreenKeyboard(QWidget *parent = nullptr);
    ~OnScreenKeyboard() override;

    // Shows the keyboard beside `near` (global coordinates, usually the mouse position) typing into
    // `target`; a field served before is given its own colour back.
    void openFor(QLineEdit *target, const QPoint &near);
    QLineEdit *target() const;

    QPushButton *letterButton(QChar letter) const;
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *backspaceButton() const { return m_backspace; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void typeLetter(QChar letter);
    void clearTarget();
    void removeLastCharacter();
    void releaseTarget();

    QList<QPushButton *> m_letters;
    QPushButton *m_clear;
    QPushButton *m_backspace;
    QPointer<QLineEdit> m_target;
    QPalette m_targetPalette; // the target's own palette, given back when it is released
};

} // namespace vortan::patients
