#pragma once

#include "visits/nextappointment.h"

#include <QGroupBox>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace vortan::visits {

// "Umów Pacjenta na wizytę za:": the patient's coming appointments with the doctor and, once the
// booking button is pressed, the fields of the next appointment. Nothing is written here: the
// visit window writes the booking with the visit.
class NextAppointmentBox : public QGroupBox
{
    Q_OBJECT
public:
    NextAppointmentBox(store::RecordStore *store, QWidget *parent = nullptr);

    // Shows the coming appointments; any booking under way is dropped.
    void load(int patient, int doctor);
    bool isBooking() const { return m_booking; }
    Booking booking() const;
    int doctor() const { return m_doctor; }

    QListWidget *comingList() const { return m_coming; }
    QSpinBox *countBox() const { return m_count; }
    QDateEdit *dateBox() const { return m_date; }
    QComboBox *hourBox() const { return m_hours; }
    QLineEdit *noteBox() const { return m_note; }
    QLabel *weekdayLabel() const { return m_weekday; }
    QRadioButton *unitButton(NextAppointment::Unit unit) const;

public slots:
    void startBooking();
    void cancelBooking();
    void recomputeDate(); // from the number and the unit
    void rebuildHours();  // the free hours of the chosen day

private:
    NextAppointment::Unit unit() const;

    AppointmentBooking m_appointments;
    int m_patient = 0;
    int m_doctor = 0;
    bool m_booking = false;

    QStackedWidget *m_pages = nullptr;
    QListWidget *m_coming = nullptr;
    QPushButton *m_book = nullptr;
    QSpinBox *m_count = nullptr;
    QRadioButton *m_days = nullptr;
    QRadioButton *m_weeks = nullptr;
    QRadioButton *m_months = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_weekday = nullptr;
    QComboBox *m_hours = nullptr;
    QLineEdit *m_note = nullptr;
};

} // namespace vortan::visits
