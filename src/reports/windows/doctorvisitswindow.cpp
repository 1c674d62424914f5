#include "doctorvisitswindow.h"

#include "criteriafields.h"

#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "reports/doctorvisits.h"
#include "store/recordstore.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vortan::reports {

DoctorVisitsWindow::DoctorVisitsWindow(store::RecordStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TLekarzZestForm"));
    setMinimumWidth(340);
    setWindowTitle(QStringLiteral("Zestawienie wizyt Lekarza"));
    auto *layout = new QVBoxLayout(this);
    auto *kind = new QGroupBox(QStringLiteral("Typ raportu:"), this);
    auto *kindLayout = new QVBoxLayout(kind);
    m_todayOption = new QRadioButton(QStringLiteral("Bieżacy na dziś"), kind);
    m_period = new QRadioButton(QStringLiteral("w podanym okresie"), kind);
    kindLayout->addWidget(m_todayOption);
    kindLayout->addWidget(m_period);
    layout->addWidget(kind);
    m_periodGroup = new QGroupBox(QStringLiteral("w podanym okresie"), this);
    auto *periodForm = new QFormLayout(m_periodGroup);
    m_from = addDateField(periodForm, QStringLiteral("Data OD"), m_periodGroup);
    m_to = addDateField(periodForm, QStringLiteral("Data DO"), m_periodGroup);
    m_password = addLabelledField(periodForm, QStringLiteral("Hasło dostępu:"), m_periodGroup);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_periodGroup);
    auto *buttons = new QDialogButtonBox(this);
    m_print = commandButton(QStringLiteral("Drukuj"), QString(), this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    QPushButton *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_period, &QRadioButton::toggled, this, &DoctorVisitsWindow::enablePeriod);
    connect(m_print, &QPushButton::clicked, this, &DoctorVisitsWindow::printVisits);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reset(0, QDate::currentDate());
}

void DoctorVisitsWindow::reset(int currentLid, const QDate &today)
{
    m_lid = currentLid;
    m_today = today;
    m_todayOption->setChecked(true);
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    m_password->clear();
    enablePeriod();
}

void DoctorVisitsWindow::enablePeriod()
{
    m_periodGroup->setEnabled(m_period->isChecked());
}

void DoctorVisitsWindow::printVisits()
{
    DoctorVisits::Criteria criteria{false, m_today, m_today};
    if (m_period->isChecked()) {
        const bool allowed = DoctorVisits::mayPrintPeriod(m_store, m_lid, m_password->text());
        m_password->clear();
        if (!allowed) {
            Messages::warning(DoctorVisits::AccessDenied, this);
            return;
        }
        criteria = {true, m_from->date(), m_to->date()};
    }
    const auto rows =
        readReport(this, [&](QString *error) { return DoctorVisits::collect(m_store->database(), criteria, error); });
    if (!rows)
        return;
    emit reportReady(DoctorVisits::layOut(criteria, *rows, PracticeDetails::read(m_store).practice, QDate::currentDate()));
}

} // namespace vortan::reports
