#pragma once

#include "invoice.h"
#include "invoicelines.h"
#include "invoicerepository.h"

#include <QList>

namespace vortan::billing {

// The configuration that decides what a new invoice copies from the patient's visits.
struct FromVisitsSettings
{
    QString form;         // FAKTURAPREFEREDPOS: 'W' one line per cost line, 'S' one summary line
    QString position;     // FAKTURAPOSITION, the summary line's name
    QString preferredVat; // FAKTURAVATPREFERENCE
    QString place;        // OWNERMIASTO
    bool vatPayer = true; // OWNERVATPAYER
};

// An invoice made from the patient's cost lines not yet invoiced: the invoice, its lines and the
// invoiced mark of the cost lines it took are stored in one transaction, so two workstations never
// put one cost line on two invoices, and a failure leaves nothing behind.
class InvoiceFromVisits
{
public:
    inline static const QString DifferentRatesMessage = QStringLiteral(
        "Nie można podsumować do jedenj pozycji wybranej wizyty ze względu na różne stawki VAT stosowane przy "
        "poszczególnych usługach");

    enum class Outcome { Created, DifferentRates, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        Invoice invoice;
        QList<int> capturedCostLines; // the cost lines this invoice marked as invoiced
        QString error;
    };

    InvoiceFromVisits(store::RecordStore *store, StandardNames names = StandardNames());

    Result make(int patient, const FromVisitsSettings &settings, const QDate &today = QDate::currentDate());

private:
    store::RecordStore *m_store;
    StandardNames m_names;
};

} // namespace vortan::billing
