#pragma once

// Figures of the report engine: laying out a 200-page report, repainting one page of the preview,
// writing a 20-page PDF.
void measureReports(int runs);
