#include "quantitysummarywindow.h"

#include "criteriafields.h"

#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "reports/quantitysummary.h"
#include "store/recordstore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace vortan::reports {

QuantitySummaryWindow::QuantitySummaryWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TIloscForm"));
    setMinimumWidth(340);
    setWindowTitle(QStringLiteral("Zestawienie ilościowe"));
    auto *layout = new QVBoxLayout(this);
    auto *kindForm = new QFormLayout;
    m_kind = new QComboBox(this);
    m_kind->addItems({QuantitySummary::kindText(QuantitySummary::Kind::Diagnoses),
                      QuantitySummary::kindText(QuantitySummary::Kind::Treatments),
                      QuantitySummary::kindText(QuantitySummary::Kind::Materials)});
    m_kind->setToolTip(QStringLiteral("Wybierz rodzaj zestawienia"));
    m_kind->setAccessibleName(QStringLiteral("Podsumuj ilości"));
    auto *kindLabel = new QLabel(QStringLiteral("Podsumuj ilości"), this);
    kindLabel->setBuddy(m_kind);
    kindForm->addRow(kindLabel, m_kind);
    layout->addLayout(kindForm);
    auto *period = new QGroupBox(QStringLiteral("w podanym okresie"), this);
    auto *periodForm = new QFormLayout(period);
    m_from = addDateField(periodForm, QStringLiteral("Data OD"), period);
    m_to = addDateField(periodForm, QStringLiteral("Data DO"), period);
    layout->addWidget(period);
    auto *buttons = new QDialogButtonBox(this);
    m_print = commandButton(QStringLiteral("Drukuj"), QString(), this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    QPushButton *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &QuantitySummaryWindow::enablePrint);
    connect(m_print, &QPushButton::clicked, this, &QuantitySummaryWindow::printSummary);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reset(QDate::currentDate());
}

void QuantitySummaryWindow::reset(const QDate &today)
{
    m_kind->setCurrentIndex(-1);
    m_to->setDate(today);
    m_from->setDate(monthEarlier(today));
    enablePrint();
}

void QuantitySummaryWindow::enablePrint()
{
    m_print->setEnabled(m_kind->currentIndex() >= 0);
}

void QuantitySummaryWindow::printSummary()
{
    if (m_kind->currentIndex() < 0)
        return;
    const QuantitySummary::Criteria criteria{QuantitySummary::Kind(m_kind->currentIndex()), m_from->date(), m_to->date()};
    const auto rows =
        readReport(this, [&](QString *error) { return QuantitySummary::collect(m_store->database(), criteria, error); });
    if (!rows)
        return;
    emit reportReady(QuantitySummary::report(criteria, *rows, PracticeDetails::read(m_store).practice, QDate::currentDate()));
}

} // namespace vortan::reports
