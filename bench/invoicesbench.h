#pragma once

// Figures of the invoices on 100 000 invoices of five years: opening the invoice window on a new,
// numbered invoice, and the invoice list of a month.
void measureInvoices(int runs);
