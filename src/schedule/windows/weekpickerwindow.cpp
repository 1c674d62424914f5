/*
 * Modal dialog around a Polish, Monday-first calendar with ISO week numbers. choose() selects and
 * marks the given day's week, runs the dialog, and returns the selected date when "Wybierz", Enter
 * or a double-click accepts it. markWeek keeps exactly one week highlighted. On each click or
 * selection change it clears the formats of the week last marked, held in m_marked, and paints the
 * new Monday-to-Sunday range grey.
 */
#include "weekpickerwindow.h"

#include "schedule/week.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace vortan::schedule {

WeekPickerWindow::WeekPickerWindow(QWidget *parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this)), m_choose(new QPushButton(QStringLiteral("Wybierz"), this))
{
    setObjectName(QStringLiteral("KalendarzForm"));
    setWindowTitle(QStringLiteral("Wybór tygodnia"));
    m_calendar->setObjectName(QStringLiteral("Kalendarz"));
    m_calendar->setAccessibleName(QStringLiteral("Kalendarz"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setGridVisible(true);
    m_calendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    m_choose->setDefault(true);
    connect(m_choose, &QPushButton::clicked, this, &WeekPickerWindow::chooseWeek);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::clicked, this, &WeekPickerWindow::markWeek);
    // The selection also moves by keyboard, which clicked does not report, so this keeps the mark
    // on the selected day's week.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { markWeek(m_calendar->selectedDate()); });
    connect(m_calendar, &QCalendarWidget::activated, this, &WeekPickerWindow::chooseWeek);
}

std::optional<QDate> WeekPickerWindow::choose(const QDate &day)
{
    m_calendar->setSelectedDate(day);
    markWeek(day);
    // Any result but Accepted, including "Anuluj" or closing the window, yields nullopt.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The returned date is the selected day itself, not its week's Monday.
    return selectedDate();
}

QDate WeekPickerWindow::selectedDate() const
{
    return m_calendar->selectedDate();
}

void WeekPickerWindow::chooseWeek()
{
    accept();
}

void WeekPickerWindow::markWeek(const QDate &day)
{
    // The whole Monday-to-Sunday range of the clicked day is shown as chosen.
    const Week old(m_marked), chosen(day);
    // Runs only for a valid old week, and the default format removes the grey from its seven days.
    for (int column = 1; old.isValid() && column <= 7; ++column)
        m_calendar->setDateTextFormat(old.date(column), QTextCharFormat());
    QTextCharFormat marked;
    marked.setBackground(QColor(0xC0, 0xC0, 0xC0));
    for (int column = 1; chosen.isValid() && column <= 7; ++column)
        m_calendar->setDateTextFormat(chosen.date(column), marked);
    // Stores the day, not its Monday, so the next call rebuilds the same week from it.
    m_marked = day;
}

} // namespace vortan::schedule
