#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace vortan::schedule {

// "Wybór tygodnia": a month calendar with ISO week numbers; the clicked day's week (Monday to
// Sunday) is taken by "Wybierz".
class WeekPickerWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WeekPickerWindow(QWidget *parent = nullptr);

    // Opens on the day's week; the chosen day, or nothing when the window was closed.
    std::optional<QDate> choose(const QDate &day);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *chooseButton() const { return m_choose; }
    QDate selectedDate() const;

public slots:
    void chooseWeek();

private:
    void markWeek(const QDate &day);

    QCalendarWidget *m_calendar;
    QPushButton *m_choose;
    QDate m_marked;
};

} // namespace vortan::schedule
