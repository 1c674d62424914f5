#pragma once

#include "reports/pagecommands.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace vortan::reports {

// Draws a laid-out page into `target` (device coordinates of the painter), scaled from the layout
// units to fill it: the preview at any zoom, a printer's page, a PDF page. The page's background
// is left as it is; the caller clears it if the device does not start white.
void renderPage(QPainter &painter, const Page &page, const QRectF &target);

// Writes the report as a PDF, one PDF page per page. The file appears only when it is complete: on
// any failure an older file of the name stays as it was and `error` says why, in Polish.
bool writePdf(const RenderedReport &report, const QString &path, QString *error = nullptr);

} // namespace vortan::reports
