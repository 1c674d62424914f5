#include "receiptjob.h"

#include "billing/invoicerepository.h"

namespace vortan::billing {

ReceiptJob::ReceiptJob(store::RecordStore *store, FiscalPrinter *printer, QObject *parent)
    : QObject(parent), m_store(store), m_printer(printer)
{
    connect(m_printer, &FiscalPrinter::replied, this, &ReceiptJob::answer);
}

void ReceiptJob::start(const Receipt &receipt, const QString &till, Money paid, const QVariant &stampWhenRead)
{
    if (isRunning())
        return;
    m_receipt = receipt;
    m_till = till;
    m_paid = paid;
    m_stamp = stampWhenRead;
    m_outcome = {};
    m_step = Step::Begin;
    emit progress(QStringLiteral("Nagłówek transkacji"));
    m_printer->beginReceipt();
}

void ReceiptJob::answer(const FiscalReply &reply)
{
    // Answers to calls of others (the status text, the display) are not ours.
    const FiscalCall expected = m_step == Step::Begin  ? FiscalCall::BeginReceipt
                                : m_step == Step::Line ? FiscalCall::Line
                                : m_step == Step::End  ? FiscalCall::EndReceipt
                                                       : FiscalCall::CancelReceipt;
    if (!isRunning() || reply.call != expected)
        return;
    emit callAnswered(reply.code);
    switch (m_step) {
    case Step::Begin:
    case Step::Line:
        if (!reply.ok()) {
            fail(reply);
        } else if (m_step == Step::Begin || m_line + 1 < m_receipt.lines.size()) {
            sendLine(m_step == Step::Begin ? 0 : m_line + 1);
        } else {
            m_step = Step::End;
            emit progress(QStringLiteral("Koniec paragonu"));
            m_printer->endReceipt(m_till, m_paid, m_receipt.total);
        }
        return;
    case Step::End:
        if (reply.ok())
            complete();
        else
            fail(reply);
        return;
    case Step::Cancel:
        m_outcome.cancelled = reply.ok();
        m_outcome.cancelCode = reply.code;
        emit progress(reply.ok() ? QStringLiteral("Paragon anulowany")
                                 : QStringLiteral("Nie udało się anulować paragonu"));
        m_step = Step::Idle;
        emit finished(m_outcome);
        return;
    case Step::Idle:
        return;
    }
}

void ReceiptJob::sendLine(int index)
{
    m_step = Step::Line;
    m_line = index;
    emit progress(QStringLiteral("Paragon - linia nr: ") + QString::number(index + 1));
    m_printer->sendLine(m_receipt.lines.at(index));
}

void ReceiptJob::fail(const FiscalReply &reply)
{
    m_outcome.failedCall = reply.call;
    m_outcome.code = reply.code;
    m_outcome.message = FiscalPrinter::messageFor(reply.code);
    // Without an answer to the end we cannot know whether the printer finished the receipt first.
    if (reply.call == FiscalCall::EndReceipt && reply.code < 0)
        m_outcome.message += QStringLiteral("\nSprawdź wydruk: drukarka mogła zakończyć paragon.");
    m_step = Step::Cancel;
    emit progress(QStringLiteral("Anuluję paragon ..."));
    m_printer->cancelReceipt();
}

void ReceiptJob::complete()
{
    m_outcome.printed = true;
    const store::WriteResult marked = markFiscalised(m_store, m_receipt.invoice, m_stamp);
    m_outcome.marked = marked.ok();
    if (!marked.ok())
        m_outcome.message = QStringLiteral("Paragon został wydrukowany, ale faktury nie oznaczono jako "
                                           "zafiskalizowanej:\n")
                            + marked.message;
    m_step = Step::Idle;
    emit finished(m_outcome);
}

store::WriteResult ReceiptJob::markFiscalised(store::RecordStore *store, int invoice, const QVariant &stampWhenRead)
{
    const QVariantMap values{{QStringLiteral("STATUS"), QStringLiteral("T")}};
    store::WriteResult written = store->update({QStringLiteral("FAKTURY"), invoice, values, stampWhenRead});
    if (written.status != store::WriteResult::Status::ChangedElsewhere)
        return written;
    QString error;
    const std::optional<Invoice> fresh = InvoiceRepository(store).load(invoice, &error);
    if (!fresh)
        return store::WriteResult::failure(error);
    return store->update({QStringLiteral("FAKTURY"), invoice, values, fresh->stamp});
}

} // namespace vortan::billing
