#pragma once

#include "visitrepository.h"

#include <functional>

namespace vortan::visits {

// One visit open in the visit window: the visit as edited, whether it was added by this window
// and never saved since, and the rules of its payment and closing. The visit added is already a
// row (its lines, photographs and coded entries point at it); closing without saving removes it
// again, while a visit that was stored before keeps everything written meanwhile.
class VisitSession
{
public:
    // A new visit of the patient for the doctor, stored at once.
    static std::optional<VisitSession> addNew(VisitRepository *repository, int patient, int doctor, QString *error);
    // A stored visit.
    static std::optional<VisitSession> open(VisitRepository *repository, int visit, QString *error);

    Visit &visit() { return m_visit; }
    const Visit &visit() const { return m_visit; }
    bool isNew() const { return m_new; }

    inline static const QString InvalidPaymentMessage = QStringLiteral("Niepoprawna kwota wpłaty.");
    // A payment typed into the payment box: a non-zero amount adds to what was paid, zero resets
    // it. Kept in the visit until it is saved; false (with the message) for text that is no amount.
    bool pay(const QString &text, QString *error);
    // The totals as the window shows them: the lines' sum and the payment, balanced by the one rule.
    VisitTotals totals() const;

    std::optional<LineSaved> saveLine(const CostLine &line, const QString &preferredVat, bool overwriteCatalogue,
                                      QString *error);
    bool removeLine(int line, QString *error);
    // The owed sum again from the stored lines (another workstation may have changed them),
    // written when any total differs.
    bool recalculate(QString *error);

    // "Tak" on closing (or printing): the visit is written and no longer new. `alongside` writes
    // what belongs with it (the next appointment) in the same transaction; when it fails nothing
    // is written and the visit stays as edited.
    store::WriteResult save(const std::function<bool(QString *)> &alongside = {});
    // "Nie" on closing: a new visit goes with everything written for it; a stored one stays as
    // stored.
    bool discard(QString *error);

private:
    VisitSession(VisitRepository *repository, Visit visit, bool isNew);
    void take(const TotalsWritten &written);

    VisitRepository *m_repository;
    Visit m_visit;
    bool m_new;
};

} // namespace vortan::visits
