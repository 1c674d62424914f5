#pragma once

#include "core/dates.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"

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

// A report's rows read under the busy cursor: `read(&error)` gives an optional; a failed read is
// shown over `owner` and gives nothing.
template<class Read>
auto readReport(QWidget *owner, Read read)
{
    QString error;
    decltype(read(&error)) rows;
    {
        BusyCursor busy;
        rows = read(&error);
    }
    if (!rows)
        Messages::error(error, owner);
    return rows;
}

} // namespace vortan::reports
