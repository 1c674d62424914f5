#include "visitsession.h"

#include "codeddictionary.h"

#include "store/transaction.h"

namespace vortan::visits {

VisitSession::VisitSession(VisitRepository *repository, Visit visit, bool isNew)
    : m_repository(repository), m_visit(std::move(visit)), m_new(isNew)
{
}

std::optional<VisitSession> VisitSession::addNew(VisitRepository *repository, int patient, int doctor, QString *error)
{
    std::optional<Visit> visit = repository->add(patient, doctor, error);
    if (!visit)
        return std::nullopt;
    return VisitSession(repository, *visit, true);
}

std::optional<VisitSession> VisitSession::open(VisitRepository *repository, int visit, QString *error)
{
    std::optional<Visit> stored = repository->load(visit, error);
    if (!stored)
        return std::nullopt;
    return VisitSession(repository, *stored, false);
}

bool VisitSession::pay(const QString &text, QString *error)
{
    const std::optional<Money> payment = Money::parse(text.trimmed());
    if (!payment) {
        if (error)
            *error = InvalidPaymentMessage;
        return false;
    }
    m_visit.paid = Totals::paidAfter(m_visit.paid.value_or(Money()), *payment);
    m_visit.balance = Totals::balance(*m_visit.paid, m_visit.owed.value_or(Money()));
    return true;
}

VisitTotals VisitSession::totals() const
{
    const Money owed = m_visit.owed.value_or(Money());
    const Money paid = m_visit.paid.value_or(Money());
    return {owed, paid, Totals::balance(paid, owed)};
}

void VisitSession::take(const TotalsWritten &written)
{
    // The owed sum is what is stored now; a payment typed but not saved yet stays.
    m_visit.owed = written.totals.owed;
    m_visit.balance = Totals::balance(m_visit.paid.value_or(Money()), m_visit.owed.value_or(Money()));
    m_visit.stamp = written.visitStamp;
}

std::optional<LineSaved> VisitSession::saveLine(const CostLine &line, const QString &preferredVat,
                                                bool overwriteCatalogue, QString *error)
{
    CostLine ours = line;
    ours.visit = m_visit.id;
    if (ours.patient <= 0)
        ours.patient = m_visit.patient;
    std::optional<LineSaved> saved = m_repository->saveLine(ours, preferredVat, overwriteCatalogue, error);
    if (saved)
        take(saved->visit);
    return saved;
}

bool VisitSession::removeLine(int line, QString *error)
{
    const std::optional<TotalsWritten> written = m_repository->removeLine(line, m_visit.id, error);
    if (written)
        take(*written);
    return written.has_value();
}

bool VisitSession::recalculate(QString *error)
{
    const std::optional<TotalsWritten> written = m_repository->recalculate(m_visit.id, error);
    if (written)
        take(*written);
    return written.has_value();
}

store::WriteResult VisitSession::save(const std::function<bool(QString *)> &alongside)
{
    const Visit edited = m_visit;
    const auto failed = [this, &edited](const QString &message) {
        m_visit = edited; // the stamp and totals of a write that was rolled back are not the row's
        store::WriteResult result;
        result.status = store::WriteResult::Status::Failed;
        result.message = message;
        return result;
    };
    store::WriteTransaction write(m_repository->store()->database());
    if (!write.isActive())
        return failed(write.error());
    store::WriteResult written = m_repository->save(m_visit);
    if (!written.ok()) {
        m_visit = edited;
        return written;
    }
    QString error;
    if (alongside && !alongside(&error))
        return failed(error);
    if (!write.commit(&error))
        return failed(error);
    m_new = false;
    return written;
}

bool VisitSession::discard(QString *error)
{
    if (!m_new) {
        // Entries chosen from the dictionary were recorded at once; their tagged lines go with the
        // discarded description, so the rows go too. What the stored description names stays.
        const std::optional<Visit> stored = m_repository->load(m_visit.id, error);
        if (!stored)
            return false;
        return DictionaryRepository(m_repository->store()).dropUntagged(m_visit.id, stored->description, error);
    }
    if (!m_repository->remove(m_visit.id, error))
        return false;
    m_new = false;
    return true;
}

} // namespace vortan::visits
