#pragma once

// Figures of the dental chart: opening a card whose 32 teeth all carry states (64 pictures
// painted), one state click repainted, and painting the 64 pictures alone.
void measureChart(int runs);
