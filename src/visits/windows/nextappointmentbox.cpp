#include "nextappointmentbox.h"

#include "config/settingssnapshot.h"
#include "core/dates.h"
#include "core/widgets/messages.h"
#include "schedule/appointment.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vortan::visits {

NextAppointmentBox::NextAppointmentBox(store::RecordStore *store, QWidget *parent)
    : QGroupBox(QStringLiteral("Umów Pacjenta na wizytę za:"), parent), m_appointments(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *listPage = new QWidget(m_pages);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_coming = new QListWidget(listPage);
    m_coming->setAccessibleName(QStringLiteral("Lista najbliższych wizyt Pacjenta"));
    m_coming->setToolTip(QStringLiteral("Lista najbliższych wizyt Pacjenta"));
    listLayout->addWidget(m_coming, 1);
    m_book = new QPushButton(QStringLiteral("Umów Pacjenta \nna następną wizytę"), listPage);
    m_book->setAccessibleName(QStringLiteral("Umów Pacjenta na następną wizytę"));
    m_book->setAutoDefault(false);
    listLayout->addWidget(m_book);
    m_pages->addWidget(listPage);

    auto *bookPage = new QWidget(m_pages);
    auto *grid = new QGridLayout(bookPage);
    grid->setContentsMargins(0, 0, 0, 0);
    m_count = new QSpinBox(bookPage);
    m_count->setObjectName(QStringLiteral("liczba"));
    m_count->setRange(NextAppointment::MinCount, NextAppointment::MaxCount);
    m_count->setAccessibleName(QStringLiteral("Za ile"));
    m_days = new QRadioButton(QStringLiteral("dni"), bookPage);
    m_weeks = new QRadioButton(QStringLiteral("tygodni"), bookPage);
    m_months = new QRadioButton(QStringLiteral("miesięcy"), bookPage);
    auto *units = new QButtonGroup(this);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(m_count);
    for (QRadioButton *button : {m_days, m_weeks, m_months}) {
        units->addButton(button);
        unitRow->addWidget(button);
    }
    unitRow->addStretch(1);
    grid->addLayout(unitRow, 0, 0, 1, 3);

    m_date = new QDateEdit(bookPage);
    m_date->setObjectName(QStringLiteral("TerminDate"));
    m_date->setDisplayFormat(DateText::Format);
    m_date->setReadOnly(true); // follows the number and the unit
    m_date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_date->setAccessibleName(QStringLiteral("Termin wizyty"));
    m_weekday = new QLabel(bookPage);
    m_hours = new QComboBox(bookPage);
    m_hours->setObjectName(QStringLiteral("GodzinyBox"));
    m_hours->setAccessibleName(QStringLiteral("Godzina wizyty"));
    grid->addWidget(m_date, 1, 0);
    grid->addWidget(m_weekday, 1, 1);
    grid->addWidget(m_hours, 1, 2);

    auto *noteCaption = new QLabel(QStringLiteral("Notatka do umawianej wizyty:"), bookPage);
    m_note = new QLineEdit(bookPage);
    m_note->setMaxLength(schedule::AppointmentText::NoteLength);
    m_note->setAccessibleName(QStringLiteral("Notatka do umawianej wizyty"));
    noteCaption->setBuddy(m_note);
    grid->addWidget(noteCaption, 2, 0, 1, 3);
    grid->addWidget(m_note, 3, 0, 1, 2);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), bookPage);
    cancel->setToolTip(QStringLiteral("Anuluj umawianie wizyty"));
    cancel->setAccessibleName(QStringLiteral("Anuluj umawianie wizyty"));
    cancel->setAutoDefault(false);
    grid->addWidget(cancel, 3, 2);
    grid->setColumnStretch(1, 1);
    m_pages->addWidget(bookPage);

    connect(m_book, &QPushButton::clicked, this, &NextAppointmentBox::startBooking);
    connect(cancel, &QPushButton::clicked, this, &NextAppointmentBox::cancelBooking);
    connect(m_count, &QSpinBox::valueChanged, this, &NextAppointmentBox::recomputeDate);
    for (QRadioButton *button : {m_days, m_weeks, m_months})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                recomputeDate();
        });
    connect(m_date, &QDateEdit::dateChanged, this, &NextAppointmentBox::rebuildHours);
}

QRadioButton *NextAppointmentBox::unitButton(NextAppointment::Unit unit) const
{
    switch (unit) {
    case NextAppointment::Unit::Days:
        return m_days;
    case NextAppointment::Unit::Weeks:
        return m_weeks;
    case NextAppointment::Unit::Months:
        break;
    }
    return m_months;
}

NextAppointment::Unit NextAppointmentBox::unit() const
{
    if (m_days->isChecked())
        return NextAppointment::Unit::Days;
    if (m_weeks->isChecked())
        return NextAppointment::Unit::Weeks;
    return NextAppointment::Unit::Months;
}

void NextAppointmentBox::load(int patient, int doctor)
{
    m_patient = patient;
    m_doctor = doctor;
    m_booking = false;
    m_coming->clear();
    QString error;
    for (const ComingAppointment &row : m_appointments.coming(patient, doctor, QDate::currentDate(), &error))
        m_coming->addItem(DateText::of(row.date) + QStringLiteral("  ") + schedule::AppointmentText::timeText(row.time));
    if (!error.isEmpty())
        Messages::error(error, this);
    m_book->setEnabled(doctor > 0 && patient > 0);
    m_pages->setCurrentIndex(0);
}

void NextAppointmentBox::startBooking()
{
    m_booking = true;
    m_note->clear();
    {
        const QSignalBlocker quiet(m_count);
        m_count->setValue(NextAppointment::MinCount);
    }
    m_months->setChecked(true);
    m_pages->setCurrentIndex(1);
    {
        const QSignalBlocker once(m_date); // the hours are read once below
        recomputeDate();
    }
    rebuildHours();
    m_count->setFocus();
}

void NextAppointmentBox::cancelBooking()
{
    m_booking = false;
    m_pages->setCurrentIndex(0);
}

void NextAppointmentBox::recomputeDate()
{
    const QDate date = NextAppointment::dateAfter(QDate::currentDate(), m_count->value(), unit());
    m_date->setDate(date);
    m_weekday->setText(NextAppointment::weekdayName(date));
    m_weekday->setStyleSheet(date.dayOfWeek() == Qt::Sunday ? QStringLiteral("color: red") : QString());
}

void NextAppointmentBox::rebuildHours()
{
    if (!m_booking)
        return;
    const QDate date = m_date->date();
    QString error;
    const QList<QTime> booked = m_appointments.booked(m_doctor, date, &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    const QList<QTime> dayTimes = config::SettingsSnapshot::current().day.slotTimes();
    m_hours->clear();
    for (const QTime &hour : NextAppointment::freeHours(dayTimes, booked))
        m_hours->addItem(schedule::AppointmentText::timeText(hour), hour);
    bool noneFree = false;
    const std::optional<QTime> offered = NextAppointment::preselected(dayTimes, booked, QTime::currentTime(), &noneFree);
    m_hours->setCurrentIndex(offered ? m_hours->findData(*offered) : -1);
    if (noneFree || m_hours->count() == 0)
        Messages::information(NextAppointment::NoFreeHoursMessage, this);
}

Booking NextAppointmentBox::booking() const
{
    Booking booking;
    booking.date = m_date->date();
    if (m_hours->currentIndex() >= 0)
        booking.hour = m_hours->currentData().toTime();
    booking.note = m_note->text();
    return booking;
}

} // namespace vortan::visits
