#include "statisticswindow.h"

#include "criteriafields.h"

#include "core/plural.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "store/recordstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vortan::reports {

StatisticsWindow::StatisticsWindow(store::RecordStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TStatystykaForm"));
    setWindowTitle(QStringLiteral("Statystyka"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Podliczenie ilości porad (wizyt)\nw zadanym okresie"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto *dates = new QFormLayout;
    m_from = addDateField(dates, QStringLiteral("Data OD"), this);
    m_to = addDateField(dates, QStringLiteral("Data DO"), this);
    layout->addLayout(dates);

    auto *sexGroup = new QGroupBox(this);
    auto *sexLayout = new QVBoxLayout(sexGroup);
    m_anySex = new QRadioButton(QStringLiteral("Nie rozróżniaj płci Pacjentów"), sexGroup);
    m_bySex = new QRadioButton(QStringLiteral("Rozróżniaj płeć Pacjentów"), sexGroup);
    m_sex = new QComboBox(sexGroup);
    m_sex->addItems({VisitStatistics::sexText(VisitStatistics::Sex::Women), VisitStatistics::sexText(VisitStatistics::Sex::Men)});
    m_sex->setAccessibleName(QStringLiteral("Płeć Pacjentów"));
    sexLayout->addWidget(m_anySex);
    sexLayout->addWidget(m_bySex);
    sexLayout->addWidget(m_sex);
    layout->addWidget(sexGroup);

    auto *ageRow = new QHBoxLayout;
    m_byAge = new QCheckBox(QStringLiteral("Pacjenci w wieku"), this);
    m_operator = new QComboBox(this);
    m_operator->addItems({QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("=")});
    m_operator->setAccessibleName(QStringLiteral("Warunek wieku"));
    m_years = new QSpinBox(this);
    m_years->setRange(1, 99);
    m_years->setAccessibleName(QStringLiteral("Wiek w latach"));
    m_yearsWord = new QLabel(QStringLiteral("lat"), this);
    m_yearsWord->setBuddy(m_years);
    ageRow->addWidget(m_byAge);
    ageRow->addWidget(m_operator);
    ageRow->addWidget(m_years);
    ageRow->addWidget(m_yearsWord);
    ageRow->addStretch(1);
    layout->addLayout(ageRow);
    layout->addWidget(new QLabel(QStringLiteral("wiek Pacjentów liczony co do dnia od daty urodzin \nw dniu rejestracji wizyty w systemie"), this));

    auto *results = new QFormLayout;
    m_all = addLabelledField(results, QStringLiteral("Wszystkich wizyt:"), this);
    m_all->setReadOnly(true);
    m_all->setToolTip(QStringLiteral("Liczba wszystkich wizyt w zadanym okresie"));
    m_matching = addLabelledField(results, QStringLiteral("Zgodnie z kryteriami:"), this);
    m_matching->setReadOnly(true);
    m_matching->setToolTip(QStringLiteral("Liczba pacjentów spełniających kryteria \nz zapisanymi wizytami w podanym okresie"));
    layout->addLayout(results);

    auto *buttons = new QDialogButtonBox(this);
    m_count = commandButton(QStringLiteral("Przelicz"), QString(), this);
    m_print = commandButton(QStringLiteral("Wydrukuj wyniki"), QString(), this);
    QPushButton *close = commandButton(QStringLiteral("Zamknij"), QString(), this);
    buttons->addButton(m_count, QDialogButtonBox::ActionRole);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_count, &QPushButton::clicked, this, &StatisticsWindow::countVisits);
    connect(m_print, &QPushButton::clicked, this, &StatisticsWindow::printResults);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_bySex, &QRadioButton::toggled, this, &StatisticsWindow::enableSex);
    connect(m_byAge, &QCheckBox::toggled, this, &StatisticsWindow::enableAge);
    connect(m_years, &QSpinBox::valueChanged, this, [this](int years) { m_yearsWord->setText(yearsWord(years)); });
    // Counts shown belong to the criteria they were made for: any change makes them stale.
    for (QDateEdit *date : {m_from, m_to})
        connect(date, &QDateEdit::dateChanged, this, &StatisticsWindow::criteriaChanged);
    connect(m_bySex, &QRadioButton::toggled, this, &StatisticsWindow::criteriaChanged);
    connect(m_sex, &QComboBox::currentIndexChanged, this, &StatisticsWindow::criteriaChanged);
    connect(m_byAge, &QCheckBox::toggled, this, &StatisticsWindow::criteriaChanged);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &StatisticsWindow::criteriaChanged);
    connect(m_years, &QSpinBox::valueChanged, this, &StatisticsWindow::criteriaChanged);
    reset(QDate::currentDate());
}

void StatisticsWindow::reset(const QDate &today)
{
    m_from->setDate(QDate(today.year(), 1, 1));
    m_to->setDate(today);
    m_anySex->setChecked(true);
    m_byAge->setChecked(false);
    enableSex();
    enableAge();
    criteriaChanged();
}

void StatisticsWindow::enableSex()
{
    m_sex->setEnabled(m_bySex->isChecked());
    if (m_bySex->isChecked())
        m_sex->setCurrentIndex(0);
}

void StatisticsWindow::enableAge()
{
    m_operator->setEnabled(m_byAge->isChecked());
    m_years->setEnabled(m_byAge->isChecked());
    if (m_byAge->isChecked()) {
        m_operator->setCurrentIndex(0);
    } else {
        m_years->setValue(1);
    }
}

void StatisticsWindow::criteriaChanged()
{
    m_print->setEnabled(false);
    m_all->clear();
    m_matching->clear();
}

VisitStatistics::Criteria StatisticsWindow::criteria() const
{
    VisitStatistics::Criteria criteria;
    criteria.from = m_from->date();
    criteria.to = m_to->date();
    if (m_bySex->isChecked())
        criteria.sex = m_sex->currentIndex() == 1 ? VisitStatistics::Sex::Men : VisitStatistics::Sex::Women;
    criteria.byAge = m_byAge->isChecked();
    criteria.op = VisitStatistics::AgeOperator(std::max(0, m_operator->currentIndex()));
    criteria.years = m_years->value();
    return criteria;
}

void StatisticsWindow::countVisits()
{
    const VisitStatistics::Criteria counted = criteria();
    const auto counts =
        readReport(this, [&](QString *error) { return VisitStatistics::count(m_store->database(), counted, error); });
    if (!counts) {
        criteriaChanged();
        return;
    }
    m_counted = counted;
    m_counts = *counts;
    m_all->setText(QString::number(counts->all));
    m_matching->setText(QString::number(counts->matching));
    m_print->setEnabled(true);
}

void StatisticsWindow::printResults()
{
    if (!m_print->isEnabled())
        return;
    emit reportReady(VisitStatistics::report(m_counted, m_counts, PracticeDetails::read(m_store), QDate::currentDate()));
}

} // namespace vortan::reports
