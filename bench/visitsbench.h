#pragma once

// Figures of the visits on a practice of 100 000 patients and a million visits (seeded once into a
// kept database and reused): a patient's visit list, opening the visit window, saving a visit
// with five cost lines and NextId of the visit table.
void measureVisits(int runs);

#include <QString>

// The kept practice of a million visits, seeded on first use; empty when it cannot be made.
QString keptVisitsPractice();
