#pragma once

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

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

} // namespace vortan
