#include "patientturnoverwindow.h"

#include "criteriafields.h"

#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "reports/patientturnover.h"
#include "store/recordstore.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vortan::reports {

PatientTurnoverWindow::PatientTurnoverWindow(store::RecordStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TObrotyForm"));
    setMinimumWidth(340);
    setWindowTitle(QStringLiteral("Obroty wybranego Pacjenta"));
    auto *layout = new QVBoxLayout(this);
    m_patientName = new QLabel(this);
    m_patientName->setObjectName(QStringLiteral("PacjentLabel"));
    QFont bold = m_patientName->font();
    bold.setBold(true);
    m_patientName->setFont(bold);
    m_patientName->setAccessibleName(QStringLiteral("Pacjent"));
    layout->addWidget(m_patientName);
    auto *form = new QFormLayout;
    m_from = addDateField(form, QStringLiteral("Data OD"), this);
    m_to = addDateField(form, QStringLiteral("Data DO"), this);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    m_print = commandButton(QStringLiteral("Drukuj"), QString(), this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    QPushButton *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    m_status = new QLabel(this);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setAccessibleName(QStringLiteral("Pasek stanu"));
    layout->addWidget(m_status);
    connect(m_print, &QPushButton::clicked, this, &PatientTurnoverWindow::printTurnover);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reset(0, QDate::currentDate());
}

void PatientTurnoverWindow::reset(int patient, const QDate &today)
{
    m_patient = patient;
    m_from->setDate(QDate(today.year(), 1, 1));
    m_to->setDate(today);
    m_status->clear();
    std::optional<QString> name;
    if (patient > 0 && m_store)
        name = PatientTurnover::patientName(m_store->database(), patient, nullptr);
    m_patientName->setText(name.value_or(PatientTurnover::NoPatient));
    m_print->setEnabled(name.has_value());
}

void PatientTurnoverWindow::printTurnover()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    QString error;
    std::optional<PatientTurnover::Result> result;
    {
        BusyCursor busy;
        m_status->setText(PatientTurnover::Collecting);
        m_status->repaint();
        result = PatientTurnover::collect(m_store->database(), m_patient, from, to, &error);
        m_status->clear();
    }
    if (!result) {
        Messages::warning(error, this);
        return;
    }
    emit reportReady(PatientTurnover::report(from, to, *result, PracticeDetails::read(m_store).practice,
                                             QDate::currentDate()));
}

} // namespace vortan::reports
