#pragma once

#include "reports/pagecommands.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace vortan::reports {

// Where a page of `page` layout units goes on paper of `paper` device units: scaled by one factor
// (so a circle stays round on Letter paper as on A4) and centred.
QRectF fittedRect(const QSizeF &page, const QSizeF &paper);

// Prints pages from..to (0-based, to = -1 for the last) on the printer as it is set up: its paper
// size, tray and copies are kept, the orientation follows the report. The same pages the preview
// shows, with no window. False, with the reason in Polish, when the printer did not take them.
bool printReport(const RenderedReport &report, QPrinter &printer, QString *error = nullptr, int from = 0, int to = -1);

} // namespace vortan::reports
