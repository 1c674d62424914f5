#pragma once

#include <QString>

// Figures of the patient register on a seeded database: the first screen of the list, a name
// filter, the selection step, a quick-add jump and a "contains" search.
void measurePatientRegister(const QString &programFolder, int runs);
