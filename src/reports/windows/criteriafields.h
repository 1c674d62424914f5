#pragma once

#include "core/dates.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>

namespace vortan::reports {

// A date of a report's criteria under its label: "dd.mm.yyyy" with a calendar, found by the
// label's text.
inline QDateEdit *addDateField(QFormLayout *form, const QString &label, QWidget *parent)
{
    auto *field = new QDateEdit(parent);
    field->setDisplayFormat(DateText::Format);
    field->setCalendarPopup(true);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(field);
    QString name = label;
    if (name.endsWith(u':'))
        name.chop(1);
    field->setAccessibleName(name);
    form->addRow(caption, field);
    return field;
}

} // namespace vortan::reports
