#include "dayvisitswindow.h"

#include "criteriafields.h"

#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "reports/dayvisits.h"
#include "store/recordstore.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vortan::reports {

DayVisitsWindow::DayVisitsWindow(store::RecordStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TWizytyDniaForm"));
    setMinimumWidth(340);
    setWindowTitle(QStringLiteral("Drukuj zestawienie wizyt z dnia"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zestawienie wizyt będzie według dat Od - Do"), this));
    auto *form = new QFormLayout;
    m_from = addDateField(form, QStringLiteral("Data OD:"), this);
    m_to = addDateField(form, QStringLiteral("Data DO:"), this);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    m_print = commandButton(QStringLiteral("Drukuj"), QString(), this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    QPushButton *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_print, &QPushButton::clicked, this, &DayVisitsWindow::printVisits);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reset(QDate::currentDate());
}

void DayVisitsWindow::reset(const QDate &today)
{
    m_from->setDate(today);
    m_to->setDate(today);
}

void DayVisitsWindow::printVisits()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    const auto any = readReport(this, [&](QString *error) { return DayVisits::any(m_store->database(), from, to, error); });
    if (!any)
        return;
    if (!*any) {
        Messages::warning(DayVisits::NoVisits, this);
        return;
    }
    // Read a day at a time as the preview lays the visits out.
    emit reportReady(DayVisits::layOut(m_store->database(), from, to, PracticeDetails::read(m_store), QDate::currentDate()));
}

} // namespace vortan::reports
