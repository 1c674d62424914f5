#pragma once

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vortan {

// A text field under its label in a form: the label is its buddy and its accessible name, so a
// screen reader (and an end-to-end check) finds the field by the label's text.
inline QLineEdit *addLabelledField(QFormLayout *form, const QString &label, QWidget *parent, int maxLength = 0)
{
    auto *field = new QLineEdit(parent);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(field);
    QString name = label;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    field->setAccessibleName(name);
    form->addRow(caption, field);
    return field;
}

// A push button with its hint; a caption written on several lines is read out as one line.
inline QPushButton *commandButton(const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    button->setAccessibleName(caption.simplified());
    return button;
}

} // namespace vortan
