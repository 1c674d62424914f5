#pragma once

#include "reports/pagecommands.h"
#include "reports/reportbuilder.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QVariantMap>

namespace vortan::reports {

// Everything the patient card printout shows, taken once: the pages are laid out from it and
// never look at the database or the card again, so a preview left open prints what it shows.
struct CardSheet
{
    // PACJENCI: ID, NAZWISKO, IMIE, URODZONY, PESEL, UBEZPIECZONY, KOD, MIASTO, ADRES, TELEFON1,
    // TELEFON2, ZAWOD and UWAGI (the patient's notes).
    QVariantMap patient;
    // KARTY: the detailed interview's columns, the teeth's Z<t>TYP and UWAGI (the chart's notes).
    QVariantMap chart;
    QImage photo;
    QHash<int, QImage> glyphs;   // by tooth number, each printed at its own size
    QHash<int, QImage> diagrams; // the surface diagrams, likewise
    Practice practice;
};

// "Karta Pacjenta: " with the surname and the first name, each only when present.
QString cardReportTitle(const QVariantMap &patient);
// "Karta Pacjenta": personal data, detailed interview, the chart and the notes on a portrait page;
// the footer carries the practice and the date and time of printing.
RenderedReport cardReport(const CardSheet &sheet, const QDateTime &printed);

struct QuestionnaireAnswer
{
    QString question; // WYWIAD.PYTANIE
    QString answer;   // "TAK", "NIE" or anything else (no mark)
    QString remarks;  // WYWIAD.UWAGI
};

// The general medical interview with its answers, for the patient to sign.
struct QuestionnaireSheet
{
    // PACJENCI: NAZWISKO, IMIE, PLEC, URODZONY, ZAWOD, TELEFON1, TELEFON2, ADRES, KOD, MIASTO and
    // DATAWYWIADU.
    QVariantMap patient;
    QList<QuestionnaireAnswer> answers; // by question number
    Practice practice;
};

// "WYWIAD CHOROBOWY".
RenderedReport questionnaireReport(const QuestionnaireSheet &sheet, const QDateTime &printed);

} // namespace vortan::reports
