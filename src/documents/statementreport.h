#pragma once

#include "documents/statementdocument.h"
#include "documents/statementlist.h"
#include "reports/reportbuilder.h"

#include <QDateTime>

namespace vortan::store {
class RecordStore;
}

namespace vortan::documents {

// "OŚWIADCZENIE PACJENTA": one statement of the list for one patient on one page, with the
// practice's letterhead and a place for the patient's signature.
reports::RenderedReport statementReport(const Statement &statement, const StatementPatient &patient,
                                        const reports::Practice &practice, const QDateTime &printed);

// The printout for the patient with the practice from the configuration row; nullopt with
// *error when the patient or the row cannot be read.
std::optional<reports::RenderedReport> statementPrintout(store::RecordStore *store, const Statement &statement,
                                                         int patientId, QString *error = nullptr);

} // namespace vortan::documents
