#pragma once

#include "chartstates.h"

#include <QVariantMap>

namespace vortan::chart {

// What a patient card edits: the patient's row of PACJENCI and his chart row of KARTY, column ->
// value. A new patient has no ID yet (0); a patient without a chart row gets one at the save.
struct CardData
{
    QVariantMap patient;
    QVariantMap chart;
    QVariant patientStamp; // STAMP of the patient row when read, for the lost-update check
    // The teeth's strings and types, edited apart from `chart`: a save writes only the teeth
    // changed since the card was read, checked against what they held then.
    ChartStates teeth;
    QVariantMap chartAsRead;   // the chart row as read, to find its other changed columns
    QVariantMap patientAsRead; // the same for the patient row

    int patientId() const { return patient.value(QStringLiteral("ID")).toInt(); }
    int chartId() const { return chart.value(QStringLiteral("ID")).toInt(); }
    bool isNew() const { return patientId() == 0; }
};

} // namespace vortan::chart
