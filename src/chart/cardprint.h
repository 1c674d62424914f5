#pragma once

#include "carddata.h"
#include "chartstates.h"

#include "reports/cardreport.h"
#include "store/recordstore.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>

namespace vortan::chart {

// The data of the card printout and the questionnaire printout, each taken in one read. Patient,
// chart and answers share column names (ID, UWAGI, PLEC), so every column is named and the joined
// ones are aliased: the patient's notes never stand in for the chart's, nor for an answer's remark.
class CardPrint
{
public:
    // The stored patient with his chart row, the practice and the photograph (imagesFolder empty:
    // none). nullopt with the reason when he or his chart cannot be read; *noChart tells a patient
    // without a chart row apart.
    using GlyphPainter = std::function<QImage(int tooth, const ChartStates &teeth)>;
    static std::optional<reports::CardSheet> read(const QSqlDatabase &db, int patientId, const QString &imagesFolder,
                                                  const GlyphPainter &glyph, QString *error, bool *noChart = nullptr);
    // The card as it is on the screen, unsaved edits included.
    static reports::CardSheet fromCard(const CardData &card, const QImage &photo, const reports::Practice &practice);

    // The 64 pictures of the chart: glyphs from the source given (the card's own pictures, or a
    // painter's), diagrams drawn from the teeth's strings.
    using GlyphSource = std::function<QImage(int tooth)>;
    static void addChart(reports::CardSheet &sheet, const ChartStates &teeth, const GlyphSource &glyph);

    // The patient's answers joined with his row, by question number.
    static std::optional<reports::QuestionnaireSheet> readQuestionnaire(const QSqlDatabase &db, int patientId,
                                                                        QString *error);

    // OWNER, OWNERL2, OWNERL3 and PROGINFO of the configuration row.
    static reports::Practice readPractice(const QSqlDatabase &db, QString *error = nullptr);
};

} // namespace vortan::chart
