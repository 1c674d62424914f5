#pragma once

// Figures of the appointment book on five doctors and five years of appointments: loading a
// week, saving a week with ten changes and loading the day list.
void measureAppointmentBook(int runs);
