#pragma once

// Figures of the management reports over the kept practice of a million visits (the visits
// benchmark's database, reused): each report over the last year of visits, from its query to its
// first page drawn, beside the bare statement.
void measureManagementReports(int runs);
